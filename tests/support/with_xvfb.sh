#!/bin/sh
# Runs a command under an X server of its own (1280x720, 24 bits). Xvfb picks a free display
# number itself (-displayfd) and claims it with its lock file, so runs started side by side
# never race for one display, as `xvfb-run -a` can; and nothing is left to clean up but the
# server, which goes when the command ends. Exits with the command's status.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/fc-xvfb.XXXXXX") || exit 70
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
stop() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
# The display number arrives once the server accepts connections.
tries=0
while ! grep -q . "$dir/display" 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 300 ]; then
    echo "with_xvfb: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    stop
    exit 70
  fi
  tries=$((tries + 1))
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
"$@"
status=$?
stop
exit "$status"
