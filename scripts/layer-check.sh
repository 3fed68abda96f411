#!/usr/bin/env bash
# The folders of src/ from the bottom up: a folder includes only folders before it in this
# list (and itself), and only view, app and manual include Qt. Prints each include that runs
# up a layer, and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

order=(platform json regional sync timing link serial settings recording alarm seal record trend publish board sim
       control view report app cli manual)
qt_folders=" view report app manual "

declare -A floor
for i in "${!order[@]}"; do floor[${order[$i]}]=$i; done

status=0
for dir in src/*/; do
    folder=$(basename "$dir")
    if [[ -z "${floor[$folder]+set}" ]]; then
        echo "layer-check: src/$folder is in no layer: add it to scripts/layer-check.sh"
        status=1
        continue
    fi
    while IFS=: read -r file line text; do
        used=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$text")
        [[ "$used" == "$folder" ]] && continue
        if [[ -z "${floor[$used]+set}" ]] || (( floor[$used] >= floor[$folder] )); then
            echo "$file:$line: src/$folder includes src/$used, which is not below it"
            status=1
        fi
    done < <(grep -rnE '#include "[a-z_]+/' "$dir" || true)
    if [[ "$qt_folders" != *" $folder "* ]]; then
        if grep -rnE '#include <Q' "$dir"; then
            echo "layer-check: src/$folder knows no Qt"
            status=1
        fi
    fi
done
exit $status
