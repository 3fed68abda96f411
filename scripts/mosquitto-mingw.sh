#!/usr/bin/env bash
# Builds libmosquitto for 64-bit Windows with the project's MinGW-w64, from Debian's own
# source package of the libmosquitto-dev the Linux build uses: the client library alone, as a
# static library linked into quorvel-cli.exe, with TLS through OpenSSL built the same way
# (scripts/openssl-mingw.sh), whose static libraries and headers are copied beside it. Without its
# threading (its Windows build would look for a pthreads library at a fixed path; the
# publisher runs the network loop on a thread of its own). The build goes to a cache folder
# outside the work tree ($QUORVEL_MOSQUITTO_MINGW, by default
# /var/cache/quorvel/mosquitto-mingw) and is skipped when the cache holds one of the same
# version and options. About a minute, after OpenSSL. Prints the prefix on its last line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix libmosquitto-dev dpkg-dev > /dev/null
openssl=$("$here/scripts/openssl-mingw.sh" | tail -1)

cache="${QUORVEL_MOSQUITTO_MINGW:-/var/cache/quorvel/mosquitto-mingw}"
version=$(dpkg-query -W -f='${Version}' libmosquitto-dev)
options=(-DWITH_TLS=ON -DOPENSSL_ROOT_DIR="$openssl" -DOPENSSL_USE_STATIC_LIBS=ON
         "-DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32;$openssl"
         -DWITH_THREADING=OFF -DWITH_STATIC_LIBRARIES=ON
         -DWITH_SHARED_LIBRARIES=OFF -DWITH_CJSON=OFF -DWITH_SOCKS=OFF -DWITH_LIB_CPP=OFF
         -DWITH_CLIENTS=OFF -DWITH_BROKER=OFF -DWITH_APPS=OFF -DWITH_PLUGINS=OFF
         -DDOCUMENTATION=OFF)
prefix="$cache/$version"
stamp="$version ${options[*]}"
"$here/scripts/mingw-source-build.sh" mosquitto "$version" "$prefix" "$stamp" "${options[@]}" \
    > /dev/null
cp "$openssl/lib/libssl.a" "$openssl/lib/libcrypto.a" "$prefix/lib/"
# The seal of recordings calls libcrypto itself.
cp -r "$openssl/include/openssl" "$prefix/include/"
echo "$prefix"
