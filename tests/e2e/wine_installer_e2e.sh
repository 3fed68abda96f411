#!/usr/bin/env bash
# The Windows installer under Wine on an X display, as an administrator runs it: a silent
# install (/S) into Program Files with Start-menu entries for the program and the manual and
# an entry in "Programs and Features"; the installed program started and closed with WM_CLOSE,
# its settings in %APPDATA%\Quorvel Analog and none beside it; a silent uninstall that leaves
# the program's folder, its menu entries and its registry entry gone.
#   wine_installer_e2e.sh SETUP_EXE
set -uo pipefail
setup=$(realpath "$1")
here="$(cd "$(dirname "$0")/../.." && pwd)"
wine="$here/scripts/wine-run.sh"
work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
failures=0
app_pid=""

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    /usr/lib/wine/wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under xvfb-run"; exit 1; }

"$wine" wineboot --init > /dev/null 2>&1
/usr/lib/wine/wineserver -p 300
installed="$WINEPREFIX/drive_c/Program Files/Quorvel Analog"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvel Analog PC"
uninstall_entry() {
    "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r' | grep -c "DisplayName.*Quorvel Analog PC"
}

# Installed silently, as a deployment tool does.
"$wine" "$setup" /S > "$work/setup.log" 2>&1 || fail "the installer failed: $(cat "$work/setup.log")"
for file in quorvel-analog.exe quorvel-cli.exe help.pdf Uninstall.exe Qt6Widgets.dll \
            platforms/qwindows.dll; do
    [ -s "$installed/$file" ] || fail "not installed: $file"
done
ls "$menu"/*.lnk > "$work/menu" 2>/dev/null
# Each entry names the file it starts.
folder='C:\Program Files\Quorvel Analog\'
target() { strings -a "$menu/$1.lnk" 2>/dev/null | grep -F "$folder" | head -1; }
expect_target() {
    [ "$(target "$1")" == "$folder$2" ] ||
        fail "Start-menu entry $1: $(target "$1") in $(cat "$work/menu")"
}
expect_target "Quorvel Analog PC" quorvel-analog.exe
expect_target Instrukcja help.pdf
[ "$(uninstall_entry)" -ge 1 ] || fail "no entry in Programs and Features"

# The installed program: it starts, ends on WM_CLOSE and keeps its settings in %APPDATA%.
"$wine" "C:\\Program Files\\Quorvel Analog\\quorvel-analog.exe" > "$work/app.log" 2>&1 &
app_pid=$!
window=""
for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name "^Quorvel Analog PC" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || fail "the installed program shows no window: $(cat "$work/app.log")"
sleep 2
"$wine" taskkill /im quorvel-analog.exe > /dev/null 2>&1
timeout 30 tail --pid="$app_pid" -f /dev/null || fail "the program did not end on WM_CLOSE"
app_pid=""
settings=$(find "$WINEPREFIX/drive_c/users" -path "*/AppData/Roaming/Quorvel Analog/config.ini")
[ -n "$settings" ] || fail "no config.ini in %APPDATA%\\Quorvel Analog"
[ ! -e "$installed/config.ini" ] || fail "settings written beside the installed program"

# Uninstalled silently: the uninstaller copies itself away and ends, its copy removes the
# program; its folder, menu entries and registry entry go.
"$wine" "C:\\Program Files\\Quorvel Analog\\Uninstall.exe" /S > "$work/uninstall.log" 2>&1 ||
    fail "the uninstaller failed: $(cat "$work/uninstall.log")"
for _ in $(seq 120); do
    [ -e "$installed" ] || break
    sleep 0.5
done
[ ! -e "$installed" ] || fail "left after uninstalling: $(find "$installed" | head)"
[ ! -e "$menu" ] || fail "Start-menu entries left after uninstalling"
[ "$(uninstall_entry)" -eq 0 ] || fail "the entry in Programs and Features is left"

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "installer: installed, run, uninstalled"
