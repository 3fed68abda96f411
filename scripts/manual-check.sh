#!/usr/bin/env bash
# Checks help.pdf against its source, as a reader finds it: every chapter and section in the
# PDF's outline, in order; the table of contents giving the page of each; every picture's
# caption in the text; the text searchable (no ligature glyphs, "konfiguracja" found).
#   scripts/manual-check.sh HELP_PDF [MANUAL_MD]
set -euo pipefail
pdf=$1
source=${2:-$(dirname "$0")/../docs/manual/instrukcja.md}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "help.pdf: $*"; failures=$((failures + 1)); }

grep -E '^#{1,2} ' "$source" | sed -E 's/^#+ //' > "$work/headings"
pdftohtml -xml -i -q -stdout "$pdf" > "$work/pdf.xml"
sed -n 's|.*<item page="\([0-9]*\)">\(.*\)</item>.*|\1\t\2|p' "$work/pdf.xml" > "$work/outline"
cut -f2 "$work/outline" | sed 's/&quot;/"/g; s/&amp;/\&/g' > "$work/outline-titles"
diff "$work/headings" "$work/outline-titles" > "$work/diff" || fail "outline differs from the headings: $(cat "$work/diff")"

# The contents: each entry's title with the page the outline gives for it.
pdftotext -layout -f 1 -l 2 "$pdf" "$work/contents"
while IFS=$'\t' read -r page title; do
    grep -qE "^ *([0-9]+\. )?$(sed 's/[][\.*^$/]/\\&/g' <<< "$title") +$page\$" "$work/contents" ||
        fail "contents: no \"$title ... $page\""
done < "$work/outline"

pdftotext "$pdf" - | tr -s ' \n' '  ' > "$work/text"
number=0
while IFS= read -r caption; do
    number=$((number + 1))
    grep -qF "Rys. $number. $caption" "$work/text" || fail "no caption \"Rys. $number. $caption\""
done < <(sed -nE 's/^!\[([^]]*)\]\([^)]*\)$/\1/p' "$source")
[ "$number" -gt 0 ] || fail "no pictures in $source"

grep -q $'\xef\xac' "$work/text" && fail "ligature glyphs in the text"
grep -qi "konfiguracja" "$work/text" || fail "\"konfiguracja\" not found in the text"

[ "$failures" -eq 0 ] || exit 1
echo "help.pdf: $(wc -l < "$work/outline") outline entries with their pages in the contents, $number captions, searchable text"
