#!/bin/bash
# drive_install.sh <program...>: drives the installer through a whole
# install with real pointer events (xdotool) on the X display $DISPLAY:
# Next on the welcome page, Next on the driver page (installs the INF),
# the first folder of the Documents folder on the folder page, Next on the
# library page, Install, and Done on the finish page (the path of
# ui/wizard_path.sh, which tools/screenshot follows too). The program must
# start in a Documents folder holding one Arduino folder; with
# WIZARD_ENTER_FIRST=1 one folder that holds the Arduino folder, which a
# double click enters first.
#
# Prints "install-seconds <s>": from the click on Install until the finish
# page is drawn (its header differs from the install page's). Exits with
# the program's status, or 90 when a step does not happen in time.
# SHOTS=<folder> keeps pictures of the welcome, folder, install and finish
# pages there. WIZARD_TABLE: as for ui/wizard_path.sh.
set -uo pipefail

fail() { echo "drive_install: $*" >&2; exit 90; }
# shellcheck source=start_window.sh
. "$(dirname "$0")/start_window.sh"
# shellcheck source=../../ui/wizard_path.sh
. "$(dirname "$0")/../../ui/wizard_path.sh"

# Every page up to the install page, each left forward; the header must
# change each time (on the driver page Next installs the INF, or goes on
# when it is there; on the folder page the first folder is the Arduino
# folder, which must be recognised).
shot welcome.png
for page in $WIZARD_PAGES; do
  wizard_arrive "$page"
  if [ "$page" = folder ]; then shot folder.png; fi
  [ "$page" = install ] && break
  until_change "leaving the $page page did nothing" wizard_leave "$page"
done
install=$(header)
shot install.png
start=$(date +%s.%N)
click $WIZARD_NEXT     # Install
finished=""
for _ in $(seq 600); do
  if [ "$(header)" != "$install" ]; then finished=$(date +%s.%N); break; fi
  kill -0 "$app" 2>/dev/null || fail "the program ended during the install"
done
[ -n "$finished" ] || fail "the finish page did not appear"
echo "install-seconds $(echo "$finished - $start" | bc -l)"
shot finish.png
click $WIZARD_CANCEL       # finish: Done
wait_for_end Done
