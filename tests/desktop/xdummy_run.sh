#!/bin/sh
# Runs a command on a private X server with a 60 Hz screen (Xorg's dummy
# video driver, configured by xdummy.conf beside this script), as xvfb-run
# does on Xvfb: a free display number, an authority file with a fresh
# cookie, the server stopped afterwards. The command's exit status is ours;
# 77 (a skipped test, to CTest) when the server cannot be started here.
#   usage: xdummy_run.sh COMMAND [ARG...]
#   needs: xserver-xorg-core, xserver-xorg-video-dummy, xauth
set -u
case ${1:-} in
  --help) sed -n '2,/^set -u/p' "$0" | sed -e '/^set -u/d' -e 's/^# \{0,1\}//'; exit 0 ;;
  '') echo "xdummy_run.sh: COMMAND is missing (see xdummy_run.sh --help)" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/quillar-xdummy.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT

n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
export XAUTHORITY="$dir/authority"
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add ":$n" . "$(mcookie)" || exit 1
command -v Xorg >/dev/null || { echo "xdummy_run: no Xorg; skipped" >&2; exit 77; }

Xorg ":$n" -auth "$XAUTHORITY" -noreset -nolisten tcp -novtswitch -sharevts -config "$here/xdummy.conf" \
    -configdir "$dir/none" -logfile "$dir/Xorg.log" >"$dir/server.out" 2>&1 &
server=$!
tries=0
until DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "xdummy_run: the X server on :$n did not start; skipped" >&2
        cat "$dir/server.out" "$dir/Xorg.log" >&2 2>/dev/null
        kill "$server" 2>/dev/null
        exit 77
    fi
    sleep 0.1
done

DISPLAY=":$n" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
