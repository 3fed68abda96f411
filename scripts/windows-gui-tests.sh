#!/usr/bin/env bash
# The window for Windows: builds Qt for MinGW-w64 when the cache has none
# (scripts/qt-mingw.sh), cross-builds the program with its window and tests (windows-gui
# preset), and runs the window's tests under Wine on Qt's offscreen platform, with the Qt and
# MinGW runtime libraries found through WINEPATH.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64
QUORVEL_QT_MINGW_PREFIX=$(scripts/qt-mingw.sh | tail -1)
export QUORVEL_QT_MINGW_PREFIX
cmake --preset windows-gui > /dev/null
cmake --build --preset windows-gui --target quorvel-analog view_tests app_tests
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
export WINEPATH="Z:$QUORVEL_QT_MINGW_PREFIX/bin;Z:$runtime;Z:/usr/x86_64-w64-mingw32/lib"
export QT_PLUGIN_PATH="Z:$QUORVEL_QT_MINGW_PREFIX/plugins"
export QT_QPA_PLATFORM=offscreen
export WINEPREFIX="$PWD/build/windows-gui/wineprefix"
# A Polish Windows: code page 1250 for config.ini, and Qt's Polish texts where a deployment
# puts them, in "translations" beside the program.
export LANG=pl_PL.UTF-8
mkdir -p build/windows-gui/tests/app/translations
cp /usr/share/qt6/translations/qtbase_pl.qm build/windows-gui/tests/app/translations/
status=0
for test in build/windows-gui/tests/view/view_tests.exe build/windows-gui/tests/app/app_tests.exe; do
    timeout 600 scripts/wine-run.sh "$test" || status=1
done
exit "$status"
