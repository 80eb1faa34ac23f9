#!/usr/bin/env bash
# Installs the Debian packages Four Corners needs to build, run and test, when they are missing.
# Safe to run again: it installs nothing that is already there. Runs apt-get as root, or
# through sudo for another user.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libsdl2-dev libepoxy-dev libimgui-dev libstb-dev libbullet-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0 fonts-dejavu-core
  xvfb xauth xdotool x11-utils
  dpkg-dev file desktop-file-utils appstream groff-base
)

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
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    as_root=(sudo)
  else
    echo "setup: these packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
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
