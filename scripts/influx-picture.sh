#!/usr/bin/env bash
# Makes the manual's picture of points written to InfluxDB, docs/manual/baza-wykres.png: two
# benches on the demo module written by quorvel-cli record --influx to Debian's influxd on a
# free loopback port, queried back as a dashboard would (mean of each second, by bench) and
# plotted dark, as a dashboard panel shows them. Run by hand when the points' form changes;
# the picture is kept in the repository. Needs the release build, influxdb, curl, gnuplot.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cli="$here/build/release/src/cli/quorvel-cli"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
source "$here/scripts/influxd.sh"
start_influxd "$work/influx"
for bench in "stanowisko 1" "stanowisko 2"; do
    "$cli" record --port Symulator --file "$work/$bench.csv" --seconds 40 \
        --influx "http://127.0.0.1:$influx_port/laboratorium" --bench "$bench" > /dev/null &
    sleep 7
done
wait %2 %3
curl -s -G "http://127.0.0.1:$influx_port/query" --data-urlencode db=laboratorium \
    --data-urlencode epoch=ms \
    --data-urlencode 'q=SELECT mean("in1") FROM "quorvel" WHERE time > now() - 5m GROUP BY time(1s), "bench" fill(none)' \
    > "$work/answer.json"
python3 - "$work" << 'PY'
import json, sys
work = sys.argv[1]
for k, series in enumerate(json.load(open(work + "/answer.json"))["results"][0]["series"]):
    with open(f"{work}/bench{k}.dat", "w") as out:
        out.write(f"# {series['tags']['bench']}\n")
        for time, value in series["values"]:
            out.write(f"{time / 1000:.3f} {value}\n")
PY
gnuplot << PLOT
set terminal pngcairo size 640,300 font "DejaVu Sans,9" background rgb "#181b1f"
set output "$here/docs/manual/baza-wykres.png"
set border lc rgb "#8e8e8e"
set grid lc rgb "#34373c"
set key below textcolor rgb "#d8d9da"
set title "SELECT mean(in1) FROM quorvel GROUP BY time(1s), bench" textcolor rgb "#d8d9da"
set xdata time
set timefmt "%s"
set format x "%H:%M:%S"
set xtics 10 textcolor rgb "#d8d9da"
set ytics textcolor rgb "#d8d9da"
set ylabel "V" textcolor rgb "#d8d9da"
plot "$work/bench0.dat" using 1:2 with lines lw 2 lc rgb "#73bf69" title "stanowisko 1", \
     "$work/bench1.dat" using 1:2 with lines lw 2 lc rgb "#f2cc0c" title "stanowisko 2"
PLOT
echo "docs/manual/baza-wykres.png"
