#!/usr/bin/env bash
# Installs a .deb with apt into a fresh Debian root made by debootstrap (minbase): a system
# that has never seen the source tree, the build tree or this machine's packages, so apt has
# to find every library the package's Depends name. Then starts the installed game there
# headless with a console script and, under an Xvfb installed in the root, with --screenshot.
#
# usage: tests/package/debian_root_test.sh PACKAGE.deb [SCREENSHOT.png]
# Slow (it downloads a Debian base and the game's dependencies: a few minutes), so ctest does
# not run it; scripts/package.sh --debian-root does. Needs root, debootstrap and the network
# to Debian's mirror. The root lives in a temporary folder, removed at the end; every mount is
# made in a mount namespace of its own, so none outlives the test.
set -euo pipefail
deb=$(cd "$(dirname "${1:?usage: debian_root_test.sh PACKAGE.deb [SCREENSHOT.png]}")" && pwd)/$(basename "$1")
shot=${2:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" = 0 ] || { echo "debian root test: needs root (debootstrap, chroot)" >&2; exit 77; }
command -v debootstrap >/dev/null || { echo "debian root test: needs debootstrap" >&2; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/fc-debian-root.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
root=$work/root
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
version=$(dpkg-deb -f "$deb" Version)

echo "debian root test: debootstrap $suite from $mirror" >&2
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/fourcorners.deb"
cp "$source_dir/tests/support/with_xvfb.sh" "$root/usr/local/bin/with_xvfb"
cat >"$root/tmp/play.fcs" <<SCRIPT
frames 1
expect scene MAINMENU
until active Canvas/MainPanel true 10
expect text Canvas/MainPanel/Version v$version
tap loading.onplay
until scene gerrage 5
SCRIPT

cat >"$root/tmp/inside.sh" <<'INSIDE'
set -eu
export DEBIAN_FRONTEND=noninteractive HOME=/home/player
apt-get update -q >/tmp/apt.log 2>&1
# The package and what it depends on, nothing it only recommends; Xvfb only for the test.
apt-get install -y -q --no-install-recommends /tmp/fourcorners.deb >>/tmp/apt.log 2>&1 ||
  { tail -n 20 /tmp/apt.log; exit 1; }
echo "debian root test: installed: $(dpkg-query -W -f='${Package} ${Version}' fourcorners)" >&2
echo "debian root test: packages in the root: $(dpkg-query -W | wc -l)" >&2
mkdir -p "$HOME"
fourcorners --version
fourcorners --check-data
fourcorners --headless --script /tmp/play.fcs
grep -q started "$HOME/.local/state/fourcorners/fourcorners.log"
apt-get install -y -q --no-install-recommends xvfb xauth >>/tmp/apt.log 2>&1
with_xvfb fourcorners --screenshot /tmp/menu.png --frames 200
INSIDE

echo "debian root test: apt-get install ./$(basename "$deb") in the root, then the game" >&2
unshare -m sh -c '
  mount -t proc proc "$0/proc" && mount -t sysfs sys "$0/sys" &&
  mount --bind /dev "$0/dev" && mount -t tmpfs tmpfs "$0/dev/shm" &&
  exec chroot "$0" sh /tmp/inside.sh' "$root"
[ -s "$root/tmp/menu.png" ] || { echo "debian root test: no screenshot" >&2; exit 1; }
[ -z "$shot" ] || cp "$root/tmp/menu.png" "$shot"
echo "debian root test: passed: $(basename "$deb") installed by apt and ran in a fresh $suite root" >&2
