#!/usr/bin/env bash
# The desktop game against the minimal SDL2 program, under one Xvfb:
#   - CPU share over a window of seconds (user + system time of the process
#     over wall time) on three paths: SDL's default renderer; its software
#     renderer as X11 gives it by default (SDL_RENDER_DRIVER=software, whose
#     window framebuffer still goes through GL, on llvmpipe here); and its
#     true software path (SDL_RENDER_DRIVER=software with
#     SDL_FRAMEBUFFER_ACCELERATION=0: the processor draws and the window
#     system is handed the pixels);
#   - exec to first present (the preloaded first_present library), on the
#     default renderer and on the true software path.
# Each figure is the median of ROUNDS runs, the two programs taking turns,
# and reported as a ratio game / minimal. With a BASELINE_BUILD (the same
# tree before a change, built in another folder), the game's CPU share on
# each path is also set against that build's game, the two taking turns:
# the game sits in its intro the whole time, so this is the cost of the
# idle intro.
#   bench/desktop/measure.sh BUILD_DIR [SECONDS] [ROUNDS] [BASELINE_BUILD]
# BUILD_DIR is a Release build with the SDL host (game/quillar) and the
# bench programs (bench/desktop/). Needs xvfb-run.
set -euo pipefail
. "$(dirname "$0")/../usage.sh" bench/desktop/measure.sh 'BUILD_DIR [SECONDS] [ROUNDS] [BASELINE_BUILD]' 4 "$@"
[ $# -lt 2 ] || bench_whole SECONDS "$2"
[ $# -lt 3 ] || bench_whole ROUNDS "$3"
build=${1:?build folder}
seconds=${2:-10}
rounds=${3:-3}
game=$build/game/quillar
minimal=$build/bench/desktop/minimal_present
preload=$build/bench/desktop/libfirst_present.so
for f in "$game" "$minimal" "$preload"; do [ -e "$f" ] || { echo "missing $f" >&2; exit 1; }; done
before=
if [ -n "${4:-}" ]; then
  before=$4/game/quillar
  [ -x "$before" ] || { echo "missing $before" >&2; exit 1; }
fi

if [ -z "${QUILLAR_MEASURE_INNER:-}" ]; then
  export QUILLAR_MEASURE_INNER=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ticks=$(getconf CLK_TCK)

now_ns() { date +%s%N; }

# cpu_share PROGRAM...: the CPU share (percent of one core) over $seconds,
# after two seconds to settle.
cpu_share() {
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 2
  local a b t0 t1
  a=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  t0=$(now_ns)
  sleep "$seconds"
  b=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  t1=$(now_ns)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
    'BEGIN { printf "%.1f\n", 100 * (b - a) / hz / ((t1 - t0) / 1e9) }'
}

# first_present PROGRAM...: milliseconds from exec to the first present.
first_present() {
  local file=$tmp/first
  rm -f "$file"
  local start
  start=$(now_ns)
  FIRST_PRESENT_FILE=$file LD_PRELOAD=$preload "$@" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 200); do [ -s "$file" ] && break; sleep 0.05; done
  kill "$pid"; wait "$pid" 2>/dev/null || true
  awk -v s="$start" -v e="$(cat "$file")" 'BEGIN { printf "%.1f\n", (e - s) / 1e6 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs MEASURE on the game and on OTHER (named NAME), alternating, and
# prints both medians and their ratio under LABEL.
compare_with() {
  local label=$1 measure=$2 unit=$3 other=$4 name=$5
  : > "$tmp/game" ; : > "$tmp/other"
  for _ in $(seq "$rounds"); do
    "$measure" "$game" >> "$tmp/game"
    "$measure" "$other" >> "$tmp/other"
  done
  local g m
  g=$(median < "$tmp/game"); m=$(median < "$tmp/other")
  awk -v l="$label" -v u="$unit" -v g="$g" -v m="$m" -v n="$name" \
    'BEGIN { printf "%s: game %.1f %s, %s %.1f %s, ratio %.2f\n", l, g, u, n, m, u, g / m }'
}
compare() { compare_with "$1" "$2" "$3" "$minimal" minimal; }

# path NAME: the renderer settings of one path.
path() {
  unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
  case $1 in
    software) export SDL_RENDER_DRIVER=software ;;
    true-software) export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ;;
  esac
}

# Sound as the game makes it, into SDL's dummy device.
export SDL_AUDIODRIVER=dummy
for renderer in default software true-software; do
  path "$renderer"
  compare "cpu ($renderer renderer)" cpu_share %
  [ -z "$before" ] || compare_with "cpu ($renderer renderer)" cpu_share % "$before" baseline
done
for renderer in default true-software; do
  path "$renderer"
  compare "exec to first present ($renderer renderer)" first_present ms
done
