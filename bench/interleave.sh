#!/usr/bin/env bash
# The frame benchmark of two Release builds in turn, round after round under one X server, so a
# change to the renderer is measured before and after under the same load (a shared machine's
# load drifts over minutes; alternating runs spread the drift over both). Each round runs
# BEFORE then AFTER, the next AFTER then BEFORE. Prints frame_bench's figures per run; asserts
# nothing. Build each with
#   cmake -S SRC -B DIR -G Ninja -DCMAKE_BUILD_TYPE=Release -DFC_TESTS=OFF &&
#   cmake --build DIR --target fourcorners frame_bench
# Usage: bench/interleave.sh BEFORE_DIR AFTER_DIR [ROUNDS] [CORES] [-- GAME ARGUMENTS]
#   ROUNDS: rounds of one run each (default 4); CORES: a CPU list to pin to, as frame_bench's
#   --cores (default: none). The quality tier comes from $FOURCORNERS_RENDER_QUALITY (default
#   light); the scene is the driving screen (bench/driving_screen.fcs) unless game arguments
#   name another with its prelude, as bench/run.sh takes them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: bench/interleave.sh BEFORE_DIR AFTER_DIR [ROUNDS] [CORES] [-- GAME ARGUMENTS]" >&2
  exit 2
fi
before=$1 after=$2
shift 2
rounds=4 cores=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then rounds=$1; shift; fi
if [ $# -gt 0 ] && [ "$1" != "--" ]; then cores=$1; shift; fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
for dir in "$before" "$after"; do
  for exe in fourcorners bench/frame_bench; do
    if [ ! -x "$dir/$exe" ]; then
      echo "interleave: $dir/$exe is missing; build it first (see the top of this file)" >&2
      exit 2
    fi
  done
done
export FOURCORNERS_RENDER_QUALITY=${FOURCORNERS_RENDER_QUALITY:-light}
tests/support/with_xvfb.sh bash -c '
  set -e
  before=$1 after=$2 rounds=$3 cores=$4
  shift 4
  args=("$@")
  [ ${#args[@]} -eq 0 ] && args=(--prelude bench/driving_screen.fcs --)
  pin=()
  [ -n "$cores" ] && pin=(--cores "$cores")
  for ((r = 1; r <= rounds; r++)); do
    order=("$before" "$after")
    ((r % 2 == 0)) && order=("$after" "$before")
    for dir in "${order[@]}"; do
      label=after
      [ "$dir" = "$before" ] && label=before
      "$dir/bench/frame_bench" --game "$dir/fourcorners" --runs 1 --label "$label round $r" \
        "${pin[@]}" "${args[@]}"
    done
  done
' bench "$before" "$after" "$rounds" "$cores" "$@"
