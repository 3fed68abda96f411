#!/usr/bin/env bash
# Builds OpenSSL for 64-bit Windows with the project's MinGW-w64 from Debian's own source
# package: static libssl and libcrypto for libmosquitto's TLS. The newest version the archive
# gives the source of, so the security fixes Debian carries come with it. Cached outside the
# work tree ($QUORVEL_OPENSSL_MINGW, by default /var/cache/quorvel/openssl-mingw) and skipped
# when the cache holds a build of a version the archive offers. About two minutes on two
# cores. Prints the prefix on its last line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix dpkg-dev perl make > /dev/null
"$here/scripts/deb-src.sh"

cache="${QUORVEL_OPENSSL_MINGW:-/var/cache/quorvel/openssl-mingw}"
options=(no-shared no-tests no-module no-engine no-dso)
mapfile -t versions < <(apt-cache showsrc openssl | sed -n 's/^Version: //p' | sort -rV)
for version in "${versions[@]}"; do
    if [ "$(cat "$cache/$version/quorvel-build" 2> /dev/null)" == "$version ${options[*]}" ]; then
        echo "$cache/$version"
        exit 0
    fi
done
# A mirror may list a version whose files it no longer has: the next one is taken then.
for version in "${versions[@]}"; do
    status=0
    "$here/scripts/mingw-source-build.sh" openssl "$version" "$cache/$version" \
        "$version ${options[*]}" "${options[@]}" || status=$?
    if [ "$status" -ne 3 ]; then exit "$status"; fi
done
echo "openssl-mingw: the archive gives the source of no version of openssl" >&2
exit 1
