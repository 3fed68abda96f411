#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows with the project's MinGW-w64, from Debian's own source
# package of the Qt the host tools come from (qt6-base-dev-tools): Core, Gui and Widgets, the
# windows, offscreen and minimal platform plugins and the styles, as shared libraries. The
# build goes to a cache folder outside the work tree ($QUORVEL_QT_MINGW, by default
# /var/cache/quorvel/qt6-mingw), and is skipped when the cache already holds one of the same
# version and options. About 30 minutes on two cores. Prints the Qt prefix on its last line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix qt6-base-dev-tools dpkg-dev > /dev/null

cache="${QUORVEL_QT_MINGW:-/var/cache/quorvel/qt6-mingw}"
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
# Debian's source lacks the third-party wintab header (tabletevent); without OpenGL the
# dynamic GL loader must go too, or the Windows platform plugin does not compile.
features=(sql network dbus opengl dynamicgl printsupport concurrent xml tabletevent)
options=()
for feature in "${features[@]}"; do options+=("-DFEATURE_${feature}=OFF"); done
prefix="$cache/$version"
stamp="$version ${options[*]}"
if [ -f "$prefix/quorvel-build" ] && [ "$(cat "$prefix/quorvel-build")" == "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
# The source package needs a deb-src entry for the archive the machine already uses.
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    sed -n 's/^Types: deb$/Types: deb-src/p; /^\(URIs\|Suites\|Components\|Signed-By\):/p; /^$/p' \
        /etc/apt/sources.list.d/debian.sources |
        "${as_root[@]}" tee /etc/apt/sources.list.d/quorvel-deb-src.sources > /dev/null
    "${as_root[@]}" apt-get update > /dev/null
fi

work=$(mktemp -d /var/tmp/quorvel-qt-mingw.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source "qt6-base=$version" > /dev/null
source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
cmake -S "$source_dir" -B build -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix \
    -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix \
    -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
    -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    "${options[@]}" > configure.log
cmake --build build --parallel 2 > build.log
rm -rf "$prefix"
cmake --install build > /dev/null
echo "$stamp" > "$prefix/quorvel-build"
echo "$prefix"
