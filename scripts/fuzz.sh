#!/usr/bin/env bash
# Fuzzes the game's file and script readers with libFuzzer (Debian's clang).
# Usage: scripts/fuzz.sh [TARGET|all] [SECONDS]
#   TARGET: preferences, window, materials, scene, prefab, script, settings, recording,
#           sharecode, levelfile, theme (default: all)
#   SECONDS: how long each target runs (default 60)
# The corpus of each target starts from the game's own data (see fuzz/CMakeLists.txt) and grows
# in build/fuzz/corpus/TARGET across runs. A crash stops the run with status 1 and leaves its
# input in build/fuzz/crashes/TARGET/; fix the fault, then copy the input into
# fuzz/regressions/TARGET/ so the test build replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
seconds=${2:-60}
all=(preferences window materials scene prefab script settings recording sharecode levelfile theme)
if [ "$target" = all ]; then
  targets=("${all[@]}")
else
  case " ${all[*]} " in
    *" $target "*) targets=("$target") ;;
    *) echo "fuzz: unknown target '$target' (targets: ${all[*]}, all)" >&2; exit 2 ;;
  esac
fi
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number, got '$seconds'" >&2; exit 2 ;;
esac

scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DFC_FUZZ=ON -DFC_TESTS=OFF -DFC_BENCH=OFF >/dev/null
cmake --build "$build/cmake" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Seeds, as the test build's replay tests list them.
seeds_of() {
  case "$1" in
    preferences) echo fuzz/seeds/preferences ;;
    window) echo fuzz/seeds/window ;;
    materials) echo data/materials.json ;;
    scene) echo data/scenes tests/fixtures/*.json ;;
    prefab) echo data/prefabs ;;
    script) echo tests/scripts ;;
    settings) echo fuzz/seeds/settings ;;
    recording) echo fuzz/seeds/recording ;;
    sharecode) echo fuzz/seeds/sharecode ;;
    levelfile) echo fuzz/seeds/levelfile ;;
    theme) echo data/themes ;;
  esac
}

# The targets write their inputs to files; in memory (tmpfs) the preference store's fsyncs cost
# nothing, so a run tries many more inputs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  crashes=$build/crashes/$t
  mkdir -p "$corpus" "$crashes"
  for s in $(seeds_of "$t") fuzz/regressions/$t; do
    [ -d "$s" ] && find "$s" -maxdepth 1 -type f -exec cp {} "$corpus/" \;
    [ -f "$s" ] && cp "$s" "$corpus/"
  done
  echo "fuzz: $t for ${seconds} s"
  if ! "$build/cmake/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" \
      >"$build/$t.log" 2>&1; then
    echo "fuzz: $t found a fault; the input is in $crashes/ and the report in $build/$t.log:"
    grep -E "ERROR|SUMMARY|invariant|Test unit written" "$build/$t.log" | head -20
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$build/$t.log" |
      sed "s/^/fuzz: $t: /"
  fi
done
exit $status
