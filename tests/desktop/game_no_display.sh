#!/bin/sh
# The game without any display: one line on stderr naming the failure, and
# exit status 1 rather than a silent 0.
#   game_no_display.sh PATH_TO_QUILLAR
err=$(mktemp)
env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$1" 2>"$err"
status=$?
lines=$(grep -c '^quillar: cannot open a window: ' "$err")
cat "$err"
rm -f "$err"
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, expected 1"; exit 1; }
[ "$lines" -eq 1 ] || { echo "FAIL: $lines 'cannot open a window' lines, expected 1"; exit 1; }
echo "PASS"
