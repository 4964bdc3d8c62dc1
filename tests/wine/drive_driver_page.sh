#!/bin/bash
# drive_driver_page.sh <program...>: the driver page through the window,
# with real pointer events (xdotool) on the X display $DISPLAY: Next on
# the welcome page (the driver check runs), then Next on the driver page,
# which installs the INF where the page offers it and goes on to the
# folder page either way; then Cancel. Exits 0 when the folder page came,
# 90 when a step does not happen in time. SHOT=<file> keeps a picture of
# the driver page's outcome.
set -uo pipefail

title="Tolvexkit 1.01 Installer"
"$@" &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT

fail() { echo "drive_driver_page: $*" >&2; exit 90; }

win=""
for _ in $(seq 300); do
  win=$(xdotool search --name "^$title\$" 2>/dev/null | head -1) && [ -n "$win" ] && break
  kill -0 "$app" 2>/dev/null || fail "the program ended before its window appeared"
  sleep 0.1
done
[ -n "$win" ] || fail "the window \"$title\" did not appear"
sleep 1.5  # the first page drawn

eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep "${3:-0.5}"; }
header() { import -window root -crop "400x60+$X+$Y" +repage rgb:- | md5sum; }

welcome=$(header)
click 305 336 2            # welcome: Next; the driver check runs
driver=$(header)
[ "$driver" != "$welcome" ] || fail "Next on the welcome page did not show the driver page"
[ -n "${SHOT:-}" ] && import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$SHOT"
click 305 336 3            # driver: Next
[ "$(header)" != "$driver" ] || fail "the driver page did not go on"
click 435 336 0            # folder: Cancel
for _ in $(seq 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "Cancel did not end the program"
trap - EXIT
wait "$app"
