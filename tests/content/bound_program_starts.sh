#!/usr/bin/env bash
# A reader bound to another book starts with that book: under a private X
# server its splash window (552x316) appears, then its main menu (640x480),
# both with the program's icon for the task bar.
# Exit 77 (skipped) when there is no X server to run it on.
set -u
program=$1
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || {
    echo "hafez-skipped: 1 of 1 cases: no Xvfb or xwininfo (xvfb, x11-utils)"
    exit 77
}

display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
home=$(mktemp -d)
trap 'kill $app $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 50); do xwininfo -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done

HOME=$home XDG_RUNTIME_DIR= DISPLAY=$display QT_QPA_PLATFORM=xcb "$program" &
app=$!

wait_for_window() {  # WIDTH HEIGHT SECONDS
  for _ in $(seq $(( $3 * 10 ))); do
    xwininfo -display "$display" -root -tree 2>/dev/null | grep -q " $1x$2+" && return 0
    kill -0 $app 2>/dev/null || { echo "the program ended"; return 1; }
    sleep 0.1
  done
  echo "no ${1}x${2} window after $3 s"; xwininfo -display "$display" -root -tree
  return 1
}
has_icon() {  # WIDTH HEIGHT
  local id
  id=$(xwininfo -display "$display" -root -tree | awk -v size=" $1x$2+" 'index($0, size) {print $1; exit}')
  xprop -display "$display" -id "$id" _NET_WM_ICON | grep -q "Icon (16 x 16)" && return 0
  echo "the ${1}x${2} window has no 16x16 icon"; return 1
}
wait_for_window 552 316 10 && has_icon 552 316 || exit 1
wait_for_window 640 480 10 && has_icon 640 480 || exit 1
echo "splash, then main menu, with the program's icon"
