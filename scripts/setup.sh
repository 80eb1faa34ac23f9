#!/usr/bin/env bash
# Installs the Debian packages Four Corners needs to build, run and test, when they are missing.
# Safe to run again: it installs nothing that is already there. Runs apt-get as root, or
# through sudo for another user.
#
# --web adds the browser build's: emscripten, Chromium (its tests' browser), Pillow (the tests
# read its screenshots), dpkg-dev and a deb-src entry for the system's suites, so
# scripts/web_deps.sh can fetch the source packages of SDL2, Bullet and Dear ImGui.
set -euo pipefail
web=0
for arg in "$@"; do
  case $arg in
    --web) web=1 ;;
    *) echo "setup: unknown option '$arg' (the only one is --web)" >&2; exit 2 ;;
  esac
done

packages=(
  g++ cmake ninja-build pkg-config make
  libsdl2-dev libepoxy-dev libimgui-dev libstb-dev libbullet-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0 fonts-dejavu-core
  xvfb xauth xdotool x11-utils
  dpkg-dev file desktop-file-utils appstream groff-base
)
if [ "$web" = 1 ]; then
  packages+=(emscripten chromium python3-pil dpkg-dev)
fi

as_root=()
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then
  as_root=(sudo)
fi

# The source entries: the same archive and suites as the binary ones, added once.
sources=/etc/apt/sources.list.d/fourcorners-src.sources
if [ "$web" = 1 ] && [ ! -e "$sources" ]; then
  if [ "$(id -u)" -ne 0 ] && [ ${#as_root[@]} -eq 0 ]; then
    echo "setup: this user cannot add $sources for the browser build's source packages" >&2
    exit 1
  fi
  if [ ! -r /etc/apt/sources.list.d/debian.sources ]; then
    echo "setup: no /etc/apt/sources.list.d/debian.sources to copy the deb-src entries from;" \
      "add a deb-src line for this system's suites by hand" >&2
    exit 1
  fi
  echo "setup: adding deb-src entries as $sources"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    "${as_root[@]}" tee "$sources" >/dev/null
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

echo "setup: installing ${#missing[@]} package(s): ${missing[*]}"
if [ "$(id -u)" -ne 0 ] && [ ${#as_root[@]} -eq 0 ]; then
  echo "setup: these packages are missing and this user cannot install them: ${missing[*]}" >&2
  exit 1
fi

# Another process may hold the package lock for a moment (unattended upgrades); retry.
for attempt in 1 2 3 4 5; do
  if "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
     "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    echo "setup: done"
    exit 0
  fi
  echo "setup: apt-get failed (attempt $attempt); retrying in 10 s" >&2
  sleep 10
done
echo "setup: could not install: ${missing[*]}" >&2
exit 1
