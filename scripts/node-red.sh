#!/usr/bin/env bash
# Installs Node-RED with the two node packages the lab flow in docs/node-red uses (InfluxDB and
# the dashboard's gauge) from the npm registry into a cache folder outside the work tree
# ($QUORVEL_NODE_RED, by default /var/cache/quorvel/node-red), unless it is there already.
# Prints the folder on its last line; exits 3 when npm or its registry cannot be reached.
set -euo pipefail
folder="${QUORVEL_NODE_RED:-/var/cache/quorvel/node-red}"
packages=(node-red@4 node-red-contrib-influxdb@0.7.0 node-red-dashboard@3)
if [ -x "$folder/node_modules/.bin/node-red" ] && [ -d "$folder/node_modules/node-red-dashboard" ] &&
    [ -d "$folder/node_modules/node-red-contrib-influxdb" ]; then
    echo "$folder"
    exit 0
fi
command -v npm > /dev/null || exit 3
# A registry out of reach is told at once, not after npm's own retries.
timeout 20 npm view node-red version > /dev/null 2>&1 || exit 3
mkdir -p "$folder"
cd "$folder"
[ -f package.json ] || npm init -y > /dev/null
timeout 180 npm install --no-audit --no-fund "${packages[@]}" > npm.log 2>&1 || exit 3
echo "$folder"
