#!/usr/bin/env bash
# The browser build's benchmark (bench/web_bench.py) in headless Chromium: download sizes, time
# to the first frame, the driving screen's frame times; with every core and then pinned to
# two. Prints figures, asserts nothing. Usage: bench/web.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh --build-only >/dev/null
echo "== all cores"
/usr/bin/python3 bench/web_bench.py build/web/site "$@"
echo "== 2 cores"
taskset -c 0,1 /usr/bin/python3 bench/web_bench.py build/web/site "$@"
