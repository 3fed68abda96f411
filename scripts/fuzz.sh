#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs the receiver's for the given seconds (default
# 60), the settings file reader's, the command-line parser's and the recording line reader's
# for a quarter of that each.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/build.sh fuzz --target receiver_fuzzer settings_fuzzer cli_fuzzer recording_line_fuzzer
run() {  # target, seconds, seed folders...
    local target=$1 time=$2
    shift 2
    local corpus="build/fuzz/corpus/$target"
    mkdir -p "$corpus"
    "build/fuzz/fuzz/$target" -max_total_time="$time" -print_final_stats=1 "$corpus" "$@"
}
run receiver_fuzzer "$seconds" fuzz/seeds
run settings_fuzzer "$((seconds / 4 + 1))" fuzz/seeds-settings
run cli_fuzzer "$((seconds / 4 + 1))" fuzz/seeds-cli
run recording_line_fuzzer "$((seconds / 4 + 1))" fuzz/seeds-recording
