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
exec "$here/scripts/mingw-source-build.sh" qt6-base "$version" "$prefix" "$stamp" \
    -DBUILD_SHARED_LIBS=ON -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "${options[@]}"
