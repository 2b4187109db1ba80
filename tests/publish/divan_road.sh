#!/usr/bin/env bash
# The Divan takes the road of every book: its manuscript (bookgen) made into
# a book folder (bookpack make) gives resources/ byte for byte, a second run
# gives the same bytes again, and the package made from the manuscript is
# the one built from the folder.
set -eu
bookgen=$1 bookpack=$2 tsv=$3 resources=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in 1 2; do
  "$bookgen" "$tsv" "$work/divan$run" >/dev/null
  "$bookpack" make "$work/divan$run" --folder -o "$work/book$run" >"$work/report$run"
  cat "$work/report$run"
done
diff -r "$work/book1" "$work/book2" || { echo "a second run made other bytes"; exit 1; }
for f in $(cd "$work/book1" && find . -type f | sort); do
  cmp "$work/book1/$f" "$resources/$f" || { echo "resources/$f is not what the manuscript makes"; exit 1; }
done
committed=$(cd "$resources" && ls chapters | wc -l)
made=$(ls "$work/book1/chapters" | wc -l)
[ "$committed" -eq "$made" ] || { echo "resources/ has $committed chapters, the manuscript $made"; exit 1; }
# The package made straight from the manuscript is the one the build packs
# from the folder.
"$bookpack" make "$work/divan1" --package -o "$work/made.pkg" >/dev/null
"$bookpack" build "$work/book1" -o "$work/built.pkg"
cmp "$work/made.pkg" "$work/built.pkg" || { echo "make --package and build differ"; exit 1; }
echo "resources/ is what the Divan's manuscript makes, twice alike; make --package packs it as build does"
