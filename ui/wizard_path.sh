# The wizard's click path, written once for the scripts that drive the
# real window with pointer events: tools/screenshot and
# tests/wine/drive_install.sh source it. Coordinates are inside the
# window and follow the pages' layout (the footer buttons: NEXT_X,
# CANCEL_X, BUTTON_Y, BUTTON_W and BUTTON_H of ui/frame.h). Before
# sourcing, define click <x> <y> <seconds to wait afterwards>.

# The centres of the footer buttons Next (Install on the install page)
# and Cancel (Done on the finish page), of "Skip Driver Install", and of
# the folder page's first two lines after "../".
WIZARD_NEXT="305 336"
WIZARD_CANCEL="435 336"
WIZARD_SKIP_DRIVER="395 273"
WIZARD_FIRST_FOLDER="100 141"
WIZARD_SECOND_FOLDER="100 160"

# The pages in the wizard's order. A page added to the wizard is added
# here; Next leaves it unless wizard_leave says otherwise.
WIZARD_PAGES="welcome driver folder libraries install finish"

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
# left, then page arrived at.
wizard_to() {
  local p
  for p in $WIZARD_PAGES; do
    wizard_arrive "$p"
    [ "$p" = "$1" ] && return 0
    wizard_leave "$p"
  done
  echo "wizard_path: no page \"$1\"" >&2
  return 2
}
