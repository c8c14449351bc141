#!/usr/bin/env bash
# Builds Quillar and runs every test: the Release suite (unit, threaded,
# desktop on virtual X servers), the whole suite again under ASan+UBSan with
# the long soak, the threaded tests under TSan, every fuzz target for a
# bounded time, the Windows cross-build with its smoke test under Wine, the
# packages and their checks, and the browser build in headless Chromium.
#   tools/test.sh            everything
#   tools/test.sh --quick    the Release suite only
# The command line is read before anything is installed or built.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/usage.sh tools/test.sh
quick=0
while [ $# -gt 0 ]; do
  case $1 in
    --quick)
      [ $quick -eq 0 ] || usage_fail "--quick given twice"
      quick=1 ;;
    --help)
      cat <<'HELP'
usage: tools/test.sh [--quick]

Builds Quillar and runs every test: the Release suite (unit, threaded, and
desktop tests on virtual X servers), the whole suite again under ASan+UBSan
with the long soak, the threaded tests under TSan, every fuzz target for
QUILLAR_FUZZ_SECONDS (default 60) seconds, the Windows cross-build and its
smoke test under Wine, the packages and their checks, and the browser build
in headless Chromium: about 26 minutes on a 15-core machine. Installs the Debian
packages it needs first (QUILLAR_TEST_PKGS of tools/deps.sh, about 40 of
them on a fresh machine): itself as root, else with sudo, and without sudo
it prints the command root must run.

Options:
  --quick    the Release suite only
  --help     show this help and exit
HELP
      exit 0 ;;
    *) usage_option "$1" ;;
  esac
  shift
done

. tools/deps.sh
# The desktop suite needs the desktop host: a build folder configured for
# another (tools/web.sh once configured build/release headless) is
# configured again, saying so.
. tools/build_dir.sh
# shellcheck disable=SC2086
quillar_install $QUILLAR_TEST_PKGS

jobs=$(nproc)

# The stages passed so far, and the one running: the run ends with one line
# saying which passed (and which failed, if one did).
passed=()
current=
stage() {
  [ -z "$current" ] || passed+=("$current")
  current=$*
  printf '\n==== %s ====\n' "$*"
}
summary() {
  local status=$? list
  list=$(printf '%s; ' "${passed[@]}")
  list=${list%; }
  if [ "$status" -eq 0 ]; then
    [ -z "$current" ] || list=${list:+$list; }$current
    echo "tools/test.sh: passed: $list"
  else
    echo "tools/test.sh: FAILED: $current${list:+ (passed before it: $list)}"
  fi
}
trap summary EXIT

# A suite that finds no test fails instead of passing.
ctest() { command ctest --no-tests=error "$@"; }

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -DQUILLAR_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}


stage "Release build and tests"
quillar_host_check build/release sdl
build build/release -DCMAKE_BUILD_TYPE=Release -DQUILLAR_HOST=sdl
# The desktop tests drive real windows with real timing: they run on their
# own, after the rest, so a loaded machine does not starve them.
ctest --test-dir build/release --output-on-failure -j"$jobs" -LE 'soak|desktop'
ctest --test-dir build/release --output-on-failure -L desktop
[ $quick -eq 1 ] && exit 0

stage "ASan+UBSan build: the whole suite and the synchronised soak"
quillar_host_check build/asan sdl
build build/asan -DQUILLAR_HOST=sdl -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLAR_SANITIZE=address -DQUILLAR_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j"$jobs" -L 'unit|threaded'
ctest --test-dir build/asan --output-on-failure -L desktop-asan
ctest --test-dir build/asan --output-on-failure -R '^Soak\.RandomPlayDisplaySynchronised$'
unset ASAN_OPTIONS UBSAN_OPTIONS

stage "TSan build: the threaded tests"
quillar_host_check build/tsan sdl
build build/tsan -DQUILLAR_HOST=sdl -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLAR_SANITIZE=thread -DQUILLAR_BENCH=OFF
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
ctest --test-dir build/tsan --output-on-failure -j"$jobs" -L threaded
ctest --test-dir build/tsan --output-on-failure -L desktop-tsan
ctest --test-dir build/tsan --output-on-failure -R '^Soak\.RandomPlayThreaded$'
unset TSAN_OPTIONS

stage "Fuzzing: each libFuzzer target for ${QUILLAR_FUZZ_SECONDS:-60} s under ASan+UBSan"
bash fuzz/run.sh build/fuzz "${QUILLAR_FUZZ_SECONDS:-60}"

stage "Windows cross-build and smoke test under Wine"
start=$(date +%s)
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win -j"$jobs"
echo "cross-build: $(( $(date +%s) - start )) s, QUILLAR.exe $(stat -c %s build/win/QUILLAR.exe) bytes"
bash tests/win32/smoke.sh build/win
echo "smoke test: $(( $(date +%s) - start )) s since the cross-build began"

stage "Packages: the .deb and the Windows zip, checked"
tools/package.sh --windows-build build/win
bash tests/package/check.sh build/package/quillar_*_amd64.deb build/package/quillar-*-windows-x86_64.zip

stage "Browser build and its tests in headless Chromium"
bash tests/web/run.sh build/release
