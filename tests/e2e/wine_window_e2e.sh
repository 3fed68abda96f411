#!/usr/bin/env bash
# The portable Windows program under Wine on an X display, as a Polish user gets it: the ZIP
# unpacked into a folder named "Łódź ąę", the module on COM7 (the virtual module on a
# pseudo-terminal, linked in the prefix's dosdevices and listed in the registry as a USB
# adapter lists itself). The first start creates config.ini beside the program; the second
# reads it back (the options area open, a channel name, the recording file), connects to
# COM7 and records for a few seconds; WM_CLOSE (taskkill) runs the exit sequence both times.
# The third start is given the recording on its command line and opens it in the viewer.
# The clicks go to the window's fixed geometry.
#   wine_window_e2e.sh PORTABLE_ZIP QUORVEL_SIM [SCREENSHOT] [VIEWER_SCREENSHOT]
set -uo pipefail
zip=$(realpath "$1")
sim=$(realpath "$2")
screenshot=${3:-}
viewer_screenshot=${4:-}
here="$(cd "$(dirname "$0")/../.." && pwd)"
wine="$here/scripts/wine-run.sh"
work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
failures=0
sim_pid=""
app_pid=""

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$1" == "$2" ] || fail "$3: expected [$2], got [$1]"; }
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    /usr/lib/wine/wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under xvfb-run"; exit 1; }

# A Polish system: the locale made for this test alone, so that Wine's code page is 1250
# and its decimal separator a comma.
mkdir -p "$work/locale"
localedef -i pl_PL -f UTF-8 "$work/locale/pl_PL.UTF-8" || { echo "localedef failed"; exit 1; }
export LOCPATH="$work/locale"
polish() { LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8 "$@"; }

(cd "$work" && unzip -q "$zip") || { echo "cannot unpack $zip"; exit 1; }
folder="$work/Łódź ąę"
mv "$work"/quorvel-analog-*-win64 "$folder"
# Z: is the root of the Linux file system in Wine.
windows_folder="Z:$(tr / '\\' <<< "$folder")"

polish "$wine" wineboot --init > /dev/null 2>&1
# The registry's list of serial ports is kept only while the Wine server runs.
/usr/lib/wine/wineserver -p 300
"$sim" --rate 100 --values 1.25,12,13.25,-10.75 > "$work/sim.out" &
sim_pid=$!
for _ in $(seq 300); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
ln -sfn "$(head -1 "$work/sim.out")" "$WINEPREFIX/dosdevices/com7"
polish "$wine" reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\QuorvelSerial7' /d COM7 /f \
    > /dev/null 2>&1

# The visible window whose title matches, once two searches half a second apart agree on it,
# for at most a minute: Wine may make a window's X window anew as it is shown, and a search
# that meets a window as it goes fails with an X error.
find_window() {
    local found="" last=""
    for _ in $(seq 120); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$found" ] && [ "$found" == "$last" ] && break
        last=$found
        found=""
        sleep 0.5
    done
    echo "$found"
}
window=""
start_program() {
    polish "$wine" "$folder/quorvel-analog.exe" > "$work/app.log" 2>&1 &
    app_pid=$!
    window=$(find_window "^Quorvel Analog PC")
    [ -n "$window" ] || fail "no main window: $(cat "$work/app.log")"
    sleep 1
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
close_program() {  # WM_CLOSE to the program's windows, then its exit sequence
    polish "$wine" taskkill /im quorvel-analog.exe > /dev/null 2>&1
    timeout 30 tail --pid="$app_pid" -f /dev/null || fail "the program did not end on WM_CLOSE"
    app_pid=""
}
client_width() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

# First start: the settings file appears beside the program.
start_program
expect_eq "$(client_width)" "410" "first start: options area closed"
click 347 522  # Opcje >>
close_program
config="$folder/config.ini"
[ -f "$config" ] || fail "no config.ini beside the program"
grep -q "^StartWidth=1" "$config" || fail "the open options area was not saved"

# The user's own settings, in the system's code page.
csv_name="$windows_folder\\pomiary z wejść.csv"
csv="$folder/pomiary z wejść.csv"
sed -i -e "s/^Ch1Name=.*/$(iconv -f UTF-8 -t CP1250 <<< 'Ch1Name=Napięcie zasilania')/" \
       -e "s/^FileName=.*/$(iconv -f UTF-8 -t CP1250 <<< "FileName=$csv_name" | sed 's/\\/\\\\/g')/" \
       "$config"
cp "$config" "$work/config.before"

# Second start: read back, connected to COM7, recording for three seconds.
start_program
expect_eq "$(client_width)" "664" "second start: options area open as saved"
click 514 463  # the port list, opened; Escape closes it and typing picks the port
xdotool key Escape
xdotool type --delay 50 COM7
click 534 422  # Połącz
sleep 2
click 488 522  # the recording panel
click 534 457  # Rozpocznij zapis
sleep 3
[ -n "$screenshot" ] && import -window "$window" "$screenshot"
close_program

# What the module sent, line by line, closed with the last record: the date and time of
# each record, the counter going up by one, the four values with a decimal comma.
[ -f "$csv" ] || fail "no recording in $csv"
tr -d '\r' < "$csv" > "$work/records"
header=$(head -1 "$work/records" | iconv -f CP1250 -t UTF-8)
expect_eq "$(cut -d';' -f1-3 <<< "$header")" "DATA;GODZINA;LICZNIK" "recording header"
records=$(($(wc -l < "$work/records") - 1))
[ "$records" -ge 150 ] || fail "only $records records in three seconds at 100 a second"
bad=$(tail -n +2 "$work/records" | grep -cvE \
    '^[0-9]{2,4}[.-][0-9]{2}[.-][0-9]{2,4};[0-9]{2}:[0-9]{2}:[0-9]{2};[0-9]+;1,25;12,00;13,25;-10,75;$')
expect_eq "$bad" "0" "records that are not what the module sent"
tail -n +2 "$work/records" | cut -d';' -f3 | awk 'NR > 1 && $1 != last + 1 { gap = 1 } { last = $1 }
    END { exit gap }' || fail "the counter skips"
[ "$(tail -c 2 "$csv" | od -An -c | tr -d ' ')" == '\r\n' ] || fail "the last record is cut"

# The settings read at the start were written back unchanged at the end.
setting() { grep -a "^$1=" "$2" | tr -d '\r'; }
for key in Ch1Name FileName StartWidth; do
    expect_eq "$(setting "$key" "$config")" "$(setting "$key" "$work/config.before")" "$key kept"
done

# Third start: "quorvel-analog.exe FILE" opens the recording (a path with Polish letters, in
# the system's code page) in the viewer: its title names the file and the recording's span.
polish "$wine" "$folder/quorvel-analog.exe" "$csv_name" > "$work/app.log" 2>&1 &
app_pid=$!
viewer=$(find_window '^pomiary z wejść\.csv \(')
if [ -n "$viewer" ]; then
    title=$(xdotool getwindowname "$viewer")
    grep -qE "^pomiary z wejść\.csv \([0-9].*[0-9] – [0-9].*[0-9]\) - Quorvel Analog$" <<< "$title" ||
        fail "viewer title: $title"
    sleep 1
    [ -n "$viewer_screenshot" ] && import -window "$viewer" "$viewer_screenshot"
else
    fail "no viewer of the recording: $(cat "$work/app.log")"
fi
window=$(find_window "^Quorvel Analog PC")
close_program

# The report of a recording from the command line: quorvel-cli.exe has the window's program
# beside it make the PDF with no window shown.
polish "$wine" "$folder/quorvel-cli.exe" record --port Symulator --file "Z:$work/r.csv" \
    --seconds 2 > /dev/null 2>&1
polish "$wine" "$folder/quorvel-cli.exe" report -o "Z:$work/r.pdf" "Z:$work/r.csv" \
    > "$work/report.out" 2>&1
report=$(pdftotext "$work/r.pdf" - 2>/dev/null)
grep -q "Raport z zapisu pomiarów" <<< "$report" || fail "no report: $(cat "$work/report.out")"
# The verdict as verify says it (the bold caption beside it is split by the text extraction of
# Windows' fonts).
grep -q "^intact: " <<< "$report" || fail "report's verdict: $report"

echo "records: $records; header: $header; viewer: ${title:-none}"
if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all passed"
