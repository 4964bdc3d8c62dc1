# The wizard's click path, written once for the scripts that drive the
# real window with pointer events: tools/screenshot and
# tests/wine/drive_install.sh source it. Coordinates are inside the
# window. Before sourcing, define click <x> <y> [seconds] and
# until_change <what> <command...> (tests/wine/start_window.sh does).

# The footer buttons' centres (WIZARD_BACK, WIZARD_NEXT: Next, Install or
# Remove, WIZARD_CANCEL: Cancel or Done), "Skip Driver Install"'s, the
# install page's "Remove" (WIZARD_REMOVE_OFFER), and the pages Next leads
# through (WIZARD_PAGES, and WIZARD_REMOVE_PAGES from the Remove page) come
# from the pages' table: the build
# prints them into ui/wizard_path_table.sh of the build folder, which
# WIZARD_TABLE names. Below: the folder page's first two lines after
# "../".
# shellcheck disable=SC1090
. "${WIZARD_TABLE:?wizard_path: set WIZARD_TABLE to <build>/ui/wizard_path_table.sh}"
WIZARD_FIRST_FOLDER="100 141"
WIZARD_SECOND_FOLDER="100 160"

# What is done on arriving at a page before it is left or pictured: on
# the folder page, the first folder is highlighted. WIZARD_ENTER_FIRST=1:
# the first folder holds the Arduino folder, and two clicks in quick
# succession (a double click) enter it first.
wizard_arrive() {
  case "$1" in
    folder)
      if [ "${WIZARD_ENTER_FIRST:-0}" = 1 ]; then
        click $WIZARD_FIRST_FOLDER 0.05
        click $WIZARD_FIRST_FOLDER 1
      fi
      click $WIZARD_FIRST_FOLDER 1 ;;
  esac
}

# What leaves a page forward. WIZARD_DRIVER_WAY=skip leaves the driver
# page with "Skip Driver Install", else Next (which installs the INF when
# it is missing); WIZARD_INSTALL_WAIT is how long Install is given.
wizard_leave() {
  case "$1" in
    welcome) click $WIZARD_NEXT 2 ;;  # the driver check runs 0.02 s later
    driver)
      if [ "${WIZARD_DRIVER_WAY:-next}" = skip ]; then click $WIZARD_SKIP_DRIVER 1
      else click $WIZARD_NEXT 2; fi ;;
    install) click $WIZARD_NEXT "${WIZARD_INSTALL_WAIT:-4}" ;;
    *) click $WIZARD_NEXT 1 ;;
  esac
}

# From the welcome page to page: every page before it arrived at and
# left, its header changing each time, then page arrived at.
wizard_to() {
  local p
  for p in $WIZARD_PAGES; do
    wizard_arrive "$p"
    [ "$p" = "$1" ] && return 0
    until_change "leaving the $p page did nothing" wizard_leave "$p"
  done
  echo "wizard_path: no page \"$1\"" >&2
  return 2
}
