#!/usr/bin/env bash
# Runs a Windows program under Wine, in a throw-away prefix inside the build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/windows-cross/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No offer to install Mono or Gecko: the programs need neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
# Now and then the Wine server drops a program's connection ("wine client error: ...
# Connection reset by peer") and the program dies with it, whatever it was doing: that run
# is Wine's failure, not the program's, and is made once more.
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
status=0
/usr/lib/wine/wine64 "$@" 2> >(tee "$errors" >&2) || status=$?
wait 2>/dev/null || true  # for tee to write the last of it
if [ "$status" -ne 0 ] && grep -q "^wine client error" "$errors"; then
    echo "wine-run.sh: the Wine server dropped the program; running it again" >&2
    status=0
    /usr/lib/wine/wine64 "$@" || status=$?
fi
exit "$status"
