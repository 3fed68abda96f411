#!/usr/bin/env bash
# Makes the Debian package and checks it as Debian's tools and users do: lintian without an
# error or a warning, the AppStream metainfo valid, the man pages readable, the manual with
# its outline, contents and captions (scripts/manual-check.sh); then unpacks it
# into a scratch root and runs its programs from there (the port list of quorvel-cli, the
# window offscreen until SIGTERM ends it through its exit sequence). Run as root, it also
# installs the package for real with apt-get, runs the window as root and purges the package,
# finding nothing new under /usr. A file missing from the package fails here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh lintian appstream man-db poppler-utils
package=$(scripts/package.sh | tail -1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -f "$package" Package Version Depends

lintian --fail-on error,warning --tag-display-limit 0 "$package"

dpkg -x "$package" "$root"
for file in usr/bin/quorvel-analog usr/bin/quorvel-cli usr/bin/quorvel-sim \
            usr/share/doc/quorvel-analog/help.pdf usr/share/doc/quorvel-analog/README.Debian \
            usr/share/doc/quorvel-analog/copyright usr/share/doc/quorvel-analog/changelog.gz \
            usr/share/man/man1/quorvel-analog.1.gz usr/share/man/man1/quorvel-cli.1.gz \
            usr/share/man/man1/quorvel-sim.1.gz \
            usr/share/metainfo/example.quorvel.analog.metainfo.xml \
            usr/share/applications/quorvel-analog.desktop \
            usr/share/icons/hicolor/scalable/apps/quorvel-analog.svg \
            usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/quorvel-analog.png; do
    [ -s "$root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
appstreamcli validate --no-net "$root/usr/share/metainfo/example.quorvel.analog.metainfo.xml"
scripts/manual-check.sh "$root/usr/share/doc/quorvel-analog/help.pdf"
for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done

"$root/usr/bin/quorvel-cli" ports | tail -1 | grep -q "^Symulator" || { echo "no port list"; exit 1; }
export XDG_CONFIG_HOME="$root/config"
run_window() {
    QT_QPA_PLATFORM=offscreen "$1" &
    local window=$!
    sleep 3
    kill -TERM "$window"
    wait "$window" || { echo "the window did not end cleanly"; exit 1; }
}
run_window "$root/usr/bin/quorvel-analog"
# An installed program keeps its settings in the user's folder, also when it runs as root:
# nothing is written under /usr.
[ ! -e "$root/usr/bin/config.ini" ] || { echo "settings written beside the installed program"; exit 1; }
[ -f "$XDG_CONFIG_HOME/quorvel-analog/config.ini" ] || { echo "no settings file written"; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
    # The caches that the system's triggers keep for menus and icons are theirs, not ours.
    files_under_usr() { find /usr -xdev ! -name '*.cache' | sort; }
    files_under_usr > "$root/before"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$(realpath "$package")"
    rm -rf "$XDG_CONFIG_HOME"
    (cd / && run_window /usr/bin/quorvel-analog)
    [ -f "$XDG_CONFIG_HOME/quorvel-analog/config.ini" ] || { echo "installed: no settings file"; exit 1; }
    man -w quorvel-cli > /dev/null
    DEBIAN_FRONTEND=noninteractive apt-get purge -y quorvel-analog
    files_under_usr > "$root/after"
    left=$(comm -13 "$root/before" "$root/after")
    [ -z "$left" ] || { echo "left under /usr after purging the package:"; echo "$left"; exit 1; }
    echo "installed with apt-get, run as root, purged: nothing left under /usr"
fi
echo "package $(basename "$package") passes lintian and installs and runs"
