#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors) and
# runs every test, the data check among them; then builds the browser build (scripts/web.sh
# --build-only, its WebAssembly libraries cached in build/web-deps) and runs its tests in
# headless Chromium (tests/web) with the rest. Usage: scripts/test.sh [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --web
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
# -O1 with line tables only: what the sanitizers need for readable reports, and well under half
# the compile time of an optimised build with full debug information.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DFC_SANITIZE=ON -DFC_WERROR=ON -DFC_WEB_SITE="$PWD/build/web/site"
cmake --build build/test -j "$jobs"
scripts/web.sh --build-only
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
