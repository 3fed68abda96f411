#!/usr/bin/env bash
# The window for Windows: builds Qt for MinGW-w64 when the cache has none
# (scripts/qt-mingw.sh: about 30 minutes on two cores, the one long step), cross-builds the
# program with its window and tests (windows-gui preset), makes the portable ZIP and the
# installer, runs the window's tests under Wine on Qt's offscreen platform, and last the ZIP's
# program and the installer end to end under Wine on a virtual X display. Needs quorvel-sim
# and help.pdf of the release build.
#   scripts/windows-gui-tests.sh [SCREENSHOT [VIEWER_SCREENSHOT]]
#   (pictures of the window and of the recording viewer in the end-to-end test)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64 xvfb xauth xdotool unzip locales nsis poppler-utils
QUORVEL_QT_MINGW_PREFIX=$(scripts/qt-mingw.sh | tail -1)
QUORVEL_MOSQUITTO_MINGW_PREFIX=$(scripts/mosquitto-mingw.sh | tail -1)
QUORVEL_CURL_MINGW_PREFIX=$(scripts/curl-mingw.sh | tail -1)
export QUORVEL_QT_MINGW_PREFIX QUORVEL_MOSQUITTO_MINGW_PREFIX QUORVEL_CURL_MINGW_PREFIX
[ -x build/release/src/sim/quorvel-sim ] && [ -f build/release/src/app/help.pdf ] ||
    scripts/build.sh release --target quorvel-sim manual
cmake --preset windows-gui > /dev/null
cmake --build --preset windows-gui --target windows-deploy view_tests app_tests > /dev/null
(cd build/windows-gui && cpack -G ZIP > /dev/null && cpack -G NSIS > /dev/null)
zip=$(ls build/windows-gui/quorvel-analog-*-win64.zip)
setup=$(ls build/windows-gui/quorvel-analog-*-setup.exe)
echo "Portable program: $zip; installer: $setup"

runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
status=0
(
    export WINEPATH="Z:$QUORVEL_QT_MINGW_PREFIX/bin;Z:$runtime;Z:/usr/x86_64-w64-mingw32/lib"
    export QT_PLUGIN_PATH="Z:$QUORVEL_QT_MINGW_PREFIX/plugins"
    export QT_QPA_PLATFORM=offscreen
    export WINEPREFIX="$PWD/build/windows-gui/wineprefix"
    # A prefix whose first start was cut short cannot even load kernel32: made anew once.
    works() { scripts/wine-run.sh cmd /c exit > /dev/null 2>&1; }
    if ! works; then
        /usr/lib/wine/wineserver -k 2> /dev/null || true
        rm -rf "$WINEPREFIX"
        works || echo "the Wine prefix $WINEPREFIX does not start"
    fi
    # Qt's Polish texts where a deployment puts them, in "translations" beside the program.
    mkdir -p build/windows-gui/tests/app/translations
    cp /usr/share/qt6/translations/qtbase_pl.qm build/windows-gui/tests/app/translations/
    for test in build/windows-gui/tests/view/view_tests.exe build/windows-gui/tests/app/app_tests.exe; do
        timeout 600 scripts/wine-run.sh "$test" || exit 1
    done
) || status=1

timeout 600 xvfb-run -a -s "-screen 0 1024x768x24" \
    tests/e2e/wine_window_e2e.sh "$zip" build/release/src/sim/quorvel-sim "${1:-}" "${2:-}" || status=1
timeout 600 xvfb-run -a -s "-screen 0 1024x768x24" tests/e2e/wine_installer_e2e.sh "$setup" ||
    status=1
exit "$status"
