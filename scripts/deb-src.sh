#!/usr/bin/env bash
# Makes the sources of the machine's own Debian archive available to apt-get source (a
# deb-src entry beside its deb entry), once.
set -euo pipefail
if grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then exit 0; fi
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
sed -n 's/^Types: deb$/Types: deb-src/p; /^\(URIs\|Suites\|Components\|Signed-By\):/p; /^$/p' \
    /etc/apt/sources.list.d/debian.sources |
    "${as_root[@]}" tee /etc/apt/sources.list.d/quorvel-deb-src.sources > /dev/null
"${as_root[@]}" apt-get update > /dev/null
