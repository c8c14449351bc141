#!/usr/bin/env bash
# The game itself on a display of its own (xvfb-run): every way its window
# ends, one case a row. Started with its standard handles closed, the game
# still ends on a stop signal with 128 + N (nothing of it writes into the
# display's connection, which takes a freed descriptor); a window
# destroyed by another client (xdotool windowclose) ends it with 0, as the
# close box does.
#   usage: game_ends.sh PATH_TO_QUILLAR
set -u
. "$(dirname "$0")/../../tools/usage.sh" tests/desktop/game_ends.sh
case ${1:-} in
  --help) usage_help "PATH_TO_QUILLAR" ;;
  -*) usage_option "$1" ;;
esac
[ $# -eq 1 ] || usage_fail "takes PATH_TO_QUILLAR"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "SKIP: no xvfb-run or xdotool"; exit 77; }
game=$1
failed=0
# In sanitizer builds, the findings inside system libraries are suppressed
# as for every program under test (QUILLAR_*_SUPPRESSIONS, from CMake).
if [ -n "${QUILLAR_LSAN_SUPPRESSIONS:-}" ]; then
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$QUILLAR_LSAN_SUPPRESSIONS:print_suppressions=0"
fi
if [ -n "${QUILLAR_TSAN_SUPPRESSIONS:-}" ]; then
  export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS }suppressions=$QUILLAR_TSAN_SUPPRESSIONS"
fi
# NAME | WHAT ENDS IT | REDIRECTIONS | EXPECTED STATUS
while IFS='|' read -r name end redirect want; do
  [ -n "$name" ] || continue
  status=$(xvfb-run -a bash -c '
    game=$1 end=$2 redirect=$3
    eval "\"\$game\" $redirect &"
    pid=$!
    for i in $(seq 50); do w=$(xdotool search --pid $pid 2>/dev/null | head -1); [ -n "$w" ] && break; sleep 0.1; done
    sleep 0.5
    case $end in
      windowclose) xdotool windowclose "$w" ;;
      *) kill -"$end" $pid ;;
    esac
    for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && { kill -KILL $pid; echo hung; exit; }
    wait $pid; echo $?' _ "$game" "$end" "$redirect" 2>/dev/null | tail -1)
  if [ "$status" = "$want" ]; then echo "ok: $name"; else echo "FAIL: $name: $status, expected $want"; failed=1; fi
done <<'TABLE'
SIGTERM|TERM||143
SIGTERM with standard error closed|TERM|2>&-|143
SIGHUP with every standard handle closed|HUP|<&- >&- 2>&-|129
SIGINT|INT||130
window destroyed by another client|windowclose||0
window destroyed, standard error closed|windowclose|2>&-|0
TABLE
exit $failed
