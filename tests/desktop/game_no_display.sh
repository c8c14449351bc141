#!/bin/sh
# The game without any display: one line on stderr naming the failure, and
# exit status 1 rather than a silent 0; with no sound device either, still
# that one line (the missing sound is not told before the failure that
# matters).
#   usage: game_no_display.sh PATH_TO_QUILLAR
case ${1:-} in
  --help) sed -n '2,/^#   usage/p' "$0" | sed -e 's/^# \{0,1\}//'; exit 0 ;;
  ''|-*) echo "game_no_display.sh: PATH_TO_QUILLAR is missing (see game_no_display.sh --help)" >&2; exit 2 ;;
esac
[ $# -eq 1 ] || { echo "game_no_display.sh: unexpected argument $2 (see game_no_display.sh --help)" >&2; exit 2; }
for audio in dummy no-such-driver; do
  err=$(mktemp)
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=$audio "$1" 2>"$err"
  status=$?
  window=$(grep -c '^quillar: cannot open a window: ' "$err")
  lines=$(wc -l < "$err")
  echo "sound driver $audio:"
  cat "$err"
  rm -f "$err"
  [ "$status" -eq 1 ] || { echo "FAIL: exit status $status, expected 1"; exit 1; }
  [ "$window" -eq 1 ] || { echo "FAIL: $window 'cannot open a window' lines, expected 1"; exit 1; }
  [ "$lines" -eq 1 ] || { echo "FAIL: $lines lines on stderr, expected that one"; exit 1; }
done
echo "PASS"
