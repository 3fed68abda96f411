#!/usr/bin/env bash
# quorvel-cli.exe under Wine against the virtual module on a pseudo-terminal, which a link
# in the Wine prefix's dosdevices makes COM7. The expectations are those of the Linux
# end-to-end tests; Wine's default locale writes a decimal point.
#   wine_cli_e2e.sh QUORVEL_CLI_EXE QUORVEL_SIM
set -uo pipefail
cli_exe=$1
sim=$2
here="$(cd "$(dirname "$0")/../.." && pwd)"
wine="$here/scripts/wine-run.sh"
source "$here/scripts/influxd.sh"
export LANG=C LC_ALL=C
export WINEPREFIX="${WINEPREFIX:-$here/build/windows-cross/wineprefix}"
work=$(mktemp -d)
failures=0
sim_pid=""

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [ "$1" == "$2" ] || fail "$3: expected [$2], got [$1]"; }

start_module() {  # options for quorvel-sim
    module_started=$(now)
    # The last module's path must not be taken for this one's before the new one has started.
    rm -f "$work/sim.out"
    "$sim" "$@" > "$work/sim.out" &
    sim_pid=$!
    for _ in $(seq 300); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
    mkdir -p "$WINEPREFIX/dosdevices"
    ln -sfn "$(head -1 "$work/sim.out")" "$WINEPREFIX/dosdevices/com7"
}
stop_module() { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -f "$WINEPREFIX/dosdevices/com7"; }
# Every step has its own time limit: a hang fails the step, not the whole run.
# Its standard error goes to a file of its own, then to err: the Wine server that a call
# starts inherits that file, and what it writes there later (a dump of its objects, now and
# then) must not overwrite a later call's messages.
cli() {
    local errors status
    errors=$(mktemp "$work/err.XXXXXX")
    timeout 60 "$wine" "$cli_exe" "$@" 2> "$errors" | tr -d '\r'
    status=$?
    cp "$errors" "$work/err"
    return "$status"
}
now() { date +%s%N; }
module_started=0

if [ ! -x "$sim" ]; then
    echo "no $sim: build the release preset first"
    exit 1
fi
"$wine" wineboot --init > /dev/null 2>&1

# Records: every column but date and time, 25 frames, byte for byte.
start_module --rate 100 --values 1.25,12,13.25,-10.75
out=$(cli record --port COM7 --file "Z:$work/w.csv" --frames 25 --columns counter,in1,in2,fx1,fx2)
expected=$(printf 'DATA;GODZINA;LICZNIK;WEJ\x8cCIE 1;WEJ\x8cCIE 2;FUNKCJA 1;FUNKCJA 2;\r\n'
           for i in $(seq 0 24); do printf ';;%d;1.25;12.00;13.25;-10.75;\r\n' "$i"; done)
expect_eq "$(cat "$work/w.csv")" "$expected" "record file"
[[ "$(tail -1 <<< "$out")" =~ ^rx=[0-9]+\ tx=1\ err=0$ ]] || fail "record counters: $out"

# Part files every 10 records, counter cleared in each.
cli record --port COM7 --file "Z:$work/p.csv" --frames 25 --columns counter --split 10 \
    --clear-counter > /dev/null
expect_eq "$(sed -n 2p "$work/p_1.csv" | tr -d '\r')" ";;0;;;;;" "second part"
expect_eq "$(($(wc -l < "$work/p_2.csv") - 1))" "5" "third part"
[ ! -e "$work/p_3.csv" ] || fail "a fourth part"

# The seal: a recording made under Wine checked by the Linux program, and one made on Linux
# (the virtual module built in) checked under Wine, with the Linux key demanded; a changed
# byte is found by both.
linux_cli="$(dirname "$sim")/../cli/quorvel-cli"
export XDG_CONFIG_HOME="$work/linux-settings"
out=$("$linux_cli" verify "$work/p_1.csv")
expect_eq "$?" "0" "a Windows recording verified on Linux: $out"
[[ "$out" =~ ^intact:\ 25\ records\ in\ 4\ files,\ record\ 1..record\ 25, ]] || fail "verify on Linux: $out"
"$linux_cli" record --port Symulator --file "$work/l.csv" --seconds 1.5 > /dev/null
out=$(cli verify --key "Z:$XDG_CONFIG_HOME/quorvel-analog/seal-key.pub.pem" "Z:$work/l.csv")
expect_eq "$?" "0" "a Linux recording verified under Wine: $out $(cat "$work/err")"
[[ "$out" =~ ^intact:\  ]] || fail "verify under Wine: $out"
printf '2026-12-14;09:00:00;0;1.25;12.00;13.25;-10.75;\r\n' >> "$work/l.csv"
out=$(cli verify "Z:$work/l.csv")
expect_eq "$?" "8" "an appended line under Wine: $out"
[[ "$out" =~ ^l.csv:\ lines\ added\ after\ line ]] || fail "verify of an appended line: $out"
echo "seal: verified across the systems both ways"

# The recording read back through the file map of Windows: the parts given out of order.
out=$(cli stats "Z:$work/p_2.csv" "Z:$work/p_0.csv" "Z:$work/p_1.csv" | tr -d '\r')
expect_eq "$(head -1 <<< "$out")" "records=25 skipped=0" "stats of the parts"
expect_eq "$(sed -n 2p <<< "$out")" "from=0 to=24" "stats span against the record number"
out=$(cli stats "Z:$work/w.csv" | tr -d '\r')
expect_eq "$(sed -n 3p <<< "$out")" \
    "in1 count=25 min=1.25 max=1.25 mean=1.250000 std=0.000000" "stats of a column"
cli stats "Z:$work/missing.csv" > /dev/null 2>&1
expect_eq "$?" "6" "stats of a missing file"

# Set, then get: clamping, list items, the firmware.
out=$(cli set --port COM7 freq=250 fcon=-5 mode1=4~20mA umin1=1.5)
expect_eq "$(head -4 <<< "$out")" $'freq=250\nfcon=300 (clamped)\nmode1=2\numin1=1.5' "set"
out=$(cli get --port COM7 --decimals 3 freq fcon mode1 umin1 firmware)
expect_eq "$(head -5 <<< "$out")" $'freq=250\nfcon=300\nmode1=4~20mA\numin1=1.500\nfirmware=SIM1' "get"

# Invalid values: nothing sent, exit 2.
cli set --port COM7 freq=100 umin1=12x > /dev/null
expect_eq "$?" "2" "invalid set exit"
expect_eq "$(tr -d '\r' < "$work/err")" "umin1: not a number" "invalid set message"
expect_eq "$(cli get --port COM7 freq | head -1)" "freq=250" "nothing was sent"
stop_module

# Frames that waited in the port before it was opened (1.5 s at 100 Hz) are flushed
# (PurgeComm): a one-second recording holds about 100 records, not the 150 stale ones first.
start_module --rate 100 --values 1.25,12,13.25,-10.75
sleep 1.5
cli record --port COM7 --file "Z:$work/stale.csv" --seconds 1 --columns counter > /dev/null
records=$(($(wc -l < "$work/stale.csv") - 1))
[ "$records" -gt 0 ] && [ "$records" -lt 125 ] || fail "stale frames recorded: $records records"
stop_module

# Alarms: the module's waveform crosses the limit; each beginning and end on stderr and in the
# events file beside the recording, and the recording read back gives the same episodes.
start_module --rate 50
rule="hot:in1>5,hysteresis=0.5"  # a sine of 20 s about 5: on within 12 s
cli record --port COM7 --file "Z:$work/a.csv" --seconds 12 --milliseconds --alarm "$rule" > /dev/null
live_on=$(tr -d '\r' < "$work/err" | sed -n 's/^quorvel-cli: alarm hot on at \(.*\) (in1=.*)$/\1/p')
[ -n "$live_on" ] || fail "no alarm said: $(cat "$work/err")"
[ -f "$work/a.events.csv" ] || fail "no events file beside the recording"
expect_eq "$(head -1 "$work/a.events.csv" | tr -d '\r' | iconv -f CP1250 -t UTF-8)" \
    "DATA;GODZINA;LICZNIK;ZDARZENIE;NAZWA;WARTOŚĆ;OPIS;" "events header"
expect_eq "$(grep -c ';alarm-on;hot;' "$work/a.events.csv")" "$(wc -l <<< "$live_on")" \
    "events against the lines said"
after_on=$(cli stats --alarm "$rule" "Z:$work/a.csv" | sed -n 's/^alarm hot from=\(.*\) to=.*/\1/p')
expect_eq "$after_on" "$live_on" "alarms afterwards against live"
stop_module

# Help and the version on standard output, exit 0.
out=$(cli record --help)
expect_eq "$?" "0" "record --help exit"
grep -q -- "--milliseconds" <<< "$out" || fail "record --help: $out"
[[ "$(cli --version)" =~ ^quorvel-cli\ 1\. ]] || fail "--version"

# Corrupted frames are counted.
start_module --rate 100 --corrupt 0.3 --seed 5
out=$(cli record --port COM7 --file "Z:$work/c.csv" --frames 30)
[[ "$(tail -1 <<< "$out")" =~ ^rx=[0-9]+\ tx=1\ err=[1-9][0-9]*$ ]] || fail "corrupted frames: $out"
stop_module

# The module hangs up during a recording, with the line idle and while it streams: exit 3
# within a second of the hang-up, every record on disk, the system's error in the message.
for rate in 0 100; do
    start_module --rate "$rate" --values 1,2,3,4 --hangup-after 3
    out=$(cli record --port COM7 --file "Z:$work/h.csv")
    expect_eq "$?" "3" "rate $rate: port lost exit"
    noticed_ms=$(( ($(now) - module_started - 3000000000) / 1000000 ))
    expect_eq "$(grep -c . <<< "$out")" "1" "rate $rate: only the counters line"
    [ "$noticed_ms" -lt 1000 ] || fail "rate $rate: hang-up noticed after $noticed_ms ms"
    echo "rate $rate: hang-up noticed after $noticed_ms ms"
    rx=$(tail -1 <<< "$out" | sed -n 's/^rx=\([0-9]*\) .*/\1/p')
    if [ "$rate" -gt 0 ]; then
        lines=$(($(wc -l < "$work/h.csv") - 1))
        [ "$lines" -gt 10 ] || fail "too few records before the hang-up: $lines"
        expect_eq "$lines" "$((rx - 1))" "records on disk against frames received"
    fi
    grep -q "port lost (system error [0-9]*: " "$work/err" || fail "port-lost message: $(cat "$work/err")"
    rm -f "$work/h.csv"
    stop_module
done

# A long random stream with corrupt frames, noise and split deliveries is no loss.
start_module --rate 100 --corrupt 0.2 --noise 0.2 --split --seed 11
out=$(cli record --port COM7 --file "Z:$work/r.csv" --frames 3000 --columns counter)
expect_eq "$?" "0" "random stream exit"
[[ "$(tail -1 <<< "$out")" =~ ^rx=300[0-9]\ tx=1\ err=[1-9][0-9]*$ ]] || fail "random stream: $out"
grep -q "port lost" "$work/err" && fail "a false loss: $(cat "$work/err")"
stop_module

# --keep-connection: the module hangs up and comes back as COM7 (the dosdevices link
# re-pointed at a new pseudo-terminal): one file, one header, the counter going on.
start_module --rate 100 --hangup-after 2
(
    sleep 3
    "$sim" --rate 100 > "$work/sim2.out" &
    echo $! > "$work/sim2.pid"
    for _ in $(seq 300); do [ -s "$work/sim2.out" ] && break; sleep 0.1; done
    ln -sfn "$(head -1 "$work/sim2.out")" "$WINEPREFIX/dosdevices/com7"
) &
repoint=$!
reconnect_started=$(now)
out=$(cli record --port COM7 --file "Z:$work/k.csv" --seconds 9 --columns counter --keep-connection)
expect_eq "$?" "0" "keep-connection exit"
wait "$repoint"
kill "$(cat "$work/sim2.pid")" 2>/dev/null
stop_module
expect_eq "$(grep -c 'DATA;' "$work/k.csv")" "1" "keep-connection: one header"
records=$(($(wc -l < "$work/k.csv") - 1))
expect_eq "$(tail -1 "$work/k.csv" | tr -d '\r')" ";;$((records - 1));;;;;" "keep-connection: counter goes on"
[ "$records" -gt 400 ] || fail "keep-connection: too few records: $records"
grep -q "port lost, waiting for it to return" "$work/err" || fail "no waiting message: $(cat "$work/err")"
grep -q "connected again" "$work/err" || fail "no reconnect message: $(cat "$work/err")"
echo "keep-connection: $records records in one file across the hang-up"

# Published to the Linux broker (Debian's mosquitto on free loopback ports, one of them with
# TLS under an authority made here): every measurement of the recording, in order, counted on
# the last line.
(cd "$work" &&
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Test-CA -keyout ca.key \
        -out ca.crt &&
    openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key -out server.csr &&
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1' > san.ext &&
    openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
        -extfile san.ext -out server.crt) > /dev/null 2>&1 || fail "no test authority"
broker_port=""
for _ in $(seq 20); do
    broker_port=$(shuf -i 20000-60000 -n 1)
    tls_port=$((broker_port + 1))
    printf 'listener %s 127.0.0.1\nlistener %s 127.0.0.1\ncafile %s\ncertfile %s\nkeyfile %s\n' \
        "$broker_port" "$tls_port" "$work/ca.crt" "$work/server.crt" "$work/server.key" \
        > "$work/broker.conf"
    echo "allow_anonymous true" >> "$work/broker.conf"
    # As root the broker would become the user mosquitto, who cannot read the test's key.
    if [ "$(id -u)" -eq 0 ]; then echo "user root" >> "$work/broker.conf"; fi
    /usr/sbin/mosquitto -c "$work/broker.conf" > "$work/broker.log" 2>&1 &
    broker_pid=$!
    sleep 0.5
    kill -0 "$broker_pid" 2>/dev/null && break
done
timeout 60 mosquitto_sub -p "$broker_port" -t lab/wine/measurement -q 1 -C 200 > "$work/sub" &
sub_pid=$!
sleep 0.5
start_module --rate 100
out=$(cli record --port COM7 --file "Z:$work/m.csv" --frames 200 --columns counter \
      --publish "mqtt://127.0.0.1:$broker_port/lab/wine")
stop_module
# The 200 measurements and the recording's start and stop events.
[[ "$(tail -1 <<< "$out")" =~ ^rx=[0-9]+\ tx=1\ err=0\ pub=202\ dropped=0$ ]] ||
    fail "publish counters: $out $(cat "$work/err")"
wait "$sub_pid"
expect_eq "$(sed -n 's/.*"seq":\([0-9]*\).*/\1/p' "$work/sub" | tr '\n' ' ')" \
    "$(seq -s ' ' 0 199) " "measurements at the broker"
echo "publish: $(wc -l < "$work/sub") measurements at the broker"

# TLS: trusted with the authority given, refused without it (Windows' own roots do not hold
# the test's).
timeout 60 mosquitto_sub -p "$broker_port" -t lab/tls/measurement -q 1 -C 50 > "$work/sub" &
sub_pid=$!
sleep 0.5
start_module --rate 100
out=$(cli record --port COM7 --file "Z:$work/t.csv" --frames 50 --columns counter \
      --publish "mqtts://localhost:$tls_port/lab/tls" --publish-ca "Z:$work/ca.crt")
[[ "$(tail -1 <<< "$out")" =~ \ pub=52\ dropped=0$ ]] ||
    fail "publish with TLS: $out $(cat "$work/err")"
wait "$sub_pid"
expect_eq "$(grep -c '"seq"' "$work/sub")" "50" "measurements at the broker through TLS"
out=$(cli record --port COM7 --file "Z:$work/u.csv" --frames 20 --columns counter \
      --publish "mqtts://localhost:$tls_port/lab/tls")
stop_module
[[ "$(tail -1 <<< "$out")" =~ \ pub=0\ dropped=22$ ]] ||
    fail "TLS without the authority: $out $(cat "$work/err")"
grep -q "mqtt: cannot reach mqtts://localhost:$tls_port/lab/tls: .*certificate verify failed" "$work/err" ||
    fail "TLS refusal not said: $(cat "$work/err")"
echo "publish: 50 measurements through TLS; an unknown authority refused"

# The lab board under Wine: a Linux bench publishing to the same broker, on the board with its
# values; and a line for the broker.
"$linux_cli" record --port Symulator --file "$work/lb.csv" --seconds 8 \
    --publish "mqtt://127.0.0.1:$broker_port/lab/linux" > /dev/null 2>&1 &
bench_pid=$!
sleep 2
out=$(cli board "mqtt://127.0.0.1:$broker_port/lab" --seconds 3)
grep -qE '^linux in1=[0-9]+\.[0-9]{2} in2=.* state=online age=' <<< "$out" || fail "board: $out"
grep -qx 'broker=online' <<< "$out" || fail "board's broker: $out"
wait "$bench_pid"
kill "$broker_pid" 2>/dev/null
echo "board: a Linux bench on the board under Wine"

# Written to the Linux InfluxDB server (Debian's influxd on free loopback ports).
start_influxd "$work/influx" || fail "influxd did not start"
start_module --rate 100
out=$(cli record --port COM7 --file "Z:$work/i.csv" --frames 100 --columns counter \
      --influx "http://127.0.0.1:$influx_port/wine" --bench "hala 3")
stop_module
[[ "$(tail -1 <<< "$out")" =~ \ influx=102\ influx-dropped=0$ ]] ||
    fail "influx counters: $out $(cat "$work/err")"
answer=$(curl -s -G "http://127.0.0.1:$influx_port/query" --data-urlencode db=wine \
         --data-urlencode 'q=SELECT count(in1) FROM quorvel WHERE bench = '"'"'hala 3'"'")
[[ "$answer" == *',100]]'* ]] || fail "points in the database: $answer"
kill "$influx_pid" 2>/dev/null
wait "$influx_pid" 2>/dev/null
echo "influx: 100 measurements in the database"

# A missing port: the component's message with the system's text.
cli monitor --port COM8 > "$work/out"
expect_eq "$?" "3" "missing port exit"
[[ "$(tr -d '\r' < "$work/err" | head -1)" == 'Device "COM8" Open Error !!!' ]] ||
    fail "open message: $(cat "$work/err")"
[ -n "$(tr -d '\r' < "$work/err" | sed -n 2p)" ] || fail "no system text"

# The port list ends with the demo module.
expect_eq "$(cli ports | tail -1)" $'Symulator\tbuilt-in demo module' "port list"

rm -rf "$work"
if [ "$failures" -eq 0 ]; then
    echo "1 passed, 0 failed"
    exit 0
fi
echo "0 passed, 1 failed ($failures expectations)"
exit 1
