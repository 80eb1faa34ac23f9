#!/usr/bin/env bash
# Kills the game at every point where it syncs or renames a file during one change that spans
# several preference keys, and checks that the preference file then holds either the state
# before the change or the state after it, never a mix.
#
# Usage: kill_points.sh GAME_EXE SETUP_SCRIPT CHANGE_SCRIPT WORK_DIR
#   SETUP_SCRIPT prepares the store (first run); CHANGE_SCRIPT makes the change (second run)
#   and is run once untouched, then once per kill point, each time from the prepared store.
# The kills come from strace's fault injection: SIGKILL on entry to the Nth call of each of
# fsync, fdatasync, rename, renameat and renameat2, for N = 1, 2, ... until a run completes.
set -euo pipefail
exe=$1 setup=$2 change=$3 work=$4
# LeakSanitizer cannot run under a tracer; leaks are the other tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

rm -rf "$work"
mkdir -p "$work/before"
"$exe" --headless --script "$setup" --data-dir "$work/before" >"$work/setup.log" 2>&1 ||
  { echo "kill_points: the setup script failed:"; cat "$work/setup.log"; exit 1; }

# The entries of a preference file, sorted, without its comment line.
entries() { grep -v '^#' "$1" 2>/dev/null | sort || true; }

run_change() {  # DIR [strace injection]
  local dir=$1
  shift
  rm -rf "$dir"
  cp -r "$work/before" "$dir"
  if [ $# -eq 0 ]; then
    "$exe" --headless --script "$change" --data-dir "$dir" >"$dir.log" 2>&1
  else
    strace -f -q -o /dev/null "$@" "$exe" --headless --script "$change" --data-dir "$dir" \
      >"$dir.log" 2>&1
  fi
}

run_change "$work/after" ||
  { echo "kill_points: the change script failed:"; cat "$work/after.log"; exit 1; }
before=$(entries "$work/before/preferences.txt")
after=$(entries "$work/after/preferences.txt")
if [ "$before" = "$after" ]; then
  echo "kill_points: the change script changed nothing in the store"
  exit 1
fi

kills=0
for call in fsync fdatasync rename renameat renameat2; do
  for n in $(seq 1 50); do
    dir="$work/kill-$call-$n"
    status=0
    run_change "$dir" -e trace="$call" -e inject="$call:signal=SIGKILL:when=$n" 2>/dev/null ||
      status=$?
    if [ "$status" -eq 0 ]; then break; fi  # fewer than n such calls: the run completed
    # strace ends with the signal that killed the game: 128 + 9.
    if [ "$status" -ne 137 ]; then
      echo "kill_points: the run for call $n of $call failed (status $status) without being killed:"
      cat "$dir.log"
      exit 1
    fi
    kills=$((kills + 1))
    now=$(entries "$dir/preferences.txt")
    if [ "$now" != "$before" ] && [ "$now" != "$after" ]; then
      echo "kill_points: killed at call $n of $call, the store holds neither state."
      echo "before:"; echo "$before"
      echo "after:"; echo "$after"
      echo "found:"; echo "$now"
      exit 1
    fi
    echo "killed at call $n of $call: the store holds the state $([ "$now" = "$before" ] && echo before || echo after)"
  done
done
if [ "$kills" -eq 0 ]; then
  echo "kill_points: the change made no fsync or rename: nothing was tested"
  exit 1
fi
echo "kill_points: $kills kill point(s), each left the state before or after"
