#!/usr/bin/env bash
# `cmake --install` into a DESTDIR gives a desktop program's tree: the two
# programs, a desktop entry and metainfo that their validators accept, an icon
# at every size the entry's Icon= names, manual pages man renders cleanly, and
# the copyright file.
#   install_tree.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
for tool in desktop-file-validate appstreamcli man; do
  command -v $tool >/dev/null || { echo "missing $tool: ./project.sh test installs it"; exit 1; }
done
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "FAIL: $*"; status=1; }
status=0

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr
share=$root/share

expected=(bin/hafez bin/bookpack
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/hafez.1.gz share/man/man1/bookpack.1.gz
  share/doc/hafez/copyright share/doc/hafez/changelog.gz)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=(share/icons/hicolor/${size}x$size/apps/$id.png)
done
for f in "${expected[@]}"; do [ -f "$root/$f" ] || fail "not installed: $f"; done
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | sort | comm -13 <(printf '%s\n' "${expected[@]}" | sort) -)
[ -z "$unexpected" ] || fail "installed but not expected: $unexpected"

# The installed program is the bound one, book and all, and runs from there.
for p in hafez bookpack; do [ -x "$root/bin/$p" ] || fail "$p is not executable"; done
cmp -s "$root/bin/hafez" "$build/hafez" || fail "bin/hafez differs from the bound build/hafez"
"$root/bin/bookpack" list "$root/bin/hafez" | grep -q $'^TXT\tTEXT1\t' || fail "the installed program carries no book"

# Each icon is the size its folder says.
for size in 16 22 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x$size/apps/$id.png
  [ "$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')" = "${size}x$size" ] \
    || fail "$png is not ${size}x$size"
done

desktop=$share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx "Exec=hafez" "$desktop" || fail "Exec is not hafez"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not $id"
grep -qx "Name=دیوان حافظ" "$desktop" || fail "Name is not the book's title"
grep -q "^Name\[en\]=" "$desktop" || fail "no English name"
grep -qx "Categories=Education;Literature;" "$desktop" || fail "Categories"
# The metainfo, and that it goes with the desktop entry installed beside it.
appstreamcli validate-tree --no-net --explain "$dest" || fail "appstreamcli validate-tree"

for page in hafez bookpack; do
  file=$share/man/man1/$page.1.gz
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$dest/man.err") || fail "man -l $page"
  [ ! -s "$dest/man.err" ] || fail "man warns on $page: $(cat "$dest/man.err")"
  grep -q "^NAME" <<<"$out" || fail "$page.1 renders no NAME section"
done
for command in make build list extract bind; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/bookpack.1.gz" 2>/dev/null | grep -q "^       $command " \
    || fail "bookpack.1 does not document $command"
done

grep -q "^License: CC-BY-SA-3.0-US" "$share/doc/hafez/copyright" || fail "copyright lacks the book's licence"
grep -q "^License: OFL-1.1" "$share/doc/hafez/copyright" || fail "copyright lacks the font's licence"
[ $status -eq 0 ] && echo "installed tree is complete and valid"
exit $status
