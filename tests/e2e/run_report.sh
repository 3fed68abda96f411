#!/usr/bin/env bash
# The report of a run against stats: a recording made by quorvel-cli, its report made by
# quorvel-cli report (the window's program with no display), the report's text (pdftotext)
# holding every figure stats prints for the same span, the bench and the seal's verdict.
#   run_report.sh QUORVEL_CLI
set -uo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/settings"
unset DISPLAY WAYLAND_DISPLAY  # a report needs no display
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$work" || exit 1
"$cli" record --port Symulator --file r.csv --seconds 3 --split 100 --milliseconds \
    --alarm "wysoko:in1>1" > /dev/null 2>&1 || fail "record"

# The figures of stats, each as it stands after its "=": min, max, mean, std and their times.
check() {  # what, then the stats and report arguments
    local what=$1
    shift
    "$cli" stats "$@" r_1.csv r_0.csv > stats.txt || fail "$what: stats"
    rm -f report.pdf
    "$cli" report "$@" -o report.pdf r_1.csv r_0.csv > report.out || fail "$what: report"
    [ "$(cat report.out)" == "report=report.pdf" ] || fail "$what: said $(cat report.out)"
    pdftotext report.pdf report.txt || { fail "$what: no PDF"; return; }
    local figures=0
    for channel in in1 in2 fx1 fx2; do
        line=$(grep "^$channel " stats.txt)
        for field in min max mean std min_at max_at; do
            if [[ "$field" == *_at ]]; then  # a date and a time
                value=$(sed -n "s/.* $field=\([^ ]* [^ ]*\).*/\1/p" <<< "$line")
            else
                value=$(sed -n "s/.* $field=\([^ ]*\).*/\1/p" <<< "$line")
            fi
            [ -n "$value" ] || continue
            grep -qF -- "$value" report.txt || fail "$what: $channel $field=$value not in the report"
            figures=$((figures + 1))
        done
    done
    records=$(sed -n 's/^records=\([0-9]*\).*/\1/p' stats.txt)
    grep -q "$records pomiar" report.txt || fail "$what: $records records not in the report"
    echo "$what: $figures figures of stats found in the report"
}
check "the whole recording"
from=$(sed -n 2p r_0.csv | cut -d';' -f1,2 | tr ';' ' ')
to=$(tail -2 r_1.csv | head -1 | cut -d';' -f1,2 | tr ';' ' ')
check "a span" --from "$from" --to "$to"

for text in "Stanowisko" "Symulator" "SIM1" "Pieczęć: zapis nienaruszony" "intact: " \
            "alarm-on" "r_1.csv" "$(sha256sum r_1.csv | cut -c1-40)"; do
    grep -qF -- "$text" report.txt || fail "\"$text\" not in the report"
done

"$cli" report -o report.pdf nothing.csv > /dev/null 2>&1
[ $? -eq 6 ] || fail "a missing recording is not exit 6"

if [ "$failures" -eq 0 ]; then
    echo "the report holds what stats says"
    exit 0
fi
exit 1
