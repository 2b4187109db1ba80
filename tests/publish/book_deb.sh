#!/usr/bin/env bash
# bookpack make --deb on the example manuscript: a Debian package named after
# the book's identity, with its desktop entry, icons and metainfo, clean for
# lintian; installed by dpkg into a scratch root, where its program starts.
# Exit 77 (skipped) without Debian's package tools, a failure under CI.
set -u
bookpack=$1 reader=$2 manuscript=$3 starts=$4
fail() { echo "$*"; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps strip lintian desktop-file-validate appstreamcli; do
  command -v $tool >/dev/null && continue
  [ "${CI:-}" = true ] && fail "CI lacks $tool"
  echo "no $tool"; exit 77
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bookpack" make "$manuscript" -o "$work/program" --reader "$reader" --deb "$work/deb" || fail "make --deb failed"
deb=$(ls "$work"/deb/*.deb) || fail "no package"
[ "$(basename "$deb")" = "org.example.golchin_1.0_$(dpkg --print-architecture).deb" ] || fail "named $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "no dependency on Qt's widgets"

lint=$(lintian --tag-display-limit 0 "$deb" 2>&1)
echo "$lint"
echo "$lint" | grep -q '^[EW]:' && fail "lintian has errors or warnings"

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 \
  || { cat "$work/dpkg.log"; fail "dpkg cannot install it"; }
app=$root/usr/share/applications/org.example.Golchin.desktop
desktop-file-validate "$app" || fail "desktop entry"
grep -qx 'Name=A Choice of Persian Verse' "$app" && grep -qx 'Name\[fa\]=گزیدهٔ شعر فارسی' "$app" \
  || fail "desktop entry names: $(grep ^Name "$app")"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.example.Golchin.metainfo.xml" \
  || fail "metainfo"
for size in 16 48 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x$size/apps/org.example.Golchin.png" ] || fail "no $size icon"
done
"$bookpack" list "$root/usr/bin/org.example.golchin" | grep -qx '# id: org.example.Golchin' || fail "no book inside"
"$starts" "$root/usr/bin/org.example.golchin"
