#!/bin/sh
# run_as.sh root|nobody <program> [arguments...]: runs a test program as
# root, or as the user nobody outside every group (setpriv), telling it
# which through TOLVEX_EXPECT_USER. For nobody the program, the display's
# cookie and a temporary folder are put where that user can reach them.
# TOLVEX_RUN_AS_UID runs it under that user id instead of nobody's, and
# TOLVEX_RUN_AS_GROUPS (ids, comma-separated) gives it those groups
# instead of none.
# Exits 77 (ctest: skipped) when not run as root or without setpriv.
set -eu
who=$1
shift
[ "$(id -u)" = 0 ] || { echo "run_as: not root, so not run as $who"; exit 77; }
if [ "$who" = root ]; then
  TOLVEX_EXPECT_USER=root exec "$@"
fi
command -v setpriv >/dev/null || { echo "run_as: no setpriv"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
mkdir "$scratch/tmp"
uid=${TOLVEX_RUN_AS_UID:-nobody}
groups_option=--clear-groups
[ -n "${TOLVEX_RUN_AS_GROUPS:-}" ] && groups_option="--groups=$TOLVEX_RUN_AS_GROUPS"
chown "$uid" "$scratch/tmp"
program="$scratch/$(basename "$1")"
cp "$1" "$program"
shift
if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
  cp "$XAUTHORITY" "$scratch/xauthority"
  chmod 644 "$scratch/xauthority"
  export XAUTHORITY="$scratch/xauthority"
fi
# A sanitized build reads its leak suppressions as that user too: a copy
# it can read, for the checkout may be private to root.
case "${LSAN_OPTIONS:-}" in
*suppressions=*)
  supp=${LSAN_OPTIONS#*suppressions=}
  supp=${supp%%:*}
  cp "$supp" "$scratch/lsan.supp"
  chmod 644 "$scratch/lsan.supp"
  LSAN_OPTIONS=$(printf '%s' "$LSAN_OPTIONS" | sed "s|suppressions=[^:]*|suppressions=$scratch/lsan.supp|")
  export LSAN_OPTIONS
  ;;
esac
cd "$scratch/tmp"
status=0
TMPDIR="$scratch/tmp" HOME="$scratch/tmp" TOLVEX_EXPECT_USER=nobody \
  setpriv --reuid="$uid" --regid=nogroup "$groups_option" -- "$program" "$@" || status=$?
exit $status
