#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang-14, ASan and UBSan, and
# runs each for a bounded time from its seed corpus.
#   fuzz/run.sh [BUILD_DIR] [SECONDS]
# BUILD_DIR defaults to build/fuzz; SECONDS per target to
# $QUILLAR_FUZZ_SECONDS, else 60. Needs clang-14 and libclang-rt-14-dev.
# A crash, a sanitizer report, a leak, a timeout or running out of memory
# fails the run; the reproducer is left in BUILD_DIR/fuzz/artifacts and
# printed (base64) in the log, with the command that replays it.
set -uo pipefail
cd "$(dirname "$0")/.."
. tools/usage.sh fuzz/run.sh
case ${1:-} in
  --help)
    echo "usage: fuzz/run.sh [BUILD_DIR] [SECONDS]"
    echo
    sed -n '2,/^set -uo/p' "$0" | sed -e '/^set -uo/d' -e 's/^# \{0,1\}//'
    exit 0 ;;
  -*) usage_option "$1" ;;
esac
usage_most 2 "$@"
# A lone number is the time given without the folder it is for.
[ $# -eq 1 ] && [[ $1 =~ ^[0-9]+$ ]] &&
  usage_fail "BUILD_DIR comes first: $1 is a number (fuzz/run.sh build/fuzz $1 for $1 s)"
if [ $# -ge 2 ] && ! [[ $2 =~ ^[0-9]+$ && $2 -ge 1 ]]; then
  usage_fail "SECONDS takes a whole number from 1 on, not $(printf '%q' "$2")"
fi
dir=${1:-build/fuzz}
seconds=${2:-${QUILLAR_FUZZ_SECONDS:-60}}
jobs=${QUILLAR_FUZZ_JOBS:-2}
targets="image_load notes notec bmpc embed keys options"

cmake -S . -B "$dir" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLAR_SANITIZE=address \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQUILLAR_FUZZ=ON -DQUILLAR_TESTS=OFF -DQUILLAR_BENCH=OFF -DQUILLAR_HOST=headless \
  -DQUILLAR_WERROR=OFF >/dev/null || exit 1
cmake --build "$dir" -j"$jobs" --target quillar_fuzzers || exit 1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
artifacts="$dir/fuzz/artifacts"
mkdir -p "$artifacts"
failed=""
for t in $targets; do
  printf '\n==== fuzz_%s, %s s ====\n' "$t" "$seconds"
  # The corpus grows in the build folder; the checked-in seeds stay as they are.
  work="$dir/fuzz/corpus/$t"
  mkdir -p "$work"
  rm -f "$artifacts/$t-"*
  # The text readers take inputs long enough for the long tokens and lines
  # whose messages and outputs must stay bounded; the decoders' inputs are
  # short by nature.
  case $t in
    notec|bmpc|keys|options) max_len=65536 ;;
    # Files large enough that a table held whole would pass its heap bound.
    embed) max_len=262144 ;;
    *) max_len=4096 ;;
  esac
  "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
    "$work" "fuzz/corpus/$t" </dev/null 2>&1 |
    sed -e '/^#[0-9]*[[:space:]]*\(NEW\|REDUCE\|pulse\)/d' \
        -e '/^###### Recommended dictionary/,/^###### End of recommended dictionary/d'
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    failed="$failed $t"
    for f in "$artifacts/$t-"*; do
      [ -e "$f" ] || continue
      echo "reproducer $f (replay: $dir/fuzz/fuzz_$t $f), base64:"
      base64 "$f"
    done
  fi
done
if [ -n "$failed" ]; then
  echo "fuzzing failed:$failed"
  exit 1
fi
echo "fuzzing: every target ran $seconds s without a fault"
