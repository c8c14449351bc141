#!/usr/bin/env bash
# Builds Quillar for the Linux desktop and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
# shellcheck disable=SC2086
quillar_install $QUILLAR_PLAY_PKGS
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DQUILLAR_TESTS=OFF -DQUILLAR_BENCH=OFF
cmake --build build/play -j"$(nproc)" --target quillar
exec build/play/game/quillar "$@"
