#!/bin/bash
# drive_driver_page.sh <program...>: the driver page through the window,
# with real pointer events (xdotool) on the X display $DISPLAY: Next on
# the welcome page (the driver check runs), then Next on the driver page,
# which installs the INF where the page offers it and goes on to the
# folder page either way; then Cancel. Exits 0 when the folder page came,
# 90 when a step does not happen in time. SHOT=<file> keeps a picture of
# the driver page's outcome. WIZARD_TABLE: as for ui/wizard_path.sh.
# OUTCOME=installed|install|builtin|refused also checks which of the
# page's two extra buttons it shows: "Update Driver" alone for an INF
# that is installed, "Skip Driver Install" alone for one to install,
# neither for a driver built in or one this Windows refuses (a button's
# place holds many colours, an empty place one).
set -uo pipefail

fail() { echo "drive_driver_page: $*" >&2; exit 90; }
# shellcheck source=start_window.sh
. "$(dirname "$0")/start_window.sh"
# shellcheck source=../../ui/wizard_path.sh
. "$(dirname "$0")/../../ui/wizard_path.sh"

welcome=$(header)
click $WIZARD_NEXT 0       # welcome: Next; the driver check runs
wait_for_change "$welcome" "Next on the welcome page did not show the driver page"
# The check's outcome is drawn below the header: wait until it stops
# changing, so that the picture and the next click find the outcome.
body() { import -window root -crop "${WIDTH}x$((HEIGHT - 60))+$X+$((Y + 60))" +repage rgb:- | md5sum; }
outcome=$(body)
for _ in $(seq 600); do
  sleep 0.1
  now=$(body)
  [ "$now" = "$outcome" ] && break
  outcome=$now
done
driver=$(header)
[ -n "${SHOT:-}" ] && import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$SHOT"
# colours <x> <y> <w> <h>: how many colours that part of the window has.
colours() { import -window root -crop "$3x$4+$((X + $1))+$((Y + $2))" +repage -format %k info:; }
if [ -n "${OUTCOME:-}" ]; then
  update=$(colours 30 260 120 26)
  skip=$(colours 320 260 150 26)
  case "$OUTCOME" in
    installed) [ "$update" -gt 1 ] && [ "$skip" = 1 ] ||
      fail "the driver page does not show the installed outcome (Update Driver $update colours, Skip $skip)" ;;
    install) [ "$skip" -gt 1 ] && [ "$update" = 1 ] ||
      fail "the driver page does not offer the installation (Skip $skip colours, Update Driver $update)" ;;
    builtin|refused) [ "$skip" = 1 ] && [ "$update" = 1 ] ||
      fail "the driver page shows a button its $OUTCOME outcome has none of (Skip $skip colours, Update Driver $update)" ;;
    *) fail "OUTCOME=$OUTCOME: not installed, install, builtin or refused" ;;
  esac
fi
click $WIZARD_NEXT 0       # driver: Next
wait_for_change "$driver" "the driver page did not go on"
click $WIZARD_CANCEL 0     # folder: Cancel
wait_for_end Cancel
