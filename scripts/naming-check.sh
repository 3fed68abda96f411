#!/usr/bin/env bash
# Checks the names of the data members of our own code with clang-tidy (.clang-tidy at the
# root says the scheme), against the compile commands of the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/release/compile_commands.json ] || scripts/build.sh release
run-clang-tidy -quiet -p build/release -j 2 -extra-arg=-Wno-unknown-warning-option \
    -header-filter="$PWD/src/.*" "$PWD/src/.*\.cpp" > build/naming-check.log 2>&1 || {
    sed -E 's/\x1b\[[0-9;]*m//g' build/naming-check.log | grep -E "(warning|error):" | sort -u
    echo "member names: see above"
    exit 1
}
echo "member names follow the scheme"
