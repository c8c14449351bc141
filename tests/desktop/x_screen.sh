#!/bin/sh
# Runs a desktop test program on the X screen its cases need, with the
# programs under test named in the environment: CTest's way into every
# discovered desktop case.
#   usage: x_screen.sh ENV_FILE PROGRAM [ARG...]
# ENV_FILE (written by CMake) sets QUILLAR_DEMO and the other programs.
# QUILLAR_X_SCREEN chooses the screen:
#   xvfb  (the default) a private Xvfb screen of 1920 x 1080 x 24, which
#         reports no rate (xvfb-run; QUILLAR_XVFB_RUN names it)
#   60hz  a private 60 Hz screen of the same size (xdummy_run.sh); status
#         77, a skipped case to CTest, where none can be had
#   none  no X server at all
# QUILLAR_HOST_HZ is that screen's rate (0 on Xvfb). Listing the cases
# (--gtest_list_tests) needs no screen.
set -u
case ${1:-} in
  --help) sed -n '2,/^set -u/p' "$0" | sed -e '/^set -u/d' -e 's/^# \{0,1\}//'; exit 0 ;;
  -*) echo "x_screen.sh: unknown option $1 (see x_screen.sh --help)" >&2; exit 2 ;;
esac
[ $# -ge 2 ] || { echo "x_screen.sh: ENV_FILE and PROGRAM are needed (see x_screen.sh --help)" >&2; exit 2; }
env_file=$1
shift
for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done
[ -f "$env_file" ] || { echo "x_screen.sh: no environment file $env_file" >&2; exit 2; }
. "$env_file"
here=$(cd "$(dirname "$0")" && pwd)
case ${QUILLAR_X_SCREEN:-xvfb} in
  xvfb)
    export QUILLAR_HOST_HZ=0
    exec "${QUILLAR_XVFB_RUN:-xvfb-run}" -a -s "-screen 0 1920x1080x24" "$@" ;;
  60hz)
    export QUILLAR_HOST_HZ=60
    exec sh "$here/xdummy_run.sh" "$@" ;;
  none)
    exec "$@" ;;
  *) echo "x_screen.sh: QUILLAR_X_SCREEN=$QUILLAR_X_SCREEN is none of xvfb, 60hz, none" >&2; exit 2 ;;
esac
