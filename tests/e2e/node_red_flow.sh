#!/usr/bin/env bash
# The lab flow of docs/node-red run headless by Node-RED against Debian's mosquitto and
# influxd on free loopback ports: a recording published by quorvel-cli reaches the database
# through the flow, every measurement with its time and bench. Skipped (77) where Node-RED
# cannot be installed (no npm registry).
#   node_red_flow.sh QUORVEL_CLI
set -uo pipefail
cli=$1
here="$(cd "$(dirname "$0")/../.." && pwd)"
node_red=$("$here/scripts/node-red.sh" | tail -1) || { echo "skipped: Node-RED cannot be installed"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
source "$here/scripts/influxd.sh"
wait_for() { for _ in $(seq 300); do eval "$1" && return 0; sleep 0.1; done; return 1; }

mqtt_port=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$mqtt_port" > "$work/mosquitto.conf"
if [ "$(id -u)" -eq 0 ]; then echo "user root" >> "$work/mosquitto.conf"; fi
/usr/sbin/mosquitto -c "$work/mosquitto.conf" > "$work/mosquitto.log" 2>&1 &
pids+=($!)

start_influxd "$work/influx" || { echo "FAIL: influxd"; exit 1; }
pids+=("$influx_pid")
curl -s -XPOST "http://127.0.0.1:$influx_port/query" --data-urlencode 'q=CREATE DATABASE nodered' > /dev/null

mkdir -p "$work/nr"
cp "$here/docs/node-red/quorvel-flow.json" "$work/nr/flows.json"
MQTT_HOST=127.0.0.1 MQTT_PORT=$mqtt_port INFLUX_HOST=127.0.0.1 INFLUX_PORT=$influx_port \
INFLUX_DB=nodered node "$node_red/node_modules/node-red/red.js" --userDir "$work/nr" \
    --port "$(free_port)" flows.json > "$work/node-red.log" 2>&1 &
pids+=($!)
if ! wait_for "grep -qs 'Connected to broker' '$work/node-red.log'"; then
    echo "FAIL: the flow did not start"; cat "$work/node-red.log"; exit 1
fi

"$cli" record --port Symulator --file "$work/r.csv" --frames 300 --milliseconds \
    --publish "mqtt://127.0.0.1:$mqtt_port/lab/b1" > "$work/cli.out" 2> "$work/cli.err" ||
    { echo "FAIL: quorvel-cli: $(cat "$work/cli.err")"; exit 1; }
records=$(($(wc -l < "$work/r.csv") - 1))
count() {
    curl -s -G "http://127.0.0.1:$influx_port/query" --data-urlencode db=nodered \
        --data-urlencode "q=SELECT count(in1) FROM quorvel WHERE bench = 'b1'" |
        sed -n 's/.*"values":\[\["[^"]*",\([0-9]*\)\]\].*/\1/p'
}
wait_for "[ \"\$(count)\" == '$records' ]"
got=$(count)
if [ "$got" != "$records" ]; then
    echo "FAIL: $records measurements recorded, ${got:-none} in the database through the flow"
    tail -20 "$work/node-red.log"
    exit 1
fi
# The first record's time, as the file has it, is the first point's.
first_line=$(sed -n 2p "$work/r.csv")
first_time=$(curl -s -G "http://127.0.0.1:$influx_port/query" --data-urlencode db=nodered \
    --data-urlencode epoch=ms --data-urlencode "q=SELECT first(in1) FROM quorvel" |
    sed -n 's/.*"values":\[\[\([0-9]*\),.*/\1/p')
file_time=$(date -d "$(cut -d';' -f1 <<< "$first_line") $(cut -d';' -f2 <<< "$first_line" | tr ',' '.')" +%s%3N)
if [ "$first_time" != "$file_time" ]; then
    echo "FAIL: the first point at $first_time ms, the file says $file_time ($first_line)"
    exit 1
fi
echo "node-red: $got measurements through the flow, the first at the file's time"
