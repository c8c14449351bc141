#!/usr/bin/env bash
# Builds Quillar for the Linux desktop and starts the game.
#   tools/play.sh [--version]    --version goes to the game
# The command line is read here, before anything is installed or built.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --help ]; then
  cat <<'HELP'
usage: tools/play.sh [--version]

Builds the Linux desktop game into build/play and starts it (with --version
it says which release it built instead). Installs the Debian
packages the build needs first (QUILLAR_PLAY_PKGS of tools/deps.sh), with
sudo when not run as root.

Keys: the arrow keys and Space; F11 or Alt+Enter for fullscreen and back;
close the window to quit.
HELP
  exit 0
fi
. tools/usage.sh tools/play.sh
if [ $# -gt 1 ] || { [ $# -eq 1 ] && [ "$1" != --version ]; }; then
  bad=$1
  [ "$1" = --version ] && bad=$2
  usage_option "$bad"
fi
. tools/deps.sh
# shellcheck disable=SC2086
quillar_install $QUILLAR_PLAY_PKGS
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DQUILLAR_TESTS=OFF -DQUILLAR_BENCH=OFF
cmake --build build/play -j"$(nproc)" --target quillar
exec build/play/game/quillar "$@"
