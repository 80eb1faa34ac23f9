#!/usr/bin/env bash
# Builds the WebAssembly libraries the browser build links: SDL2, Bullet and Dear ImGui, each
# from Debian's own source package (the versions the desktop build uses), into
# DIR/prefix (include/, lib/). Usage: scripts/web_deps.sh [DIR] (default build/web-deps).
#
# Emscripten's ports would download their sources at build time; these come from the package
# archive through `apt-get source` (the setup script adds the deb-src entry). A library already
# built for the same source version is kept, so a second run takes a second.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(realpath -m "${1:-build/web-deps}")
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
mkdir -p "$root/src" "$root/prefix/include" "$root/prefix/lib"
prefix="$root/prefix"
# Debian's emcc runs its JavaScript optimiser on the system node, which does not see Debian's
# node modules without this.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# fetch SOURCE_PACKAGE: unpacks its source under $root/src once; prints the unpacked folder.
fetch() {
  local pkg=$1 version dir
  version=$(apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | head -1)
  if [ -z "$version" ]; then
    echo "web-deps: no source package '$pkg' is known to apt; run scripts/setup.sh --web" >&2
    exit 1
  fi
  version=${version#*:}
  dir=$(find "$root/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg*-${version%-*}" | head -1)
  if [ -z "$dir" ]; then
    (cd "$root/src" && apt-get source -q --download-only "$pkg" >&2 &&
      dpkg-source -x --no-check "$pkg"_*.dsc >&2)
    dir=$(find "$root/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg*-${version%-*}" | head -1)
  fi
  [ -n "$dir" ] || { echo "web-deps: could not unpack $pkg $version" >&2; exit 1; }
  echo "$dir"
}

# built NAME VERSION: true when NAME was built from VERSION already.
built() { [ "$(cat "$prefix/$1.stamp" 2>/dev/null)" = "$2" ]; }

sdl=$(fetch libsdl2)
if ! built sdl2 "$(basename "$sdl")"; then
  echo "web-deps: building SDL2 from $(basename "$sdl")"
  emcmake cmake -S "$sdl" -B "$root/build-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$root/build-sdl2" -j "$jobs"
  cmake --install "$root/build-sdl2" >/dev/null
  basename "$sdl" >"$prefix/sdl2.stamp"
fi

bullet=$(fetch bullet)
if ! built bullet "$(basename "$bullet")"; then
  echo "web-deps: building Bullet from $(basename "$bullet")"
  # Only the three libraries the engine links; single precision, as the desktop build's.
  emcmake cmake -S "$bullet" -B "$root/build-bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON >/dev/null
  cmake --build "$root/build-bullet" -j "$jobs" --target BulletDynamics BulletCollision LinearMath
  mkdir -p "$prefix/include/bullet"
  (cd "$bullet/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  find "$root/build-bullet" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
  basename "$bullet" >"$prefix/bullet.stamp"
fi

imgui=$(fetch imgui)
if ! built imgui "$(basename "$imgui")"; then
  echo "web-deps: building Dear ImGui from $(basename "$imgui")"
  obj="$root/build-imgui"
  mkdir -p "$obj" "$prefix/include/imgui/backends"
  for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_opengl3; do
    em++ -O2 -std=c++20 -I"$imgui" -c "$imgui/$f.cpp" -o "$obj/$(basename "$f").o" &
  done
  wait
  rm -f "$prefix/lib/libimgui.a"
  emar rcs "$prefix/lib/libimgui.a" "$obj"/*.o
  cp "$imgui"/*.h "$prefix/include/imgui/"
  cp "$imgui"/backends/imgui_impl_opengl3*.h "$prefix/include/imgui/backends/"
  basename "$imgui" >"$prefix/imgui.stamp"
fi
# stb is header-only in Debian's libstb-dev; its PNG writer is compiled once from that header.
stb_version=$(dpkg-query -W -f='${Version}' libstb-dev)
if ! built stb "$stb_version"; then
  echo "web-deps: building stb's PNG writer from libstb-dev $stb_version"
  mkdir -p "$root/build-stb"
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' >"$root/build-stb/stb.c"
  emcc -O2 -isystem /usr/include/stb -c "$root/build-stb/stb.c" -o "$root/build-stb/stb.o"
  rm -f "$prefix/lib/libstb.a"
  emar rcs "$prefix/lib/libstb.a" "$root/build-stb/stb.o"
  echo "$stb_version" >"$prefix/stb.stamp"
fi
echo "web-deps: SDL2, Bullet, Dear ImGui and stb for WebAssembly are in $prefix"
