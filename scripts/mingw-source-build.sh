#!/usr/bin/env bash
# Builds a project of Debian's own source package for 64-bit Windows with the project's
# MinGW-w64 and installs it to PREFIX, unless PREFIX already holds a build stamped STAMP (the
# package version and the options). A CMake project takes OPTIONs for CMake; OpenSSL, whose
# build is its own Configure, takes them for that and builds only its libraries. Prints
# PREFIX on its last line. Exits 3 when the archive cannot give that version's source.
#   scripts/mingw-source-build.sh PACKAGE VERSION PREFIX STAMP [OPTION...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
package=$1
version=$2
prefix=$3
stamp=$4
shift 4
if [ -f "$prefix/quorvel-build" ] && [ "$(cat "$prefix/quorvel-build")" == "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

"$here/scripts/deb-src.sh"
work=$(mktemp -d "/var/tmp/quorvel-$package-mingw.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source "$package=$version" > source.log 2>&1 || exit 3
source_dir=$(find "$work" -maxdepth 1 -type d -name "$package-*" | head -1)
rm -rf "$prefix"
if [ -f "$source_dir/CMakeLists.txt" ]; then
    cmake -S "$source_dir" -B build -G Ninja \
        -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
        -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix \
        -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix \
        -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
        -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 \
        -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > configure.log
    cmake --build build --parallel 2 > build.log
    cmake --install build > /dev/null
else
    cd "$source_dir"
    ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefix" \
        --libdir=lib "$@" > "$work/configure.log"
    make -j2 build_libs > "$work/build.log"
    make install_dev > /dev/null
fi
echo "$stamp" > "$prefix/quorvel-build"
echo "$prefix"
