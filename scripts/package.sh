#!/usr/bin/env bash
# Builds the game's .deb with CPack: an optimised build in build/release, installed under /usr,
# its library dependencies worked out by dpkg-shlibdeps. Prints the package's path last.
#
# usage: scripts/package.sh [--build-dir DIR] [--out DIR] [--fast] [--test] [--debian-root]
#   --build-dir DIR  package that build tree as it is configured (default: build/release,
#                    configured and built here as Release)
#   --out DIR        where the .deb goes (default: build/package)
#   --fast           gzip instead of xz, for a package that is only tested and thrown away
#   --test           then install it into an empty root with the source tree out of reach and
#                    start the installed game (tests/package/install_test.sh)
#   --debian-root    then install it with apt into a fresh Debian root made by debootstrap and
#                    start it there (tests/package/debian_root_test.sh; slow: downloads Debian)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
build=""
out="$source_dir/build/package"
fast=0
test=0
debian_root=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$(cd "${2:?--build-dir needs a folder}" && pwd); shift 2 ;;
    --out) out=${2:?--out needs a folder}; shift 2 ;;
    --fast) fast=1; shift ;;
    --test) test=1; shift ;;
    --debian-root) debian_root=1; shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "package.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done

if [ -z "$build" ]; then
  scripts/setup.sh
  build="$source_dir/build/release"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFC_TESTS=OFF -DFC_BENCH=OFF
  cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
fi
[ -f "$build/CPackConfig.cmake" ] || { echo "package.sh: $build is not a configured build tree" >&2; exit 2; }

mkdir -p "$out"
out=$(cd "$out" && pwd)
args=(-G DEB --config "$build/CPackConfig.cmake" -B "$out")
[ "$fast" = 1 ] && args+=(-D CPACK_DEBIAN_COMPRESSION_TYPE=gzip)
rm -f "$out"/fourcorners_*.deb
if ! cpack "${args[@]}" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log" >&2
  echo "package.sh: cpack failed (its output is above and in $out/cpack.log)" >&2
  exit 1
fi
deb=$(ls "$out"/fourcorners_*.deb)
echo "package.sh: $(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" >&2
echo "package.sh: depends on $(dpkg-deb -f "$deb" Depends)" >&2
echo "$deb"
status=0
[ "$test" = 0 ] || tests/package/install_test.sh "$deb" >&2 || status=$?
[ "$status" != 0 ] || [ "$debian_root" = 0 ] || tests/package/debian_root_test.sh "$deb" >&2 ||
  status=$?
exit "$status"
