#!/usr/bin/env bash
# Installs a .deb the way a machine that has never seen the source would get it and starts
# the installed game: the package is unpacked into an empty root (dpkg -x; the libraries come
# from this machine), and every run of the installed game happens in a mount namespace where
# the source tree is an empty folder, so nothing of it (data, build tree) can be reached.
# Checks: the files a desktop expects, the dependencies dpkg-shlibdeps found, the desktop
# entry, metainfo and manual page pass their validators, and the installed game reports its
# version, passes its data check, runs a console script headless and takes a screenshot in a
# window under Xvfb.
#
# usage: tests/package/install_test.sh PACKAGE.deb
# Exit status 0 when all holds, 1 at the first failure, 77 when this machine cannot hide the
# source tree (unshare -m needs root).
set -euo pipefail
deb=$(cd "$(dirname "${1:?usage: install_test.sh PACKAGE.deb}")" && pwd)/$(basename "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/fc-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
fail() { echo "install test: $*" >&2; exit 1; }
step() { echo "install test: $*" >&2; }

if ! unshare -m true 2>/dev/null; then
  echo "install test: skipped: cannot make a mount namespace here (unshare -m needs root)" >&2
  exit 77
fi

dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
desktop=$(ls "$root"/usr/share/applications/*.desktop)
id=$(basename "$desktop" .desktop)

step "files"
for f in usr/bin/fourcorners usr/share/fourcorners/scenes/MAINMENU.json \
  usr/share/fourcorners/materials.json usr/share/metainfo/$id.metainfo.xml \
  usr/share/man/man6/fourcorners.6.gz; do
  [ -e "$root/$f" ] || fail "the package has no /$f"
done
for size in 16 24 32 48 64 128 256 512; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  file -b "$icon" | grep -q "PNG image data, $size x $size" ||
    fail "no ${size}x${size} PNG icon: $(file -b "$icon" 2>&1)"
done
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"

step "dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libbullet libepoxy0 libstdc++6 libc6 libgl1 fonts-dejavu-core; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

step "validators"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" >&2 ||
  fail "appstreamcli rejects the metainfo"
warnings=$(zcat "$root/usr/share/man/man6/fourcorners.6.gz" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$warnings" ] || fail "the manual page has problems: $warnings"

# Runs the installed game with the source tree hidden behind an empty folder, in a home of
# its own with no XDG variables, so it can only find what the package installed.
home=$work/home
hidden() {
  env -u FOURCORNERS_ASSETS -u FOURCORNERS_DATA_DIR -u XDG_DATA_HOME -u XDG_CONFIG_HOME \
    -u XDG_STATE_HOME HOME="$home" \
    unshare -m sh -c 'mount -t tmpfs -o ro none "$0" && cd / && exec "$@"' "$source_dir" "$@"
}
game=$root/usr/bin/fourcorners
[ -z "$(hidden ls -A "$source_dir")" ] || fail "the source tree is still in reach"

step "the installed game, from $game"
[ "$(hidden "$game" --version)" = "fourcorners $version" ] || fail "--version is not $version"
hidden "$game" --check-data | grep -q "under $root/usr/share/fourcorners, no problems" ||
  fail "--check-data did not pass on the installed data"
cat >"$work/play.fcs" <<SCRIPT
frames 1
expect scene MAINMENU
until active Canvas/MainPanel true 10
expect text Canvas/MainPanel/Version v$version
tap loading.onplay
until scene gerrage 5
SCRIPT
hidden "$game" --headless --script "$work/play.fcs" || fail "the headless script failed"
grep -q "Four Corners $version started" "$home/.local/state/fourcorners/fourcorners.log" ||
  fail "no log file in the default state folder"
ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 \
  "$source_dir/tests/support/with_xvfb.sh" \
  env ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" bash -c "$(declare -f hidden); \
    source_dir='$source_dir' home='$home' hidden '$game' --screenshot '$work/menu.png' --frames 200" ||
  fail "the screenshot run failed"
file -b "$work/menu.png" | grep -q "PNG image data, 1280 x 720" || fail "no 1280x720 screenshot"
[ -z "${FC_KEEP_SCREENSHOT:-}" ] || cp "$work/menu.png" "$FC_KEEP_SCREENSHOT"
step "passed: $(basename "$deb") installed and ran with the source tree out of reach"
