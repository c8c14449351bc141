#!/usr/bin/env bash
# Makes the README's scene pictures (docs/scene-*.png) again: the recorder
# plays the scripted run docs/quillar-run.keys (seed 1) and each picture is
# the screen at one frame of it.
#   tools/scene_pictures.sh [--build DIR] [--out DIR]
# The recorder is built in DIR (default build/tools) when it is missing or
# out of date; the pictures go to --out (default docs). The command line is
# read before anything is built.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/usage.sh tools/scene_pictures.sh
build=build/tools
out=docs
given=" "
while [ $# -gt 0 ]; do
  case $1 in
    --build|--out)
      case $given in *" $1 "*) usage_fail "$1 given twice" ;; esac
      given="$given$1 "
      [ $# -ge 2 ] && [ -n "$2" ] || usage_fail "$1 needs a folder"
      if [ "$1" = --build ]; then build=$2; else out=$2; fi
      shift 2 ;;
    --help)
      cat <<'HELP'
usage: tools/scene_pictures.sh [--build DIR] [--out DIR]

Makes the README's scene pictures again: quillar-record plays the scripted
run docs/quillar-run.keys (seed 1, 5875 frames) and writes the screen at the
frames below as DIR/scene-NAME.png. The recorder is built in the build
folder first (default build/tools, configured as the README's "Recording a
run" does when it is not yet). A picture whose pixels are already in DIR
is left as it is. Needs the build packages of tools/deps.sh (and
ImageMagick to tell a picture unchanged).

  intro   frame 168    the figure revealed, waiting for Space
  title   frame 467    the menu, blue theme chosen
  play    frame 631    the descent, level 2
  ending  frame 4928   the ending picture after the seventh level
  house   frame 5663   the house picture after a collision

Options:
  --build DIR  the build folder of the recorder (default build/tools)
  --out DIR    where the pictures go (default docs)
  --help       show this help and exit
HELP
      exit 0 ;;
    *) usage_option "$1" ;;
  esac
done

scenes="intro:168 title:467 play:631 ending:4928 house:5663"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLAR_TESTS=OFF -DQUILLAR_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target quillar-record >/dev/null
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
list=$(for s in $scenes; do printf '%s,' "${s#*:}"; done)
"$build/tools/record/quillar-record" --frames 5875 --keys docs/quillar-run.keys \
  --shots "${list%,}" --out "$shots"
mkdir -p "$out"
# A picture whose pixels are those already there is left as it is (another
# encoder's bytes for the same pixels are no change), so that making the
# pictures again changes no file that shows nothing new; ImageMagick's
# compare tells, where it is installed.
for s in $scenes; do
  made=$shots/$(printf 'frame-%06u.png' "${s#*:}")
  kept=$out/scene-${s%:*}.png
  if [ -f "$kept" ] && command -v compare >/dev/null &&
     [ "$(compare -metric AE "$made" "$kept" null: 2>&1)" = 0 ]; then
    echo "$kept: frame ${s#*:}, the same pixels, kept"
  else
    cp "$made" "$kept"
    echo "$kept: frame ${s#*:}"
  fi
done
