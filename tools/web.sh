#!/usr/bin/env bash
# Builds the browser bundle (index.html, quillar.js, quillar.wasm, the
# manifest, its icons and the service worker) into
# build/web/dist and serves it on http://127.0.0.1:8060/ until interrupted.
#   tools/web.sh                 build and serve
#   tools/web.sh --build-only    build, then stop
#   tools/web.sh --port N        serve on port N instead
# The bundle needs no threads and no extra HTTP headers: the dist folder
# plays from any static file host.
# The command line is read before anything is installed or built.
set -euo pipefail
cd "$(dirname "$0")/.."

. tools/usage.sh tools/web.sh
build_dir=${QUILLAR_WEB_BUILD:-build/web}
port=8060
serve=1
given=" "
while [ $# -gt 0 ]; do
  case $1 in
    --build-only|--port)
      case $given in *" $1 "*) usage_fail "$1 given twice" ;; esac
      given="$given$1 " ;;
  esac
  case $1 in
    --build-only) serve=0 ;;
    --port)
      [ $# -ge 2 ] || usage_fail "--port needs a value"
      [[ $2 =~ ^[0-9]{1,5}$ ]] && [ "$((10#$2))" -le 65535 ] ||
        usage_fail "--port takes a whole number from 0 to 65535, not $(printf '%q' "$2")"
      port=$((10#$2))
      shift ;;
    --help)
      cat <<'HELP'
usage: tools/web.sh [--build-only] [--port N]

Builds the browser bundle (index.html, quillar.js, quillar.wasm) into
build/web/dist (QUILLAR_WEB_BUILD names another build folder) and serves it
on http://127.0.0.1:PORT/ until interrupted. Installs the Debian packages it
needs first (the build packages of tools/deps.sh, emscripten, node-acorn and
nodejs), with sudo when not run as root.

Options:
  --build-only  build, then stop
  --port N      serve on port N, a whole number from 0 to 65535 (default 8060;
                0 takes a free one)
  --help        show this help and exit
HELP
      exit 0 ;;
    *) usage_option "$1" ;;
  esac
  shift
done

. tools/deps.sh
# The browser build's packages (emscripten's optimiser runs on node-acorn).
QUILLAR_WEB_PKGS="$QUILLAR_BUILD_PKGS emscripten node-acorn nodejs"
# shellcheck disable=SC2086
quillar_install $QUILLAR_WEB_PKGS
# The page's clip modules come from the npm registry (npm ci at build):
# Debian's npm unless some other npm is already installed.
command -v npm >/dev/null || quillar_install npm

# Debian's node-acorn lives in /usr/share/nodejs, which a node from
# elsewhere does not search by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# The page's icons are drawn by the native icon program, built first in a
# native build folder of the web scripts' own (QUILLAR_NATIVE_BUILD, default
# build/web-tools), never another tool's.
native_dir=${QUILLAR_NATIVE_BUILD:-build/web-tools}
[ -f "$native_dir/CMakeCache.txt" ] ||
  cmake -S . -B "$native_dir" -DCMAKE_BUILD_TYPE=Release -DQUILLAR_HOST=headless >/dev/null
cmake --build "$native_dir" -j4 --target icon >/dev/null
icon_tool=$(cd "$native_dir" && pwd)/tools/icon/icon
if [ ! -f "$build_dir/CMakeCache.txt" ] ||
   ! grep -qxF "QUILLAR_ICON_TOOL:FILEPATH=$icon_tool" "$build_dir/CMakeCache.txt"; then
  emcmake cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQUILLAR_WERROR=ON \
    -DQUILLAR_ICON_TOOL="$icon_tool" >/dev/null
fi
cmake --build "$build_dir" -j4 --target quillar_page
dist=$build_dir/dist
wasm=$(stat -c %s "$dist/quillar.wasm")
js=$(stat -c %s "$dist/quillar.js")
echo "web bundle in $dist: quillar.wasm $wasm bytes, quillar.js $js bytes"
[ $serve -eq 1 ] || exit 0
echo "Quillar on http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec node tools/web/serve.js "$dist" --port "$port"
