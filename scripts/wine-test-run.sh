#!/usr/bin/env bash
# Runs a test program under Wine for ctest (through scripts/wine-run.sh). Now and then Wine
# ends a program before it starts: at once, with a failure, having written nothing (seen once
# in CI among some thousands of runs). A test program always writes to standard output when
# it runs, so one that failed without a word never ran, and is run once more; a test that
# ran and failed is not. Its standard output is passed on when it ends.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
for attempt in 1 2; do
    status=0
    "$here/scripts/wine-run.sh" "$@" > "$output" || status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ] || [ "$attempt" -eq 2 ]; then break; fi
    echo "wine-test-run.sh: the program ended ($status) without writing a word; running it again" >&2
done
cat "$output"
exit "$status"
