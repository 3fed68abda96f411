#!/usr/bin/env bash
# Compiles the window's sources (src/app, src/view) for Windows with the MinGW-w64 cross
# compiler against Debian's Qt 6 headers, syntax only: the Windows code paths of the window
# are checked on every change although Debian has no Qt for Windows to link against. Qt's
# headers are system headers, so only our own code's warnings count.
set -euo pipefail
cd "$(dirname "$0")/.."
qt=/usr/include/x86_64-linux-gnu/qt6
generated=$(mktemp -d)
trap 'rm -rf "$generated"' EXIT
mkdir -p "$generated/app"
sed 's/@PROJECT_VERSION_[A-Z]*@/0/' src/app/build_version.h.in \
    > "$generated/app/build_version.h"
status=0
for source in src/app/*.cpp src/view/*.cpp; do
    case "$source" in *_posix.cpp | *_linux.cpp) continue ;; esac
    x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Werror \
        -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DUNICODE -D_UNICODE \
        -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets" \
        -Isrc -I"$generated" "$source" || { echo "FAILED: $source"; status=1; }
done
[ "$status" -eq 0 ] && echo "window sources compile for Windows"
exit "$status"
