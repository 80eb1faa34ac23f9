#!/usr/bin/env bash
# Frame benchmark of a windowed scene at 1280x720 under Xvfb (Mesa's software renderer):
# time to the first presented frame, frame time (mean, 99th percentile), CPU time per frame
# and peak memory, with every core and then pinned to two. Prints figures, asserts nothing.
# Usage: bench/run.sh [frame_bench options] [-- game arguments]
#   default: the driving screen ("levlscene") on level 5, its car rolling up the road
#   (bench/driving_screen.fcs); the renderer's parking-lot fixture with its camera sweeping
#   over it is: bench/run.sh --prelude bench/parking_lot.fcs -- --scene-file tests/fixtures/parking_lot.json
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DFC_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs" --target fourcorners frame_bench >/dev/null
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  args=(--prelude bench/driving_screen.fcs --)
fi
tests/support/with_xvfb.sh bash -c '
  set -e
  build/release/bench/frame_bench --game build/release/fourcorners --label "all cores" "$@"
  build/release/bench/frame_bench --game build/release/fourcorners --label "2 cores" --cores 0,1 "$@"
' bench "${args[@]}"
