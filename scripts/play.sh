#!/usr/bin/env bash
# Sets up, builds an optimised game and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFC_TESTS=OFF
cmake --build build/release -j "$jobs" --target fourcorners
exec build/release/fourcorners "$@"
