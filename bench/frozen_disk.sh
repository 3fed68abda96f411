#!/usr/bin/env bash
# A disk that stalls under a recording, run by hand as root: an ext4 file system on a loop
# device, frozen (fsfreeze) for 10 s while quorvel-cli records the virtual module at 100
# records a second, then frozen again and the command ended with SIGTERM. Prints the
# records, the gaps of the counter and the largest step between two records' times (the
# receive path never waits for the disk: no step near the 10 s), then how long the command
# took to end with the disk frozen and what it said.
#   bench/frozen_disk.sh [BUILD_DIR]
set -uo pipefail
build=$(realpath "${1:-build/release}")
sim="$build/src/sim/quorvel-sim"
cli="$build/src/cli/quorvel-cli"
work=$(mktemp -d)
mnt="$work/mnt"
sim_pid=""
cleanup() {
    fsfreeze -u "$mnt" 2>/dev/null
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    umount "$mnt" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
truncate -s 200M "$work/fs.img" && mkfs.ext4 -q -F "$work/fs.img" && mkdir "$mnt" &&
    mount -o loop "$work/fs.img" "$mnt" || { echo "needs root and loop devices"; exit 1; }
"$sim" --rate 100 > "$work/sim.out" &
sim_pid=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
port=$(head -1 "$work/sim.out")

"$cli" record --port "$port" --file "$mnt/frozen.csv" --seconds 18 --columns time,counter \
    --milliseconds > /dev/null 2> "$work/first.err" &
record=$!
sleep 3; fsfreeze -f "$mnt"; sleep 10; fsfreeze -u "$mnt"
wait "$record"; echo "frozen 10 s while recording: exit $?"
python3 - "$mnt/frozen.csv" <<'PY'
import sys
rows = [l.strip().split(';') for l in open(sys.argv[1], encoding='latin-1') if not l.startswith('DATA')]
def seconds(t):
    h, m, s = t.replace(',', '.').split(':')
    return int(h) * 3600 + int(m) * 60 + float(s)
times = [seconds(r[1]) for r in rows]
counters = [int(r[2]) for r in rows]
gaps = sum(1 for a, b in zip(counters, counters[1:]) if b != a + 1)
step = max(b - a for a, b in zip(times, times[1:]))
print(f"{len(rows)} records, {gaps} counter gaps, largest step between records {step:.3f} s")
PY

"$cli" record --port "$port" --file "$mnt/ended.csv" --seconds 60 --columns time,counter \
    > "$work/second.out" 2> "$work/second.err" &
record=$!
sleep 3; fsfreeze -f "$mnt"; sleep 2
start=$(date +%s.%N)
kill -TERM "$record"
# The command's own end: the process turns zombie while a thread still waits in the kernel.
while ! grep -q '^State:.*Z' "/proc/$record/status" 2>/dev/null && kill -0 "$record" 2>/dev/null; do
    sleep 0.05
done
echo "SIGTERM with the disk frozen: ended after $(echo "$(date +%s.%N) - $start" | bc) s"
fsfreeze -u "$mnt"
wait "$record"; echo "exit $?"
cat "$work/second.out" "$work/second.err"
