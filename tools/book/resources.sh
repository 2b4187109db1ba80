#!/bin/sh
# Makes resources/ again by the road every book takes: bookgen writes the
# Divan as a manuscript, bookpack make turns the manuscript into the book
# folder the build binds, skinpaint paints the icon. Run from the top of the
# tree; a second run gives the same bytes.
#   tools/book/resources.sh [BUILD_DIR] [DIVAN.tsv]
set -eu
build=${1:-build}
tsv=${2:-../shared/book/hafez-divan.tsv}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bookgen" "$tsv" "$work/divan"
status=0
"$build/bookpack" make "$work/divan" --folder -o resources || status=$?
# 3: made, with warnings the report above lists.
[ "$status" -eq 0 ] || [ "$status" -eq 3 ] || exit "$status"
cp "$work/divan/CREDITS.md" resources/CREDITS.md
"$build/skinpaint" resources
