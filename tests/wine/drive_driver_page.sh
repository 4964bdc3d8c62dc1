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

# welcome: Next; the driver check runs
until_change "Next on the welcome page did not show the driver page" click $WIZARD_NEXT
if [ -n "${SHOT:-}" ]; then
  wait_for_still
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$SHOT"
fi
# colours <x> <y> <w> <h>: how many colours that part of the window has.
colours() { import -window root -crop "$3x$4+$((X + $1))+$((Y + $2))" +repage -format %k info:; }
# shown: whether the page shows the buttons of the OUTCOME named, once its
# check has ended; the last look is in $update and $skip.
shown() {
  update=$(colours 30 260 120 26)
  skip=$(colours 320 260 150 26)
  case "$OUTCOME" in
    installed) [ "$update" -gt 1 ] && [ "$skip" = 1 ] ;;
    install) [ "$skip" -gt 1 ] && [ "$update" = 1 ] ;;
    builtin|refused) [ "$skip" = 1 ] && [ "$update" = 1 ] ;;
    *) fail "OUTCOME=$OUTCOME: not installed, install, builtin or refused" ;;
  esac
}
if [ -n "${OUTCOME:-}" ]; then
  for _ in $(seq 600); do
    shown && break
    kill -0 "$app" 2>/dev/null || fail "the program ended on the driver page"
    sleep 0.1
  done
  shown || case "$OUTCOME" in
    installed) fail "the driver page does not show the installed outcome (Update Driver $update colours, Skip $skip)" ;;
    install) fail "the driver page does not offer the installation (Skip $skip colours, Update Driver $update)" ;;
    *) fail "the driver page shows a button its $OUTCOME outcome has none of (Skip $skip colours, Update Driver $update)" ;;
  esac
fi
# driver: Next, once the check has let it
until_change "the driver page did not go on" click $WIZARD_NEXT
click $WIZARD_CANCEL       # folder: Cancel
wait_for_end Cancel
