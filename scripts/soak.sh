#!/usr/bin/env bash
# A long soak run: random play through every screen under AddressSanitizer and
# UndefinedBehaviorSanitizer (the test build of scripts/test.sh).
# Usage: scripts/soak.sh MINUTES [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:?usage: scripts/soak.sh MINUTES [SEED]}
case "$minutes" in
  '' | *[!0-9]*) echo "soak: MINUTES must be a whole number, got '$minutes'" >&2; exit 2 ;;
esac
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DFC_SANITIZE=ON -DFC_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs" --target soak
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec build/test/tests/soak --seconds $((minutes * 60)) ${2:+--seed "$2"}
