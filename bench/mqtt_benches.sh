#!/usr/bin/env bash
# A lab through one broker, run by hand: N simulated benches (quorvel-sim at 100 frames a
# second, each recorded by quorvel-cli record --publish) through Debian's mosquitto on a free
# loopback port, one subscriber counting every measurement (the broker holds back nothing for
# it: no limit of messages in flight or queued). Prints, per bench, what the
# publisher counted and what arrived (and any gap in seq), and the CPU of one publisher.
#   bench/mqtt_benches.sh [N [SECONDS]]     (needs the release build)
set -uo pipefail
benches=${1:-10}
seconds=${2:-60}
here="$(cd "$(dirname "$0")/.." && pwd)"
sim="$here/build/release/src/sim/quorvel-sim"
cli="$here/build/release/src/cli/quorvel-cli"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\nmax_queued_messages 0\nmax_inflight_messages 0\n' "$port" \
    > "$work/broker.conf"
/usr/sbin/mosquitto -c "$work/broker.conf" > "$work/broker.log" 2>&1 &
broker=$!
pids+=("$broker")
sleep 0.5
mosquitto_sub -p "$port" -q 1 -t 'bench/+/measurement' -v > "$work/arrived" &
subscriber=$!
pids+=("$subscriber")
sleep 0.5

for b in $(seq "$benches"); do
    "$sim" --rate 100 > "$work/sim$b" &
    pids+=("$!")
done
for b in $(seq "$benches"); do
    for _ in $(seq 100); do [ -s "$work/sim$b" ] && break; sleep 0.1; done
    "$cli" record --port "$(head -1 "$work/sim$b")" --file "$work/r$b.csv" --columns counter \
        --seconds "$seconds" --publish "mqtt://127.0.0.1:$port/bench/b$b" \
        > "$work/out$b" 2> "$work/err$b" &
    publishers[b]=$!
done
# One publisher's CPU over its run: the last one started, its user and system ticks from
# /proc just before its end.
sleep "$((seconds - 1))"
read -r -a stat < "/proc/${publishers[benches]}/stat"
ticks=$((stat[13] + stat[14]))
hz=$(getconf CLK_TCK)
for b in $(seq "$benches"); do wait "${publishers[b]}"; done
# The subscriber has what the broker took once its count stops growing.
last=-1
while [ "$(wc -l < "$work/arrived")" -ne "$last" ]; do
    last=$(wc -l < "$work/arrived")
    sleep 2
done
kill "$subscriber" 2>/dev/null

lost=0
for b in $(seq "$benches"); do
    published=$(sed -n 's/.* pub=\([0-9]*\) dropped=\([0-9]*\)$/\1 \2/p' "$work/out$b")
    arrived=$(grep -c "^bench/b$b/measurement " "$work/arrived")
    gaps=$(grep "^bench/b$b/measurement " "$work/arrived" | sed 's/.*"seq":\([0-9]*\).*/\1/' |
           awk 'NR > 1 && $1 != last + 1 { gaps++ } { last = $1 } END { print gaps + 0 }')
    read -r pub dropped <<< "$published"
    [ "$arrived" -eq "${pub:-0}" ] && [ "$gaps" -eq 0 ] && [ "${dropped:-1}" -eq 0 ] || lost=1
    echo "bench $b: published ${pub:-?}, dropped ${dropped:-?}, arrived $arrived, gaps $gaps"
done
total=$(wc -l < "$work/arrived")
echo "$benches benches, $seconds s: $total messages arrived ($((total / seconds)) a second)"
echo "publisher $benches: $(awk -v t="$ticks" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%.1f%% of a core", 100 * t / hz / s }')"
[ "$lost" -eq 0 ] && echo "nothing lost" || { echo "MESSAGES LOST"; exit 1; }
