#!/usr/bin/env bash
# quillar-record's costs, each as a ratio against a baseline of the same run:
#   - start-up: exec to exit of `quillar-record --frames 1` against
#     linked_baseline (the same libraries, nothing run), each started
#     directly, and peak RSS;
#   - per frame, over FRAMES frames of docs/quillar-run.keys without any
#     file, with --shots all, and with --shots all --window: the time of
#     that run less the time of a one-frame run of the same kind, over
#     FRAMES - 1, and the run's peak RSS; a run with files is also set
#     against the run without them;
#   - the floor of a run without files: frame_floor, the same frames of
#     the same keys with their logic, drawing and sound and nothing
#     presented, timed the same way, its rounds taking turns with the
#     recorder's (and its last screen checked to be the recorder's, so
#     that both ran the same frames).
# With a BASELINE_BUILD (the same
#     tree before a change, built in another folder) each figure is set
#     against that build's, the two taking turns.
# Each figure is the median of ROUNDS runs.
#   bench/headless/measure.sh BUILD_DIR [BASELINE_BUILD] [ROUNDS] [FRAMES]
# Needs GNU time (/usr/bin/time) for the peak RSS.
set -euo pipefail
. "$(dirname "$0")/../usage.sh" bench/headless/measure.sh 'BUILD_DIR [BASELINE_BUILD] [ROUNDS] [FRAMES]' 4 "$@"
cd "$(dirname "$0")/../.."
[ $# -lt 3 ] || bench_whole ROUNDS "$3"
[ $# -lt 4 ] || bench_whole FRAMES "$4"
build=${1:?build folder}
baseline_build=${2:-}
rounds=${3:-5}
frames=${4:-6000}
keys=docs/quillar-run.keys
record=$build/tools/record/quillar-record
linked=$build/bench/headless/linked_baseline
floor=$build/bench/headless/frame_floor
for f in "$record" "$linked" "$floor"; do [ -x "$f" ] || { echo "missing $f" >&2; exit 1; }; done
before=
if [ -n "$baseline_build" ]; then
  before=$baseline_build/tools/record/quillar-record
  [ -x "$before" ] || { echo "missing $before" >&2; exit 1; }
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run PROGRAM ARGS...: "seconds peak-KiB processor-seconds" of one run (the
# processor time of all its threads, user and system), its files into a
# fresh folder.
run() {
  rm -rf "$tmp/out"; mkdir "$tmp/out"
  local t0=$EPOCHREALTIME
  /usr/bin/time -f '%M %U %S' -o "$tmp/rss" "$@" >/dev/null 2>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
  local t1=$EPOCHREALTIME
  echo "$t0 $t1 $(cat "$tmp/rss")" | awk '{ printf "%.6f %d %.3f\n", $2 - $1, $3, $4 + $5 }'
}

# bare PROGRAM ARGS...: the seconds of one run started directly, so that
# GNU time's own start-up is not in the figure (start-up is timed so).
bare() {
  rm -rf "$tmp/out"; mkdir "$tmp/out"
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
  local t1=$EPOCHREALTIME
  echo "$t0 $t1" | awk '{ printf "%.6f\n", $2 - $1 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The floor runs the recorder's frames: the screen after the last one is
# the recorder's screen shot of it, byte for byte.
mkdir "$tmp/floor-shot" "$tmp/record-shot"
"$floor" --frames "$frames" --keys "$keys" --shots "$frames" --out "$tmp/floor-shot"
"$record" --frames "$frames" --keys "$keys" --shots "$frames" --out "$tmp/record-shot"
shot=$(printf 'frame-%06d.png' "$frames")
cmp -s "$tmp/floor-shot/$shot" "$tmp/record-shot/$shot" ||
  { echo "frame_floor's frame $frames is not the recorder's" >&2; exit 1; }

# Start-up: timed directly, the peak RSS from a run of its own.
: > "$tmp/start.game"; : > "$tmp/start.linked"; : > "$tmp/start.rss"
for _ in $(seq $((rounds * 4))); do
  bare "$record" --frames 1 --out "$tmp/out" >> "$tmp/start.game"
  bare "$linked" >> "$tmp/start.linked"
done
for _ in $(seq "$rounds"); do
  read -r _ k _ < <(run "$record" --frames 1 --out "$tmp/out")
  echo "$k" >> "$tmp/start.rss"
done
g=$(median < "$tmp/start.game"); l=$(median < "$tmp/start.linked"); k=$(median < "$tmp/start.rss")
awk -v g="$g" -v l="$l" -v k="$k" 'BEGIN {
  printf "start-up to exit, --frames 1: %.2f ms, linked baseline %.2f ms, ratio %.2f; peak RSS %.1f MiB\n",
         g * 1000, l * 1000, g / l, k / 1024 }'

# per_frame PROGRAM NAME ARGS...: appends "microseconds-a-frame peak-MiB
# processor-microseconds-a-frame" of one round to $tmp/NAME.
per_frame() {
  local program=$1 name=$2; shift 2
  local long short k long_cpu short_cpu
  read -r long k long_cpu < <(run "$program" --frames "$frames" --keys "$keys" --out "$tmp/out" "$@")
  read -r short _ short_cpu < <(run "$program" --frames 1 --keys "$keys" --out "$tmp/out" "$@")
  awk -v a="$long" -v b="$short" -v n="$frames" -v k="$k" -v ac="$long_cpu" -v bc="$short_cpu" \
    'BEGIN { printf "%.2f %.1f %.2f\n", (a - b) * 1e6 / (n - 1), k / 1024, (ac - bc) * 1e6 / (n - 1) }' >> "$tmp/$name"
}

for mode in "without files" "--shots all" "--shots all --window"; do
  case $mode in
    "without files") args=() ;;
    "--shots all") args=(--shots all) ;;
    *) args=(--shots all --window) ;;
  esac
  : > "$tmp/after"; : > "$tmp/before"; : > "$tmp/floor"
  for _ in $(seq "$rounds"); do
    per_frame "$record" after "${args[@]}"
    [ -z "$before" ] || per_frame "$before" before "${args[@]}"
    [ "$mode" != "without files" ] || per_frame "$floor" floor
  done
  a=$(cut -d' ' -f1 "$tmp/after" | median); ak=$(cut -d' ' -f2 "$tmp/after" | median)
  ac=$(cut -d' ' -f3 "$tmp/after" | median)
  # A run with files against the run without them, of the same build.
  if [ "$mode" = "without files" ]; then
    plain=$a; plain_cpu=$ac
    f=$(cut -d' ' -f1 "$tmp/floor" | median)
    awk -v a="$a" -v f="$f" 'BEGIN {
      printf "without files against its floor (the same frames, nothing presented, %.1f us a frame): ratio %.2f\n", f, a / f }'
  fi
  # Shots are encoded and written on threads of their own: the time a
  # frame takes, and the processor time of all threads beside it.
  awk -v m="$mode" -v a="$a" -v p="$plain" -v ac="$ac" -v pc="$plain_cpu" 'BEGIN {
    if (m != "without files")
      printf "%s against without files: ratio %.2f (processor time, every thread: %.1f us a frame against %.1f, ratio %.2f)\n",
             m, a / p, ac, pc, ac / pc }'
  if [ -z "$before" ]; then
    printf '%s frames %s: %.1f us a frame, peak RSS %.1f MiB\n' "$frames" "$mode" "$a" "$ak"
  else
    b=$(cut -d' ' -f1 "$tmp/before" | median); bk=$(cut -d' ' -f2 "$tmp/before" | median)
    awk -v m="$mode" -v n="$frames" -v a="$a" -v b="$b" -v ak="$ak" -v bk="$bk" 'BEGIN {
      printf "%s frames %s: %.1f us a frame, baseline build %.1f us, ratio %.2f; peak RSS %.1f MiB, baseline %.1f MiB\n",
             n, m, a, b, a / b, ak, bk }'
  fi
done
