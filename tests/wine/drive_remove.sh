#!/bin/bash
# drive_remove.sh <program...>: drives the installer through a Remove with
# real pointer events (xdotool) on the X display $DISPLAY, over a
# Documents folder holding one Arduino folder Tolvexkit is installed in:
# the pages up to the install page as drive_install.sh leaves them (the
# folder page says Tolvexkit is installed there), "Remove" beside
# Install, Remove on the Remove page, and Done on the page after it.
# Exits with the program's status, or 90 when a step does not happen in
# time. SHOTS=<folder> keeps pictures of the Remove page and the page
# after it there. WIZARD_TABLE: as for ui/wizard_path.sh.
set -uo pipefail

fail() { echo "drive_remove: $*" >&2; exit 90; }
# shellcheck source=start_window.sh
. "$(dirname "$0")/start_window.sh"
# shellcheck source=../../ui/wizard_path.sh
. "$(dirname "$0")/../../ui/wizard_path.sh"

for page in $WIZARD_PAGES; do
  wizard_arrive "$page"
  [ "$page" = install ] && break
  until_change "leaving the $page page did nothing" wizard_leave "$page"
done
until_change "Remove beside Install did not show the Remove page" click $WIZARD_REMOVE_OFFER
remove=$(header)
shot remove.png
click $WIZARD_NEXT     # Remove
removed=""
for _ in $(seq 600); do
  if [ "$(header)" != "$remove" ]; then removed=1; break; fi
  kill -0 "$app" 2>/dev/null || fail "the program ended during the Remove"
done
[ -n "$removed" ] || fail "the page after Remove did not appear"
shot removed.png
click $WIZARD_CANCEL       # Done
wait_for_end Done
