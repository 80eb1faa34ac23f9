#!/usr/bin/env bash
# Sets up, builds the browser build (WebAssembly, WebGL 2) and serves it:
#   scripts/web.sh [--bind ADDRESS] [--port PORT] [--build-only]
# serves build/web/site at http://127.0.0.1:8000/ unless told otherwise; `--bind 0.0.0.0` lets
# a phone on the same network open it. --build-only builds and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
bind=127.0.0.1
port=8000
serve=1
while [ $# -gt 0 ]; do
  case $1 in
    --bind) [ $# -ge 2 ] || { echo "web: --bind needs an address" >&2; exit 2; }; bind=$2; shift 2 ;;
    --port) [ $# -ge 2 ] || { echo "web: --port needs a number" >&2; exit 2; }; port=$2; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done
case $port in ''|*[!0-9]*) echo "web: --port needs a number, got '$port'" >&2; exit 2 ;; esac

scripts/setup.sh --web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
# The WebAssembly libraries: build/web-deps, or $FOURCORNERS_WEB_DEPS (CI keeps them there
# between clean clones; each is rebuilt only for a new source version).
deps=$(realpath -m "${FOURCORNERS_WEB_DEPS:-build/web-deps}")
scripts/web_deps.sh "$deps"
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DFC_WEB_DEPS="$deps/prefix" \
  >/dev/null
cmake --build build/web -j "$jobs"
[ "$serve" = 1 ] || { echo "web: built build/web/site"; exit 0; }

shown=$bind
if [ "$bind" = 0.0.0.0 ]; then
  shown=$(hostname -I 2>/dev/null | awk '{print $1}')
  shown=${shown:-$bind}
fi
echo "Four Corners: http://$shown:$port/"
exec python3 -m http.server --bind "$bind" --directory build/web/site "$port"
