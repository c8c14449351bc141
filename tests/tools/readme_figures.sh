#!/usr/bin/env bash
# The figures README.md quotes that a test can make afresh, made by the
# command it names and compared: the whole run's music schedule (frames,
# seconds and bytes of `quillar-music --schedule`), which is exact.
#   usage: tests/tools/readme_figures.sh SOURCE_DIR BUILD_DIR
set -u
. "$(dirname "$0")/../../tools/usage.sh" tests/tools/readme_figures.sh
case ${1:-} in
  --help) usage_help "SOURCE_DIR BUILD_DIR" ;;
  -*) usage_option "$1" ;;
esac
[ $# -eq 2 ] || usage_fail "takes SOURCE_DIR and BUILD_DIR"
readme=$1/README.md
music=$2/tools/music/quillar-music
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
last=$("$music" --schedule "$scratch/run.wav" | tail -1) || { echo "FAIL: quillar-music --schedule"; exit 1; }
seconds=$(awk '{ print $1 }' <<<"$last")
frames=$(awk '{ print $4 }' <<<"$last")
bytes=$(stat -c %s "$scratch/run.wav")
quoted=$(tr '\n' ' ' < "$readme" | tr -s ' ')
want="writes the whole run's music: $frames frames, $seconds s, $bytes bytes"
if [[ $quoted == *"$want"* ]]; then
  echo "ok: $want"
else
  echo "FAIL: README.md does not say '$want'"
  failed=1
fi
exit $failed
