#!/usr/bin/env bash
# The seal checked without the program, with the commands the README gives: a recording made
# by quorvel-cli, the close line of its first part against sha256sum, its signature against
# openssl alone, and each line's "prev" against the line before it.
#   seal_by_hand.sh QUORVEL_CLI
set -uo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/settings"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cd "$work" || exit 1
"$cli" record --port Symulator --file r.csv --seconds 2 --split 10 > /dev/null || fail "record"

# The README's commands, as they stand there.
line=$(grep -n '"type":"close","time":"[^"]*","file":"r_0.csv"' r.seal | cut -d: -f1)
sed -n "${line}p" r.seal | sed 's/.*"bytes":\([0-9]*\),"sha256":"\([0-9a-f]*\)".*/\1 \2/' > sealed.txt
sha256sum r_0.csv
sed -n "${line}p" r.seal | sed 's/,"signature":"[^"]*"}$/}/' > signed.txt
sed -n "${line}p" r.seal | sed 's/.*,"signature":"\([^"]*\)"}$/\1/' | base64 -d > signature.bin
printf -- '-----BEGIN PUBLIC KEY-----\n%s\n-----END PUBLIC KEY-----\n' \
    "$(head -1 r.seal | sed 's/.*"key":"\([^"]*\)".*/\1/')" > key.pem
openssl pkeyutl -verify -pubin -inkey key.pem -rawin -in signed.txt -sigfile signature.bin ||
    fail "the close line's signature"

read -r bytes hash < sealed.txt
[ "$bytes" == "$(stat -c %s r_0.csv)" ] || fail "bytes: sealed $bytes, file $(stat -c %s r_0.csv)"
[ "$hash" == "$(sha256sum r_0.csv | cut -d' ' -f1)" ] || fail "sha256 of r_0.csv"
cmp -s key.pem "$XDG_CONFIG_HOME/quorvel-analog/seal-key.pub.pem" || fail "the run's key"

# A changed signature is refused by openssl too.
printf 'x' >> signed.txt
openssl pkeyutl -verify -pubin -inkey key.pem -rawin -in signed.txt -sigfile signature.bin \
    > /dev/null 2>&1 && fail "a changed line verified"

# The chain: each line's prev is the SHA-256 of the line before it, with its line end.
previous=""
while IFS= read -r seal_line; do
    prev=$(sed 's/^{"prev":"\([0-9a-f]*\)".*/\1/' <<< "$seal_line")
    [ "$prev" == "$previous" ] || fail "prev of: $seal_line"
    previous=$(printf '%s\n' "$seal_line" | sha256sum | cut -d' ' -f1)
done < r.seal

if [ "$failures" -eq 0 ]; then
    echo "the seal checked by hand: $(wc -l < r.seal) lines"
    exit 0
fi
exit 1
