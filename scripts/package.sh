#!/usr/bin/env bash
# Builds the release preset and makes the Debian package of it,
# build/release/quorvel-analog_<version>_amd64.deb; prints its path on the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev
scripts/build.sh release
(cd build/release && cpack -G DEB > /dev/null)
ls build/release/quorvel-analog_*_amd64.deb
