#!/usr/bin/env bash
# Builds libcurl for 64-bit Windows with the project's MinGW-w64, from Debian's own source
# package of the libcurl4-openssl-dev the Linux build uses: the library alone, static, for
# HTTP and HTTPS only, with Windows' own TLS (Schannel), which trusts the system's
# certificate store. The build goes to a cache folder outside the work tree
# ($QUORVEL_CURL_MINGW, by default /var/cache/quorvel/curl-mingw) and is skipped when the cache
# holds one of the same version and options. About two minutes. Prints the prefix on its last
# line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix libcurl4-openssl-dev dpkg-dev \
    > /dev/null

cache="${QUORVEL_CURL_MINGW:-/var/cache/quorvel/curl-mingw}"
version=$(dpkg-query -W -f='${Version}' libcurl4-openssl-dev)
options=(-DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
         -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF
         -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF
         -DUSE_WIN32_IDN=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON
         -DHTTP_ONLY=ON -DENABLE_UNIX_SOCKETS=OFF -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none)
prefix="$cache/$version"
stamp="$version ${options[*]}"
"$here/scripts/mingw-source-build.sh" curl "$version" "$prefix" "$stamp" "${options[@]}" \
    > /dev/null
echo "$prefix"
