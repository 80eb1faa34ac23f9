#!/usr/bin/env bash
# Runs the benchmarks of two Release builds in one go, each figure of the "before" build next
# to the same figure of the "after" build, so a change is measured under the same load.
# Prints figures, asserts nothing. Build each with
#   cmake -S SRC -B DIR -G Ninja -DCMAKE_BUILD_TYPE=Release -DFC_TESTS=OFF &&
#   cmake --build DIR --target fourcorners frame_bench driving_bench scaling_bench
# Usage: bench/compare.sh BEFORE_DIR AFTER_DIR [FRAMES]
#   FRAMES: measured frames of each scaling case (default 300)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: bench/compare.sh BEFORE_DIR AFTER_DIR [FRAMES]" >&2
  exit 2
fi
before=$1 after=$2 frames=${3:-300}
for dir in "$before" "$after"; do
  for exe in fourcorners bench/frame_bench bench/driving_bench; do
    if [ ! -x "$dir/$exe" ]; then
      echo "compare: $dir/$exe is missing; build it first (see the top of this file)" >&2
      exit 2
    fi
  done
done
for dir in "$before" "$after"; do
  echo "=== $dir"
  if [ -x "$dir/bench/scaling_bench" ]; then
    "$dir/bench/scaling_bench" "$frames"
  else
    echo "(no scaling_bench in this build)"
  fi
  "$dir/bench/driving_bench" 3
done
# The windowed figures: every core, then two, each build in turn.
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  set -e
  for cores in "" 0,1; do
    for dir in "$@"; do
      pin=()
      [ -n "$cores" ] && pin=(--cores "$cores")
      "$0/bench/frame_bench" --game "$dir/fourcorners" --label "$dir ${cores:-all}" \
        "${pin[@]}" --prelude bench/driving_screen.fcs --
    done
  done
' "$after" "$before" "$after"
