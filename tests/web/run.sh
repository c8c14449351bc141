#!/usr/bin/env bash
# The browser tests: builds the web bundle (tools/web.sh) when it is not up
# to date, installs the locked client library (npm ci) and runs the node
# tests (tests/web/*.test.js) against headless Chromium, one file at a time.
#   tests/web/run.sh [NATIVE_BUILD_DIR]
# NATIVE_BUILD_DIR provides quillar-synth and quillar-record, the native
# sound and window images the web build's are compared with (brought up to
# date there first): a build folder of this tree, or by default
# build/web-tools, the web scripts' own (configured headless when new). QUILLAR_WEB_BUILD names
# the web build folder (default build/web).
# The command line is read before anything is installed or built.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/usage.sh tests/web/run.sh
case ${1:-} in
  --help)
    sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e '/^# The command line/d' -e 's/^# \{0,1\}//' |
      sed '1s/^/usage: tests\/web\/run.sh [NATIVE_BUILD_DIR]\n\n/'
    exit 0 ;;
  -*) usage_option "$1" ;;
esac
usage_most 1 "$@"
native=${1:-build/web-tools}
[ $# -eq 0 ] || [ -f "$native/CMakeCache.txt" ] ||
  usage_fail "$(printf '%q' "$native") is no build folder of this tree (no CMakeCache.txt); leave it out to build in build/web-tools"
. tools/deps.sh
# The browser, and ImageMagick to read the recorder's PNG shots.
quillar_install chromium imagemagick
# QUILLAR_BROWSER=firefox runs the cases in Debian's firefox-esr instead.
[ "${QUILLAR_BROWSER:-}" != firefox ] || quillar_install firefox-esr
# node and npm come with Debian's nodejs and npm unless some other node is
# already installed.
command -v npm >/dev/null || quillar_install nodejs npm

synth=$native/tools/synth/quillar-synth
record=$native/tools/record/quillar-record
[ -f "$native/CMakeCache.txt" ] ||
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DQUILLAR_HOST=headless >/dev/null
cmake --build "$native" -j2 --target quillar-synth quillar-record >/dev/null
web=${QUILLAR_WEB_BUILD:-build/web}
QUILLAR_WEB_BUILD=$web QUILLAR_NATIVE_BUILD=$native tools/web.sh --build-only
# The tests' render bundle and host probe, which the game's bundle does not
# carry (their link runs emscripten's optimiser, which needs Debian's
# node-acorn on the path, as tools/web.sh gives it).
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} \
  cmake --build "$web" -j2 --target quillar_web_render quillar_web_probe

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
start=$(date +%s)
QUILLAR_SYNTH=$PWD/$synth QUILLAR_RECORD=$PWD/$record QUILLAR_WEB_DIST=$PWD/$web/dist \
  QUILLAR_WEB_RENDER=$PWD/$web/tests/web/bundle QUILLAR_WEB_PROBE=$PWD/$web/tests/web/probe \
  node --test --test-concurrency=1 tests/web/
echo "browser tests: $(( $(date +%s) - start )) s"
