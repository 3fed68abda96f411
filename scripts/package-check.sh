#!/usr/bin/env bash
# Makes the Debian package, unpacks it into a scratch root and runs its programs from there:
# the port list of quorvel-cli, and the window offscreen until SIGTERM ends it through its exit
# sequence. A file missing from the package fails here.
set -euo pipefail
cd "$(dirname "$0")/.."
package=$(scripts/package.sh | tail -1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$package" "$root"
dpkg-deb -f "$package" Package Version Depends
for file in usr/bin/quorvel-analog usr/bin/quorvel-cli usr/bin/quorvel-sim \
            usr/share/doc/quorvel-analog/help.pdf usr/share/doc/quorvel-analog/README.Debian \
            usr/share/applications/quorvel-analog.desktop \
            usr/share/icons/hicolor/256x256/apps/quorvel-analog.png; do
    [ -s "$root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
"$root/usr/bin/quorvel-cli" ports | tail -1 | grep -q "^Symulator" || { echo "no port list"; exit 1; }
export XDG_CONFIG_HOME="$root/config"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/quorvel-analog" &
window=$!
sleep 3
kill -TERM "$window"
wait "$window" || { echo "the window did not end cleanly"; exit 1; }
# An installed program keeps its settings in the user's folder, also when it runs as root:
# nothing is written under /usr.
[ ! -e "$root/usr/bin/config.ini" ] || { echo "settings written beside the installed program"; exit 1; }
[ -f "$XDG_CONFIG_HOME/quorvel-analog/config.ini" ] || { echo "no settings file written"; exit 1; }
echo "package $(basename "$package") installs and runs"
