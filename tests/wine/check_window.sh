#!/bin/bash
# check_window.sh <icon.ico> <program...>: the window of the program as
# the desktop gets it, on the X display $DISPLAY: it opens centred on the
# screen, and its icon (_NET_WM_ICON, what the title bar, taskbar and
# Alt+Tab draw) holds exactly the images of <icon.ico> of the sizes it
# gives, pixel for pixel; then Cancel ends it. Exits 0 when all
# hold, 1 when one does not, 90 when the window does not come.
set -uo pipefail

fail() { echo "check_window: $*" >&2; exit 90; }
icon=$1
shift
# shellcheck source=start_window.sh
. "$(dirname "$0")/start_window.sh"
# shellcheck source=../../ui/wizard_path.sh
. "$(dirname "$0")/../../ui/wizard_path.sh"
status=0

# Centred: within a pixel of the screen's middle (the desktop here has
# no task bar, so its work area is the screen).
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
centred() {
  local axis at off
  for axis in "X $WIDTH $screen_w" "Y $HEIGHT $screen_h"; do
    set -- $axis
    at=${!1}
    off=$((2 * at + $2 - $3))
    [ "${off#-}" -le 2 ] || { why="the window is at $1=$at, not centred"; return 1; }
  done
}
# Until the window is seen in the middle, or half a minute: it is moved
# there once shown, which the desktop may report late.
for _ in $(seq 300); do
  centred && break
  sleep 0.1
  eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
done
centred || { echo "check_window: $why" >&2; status=1; }

# The icon property: width, height, then width * height ARGB values, for
# each size in turn. Each is compared with the icon file's image of that
# size, read by ImageMagick as ARGB values in the same order.
values=$(xprop -id "$win" -notype 32c _NET_WM_ICON | sed -n 's/^_NET_WM_ICON = //p' | tr -d ' ' | tr ',' '\n')
[ -n "$values" ] || { echo "check_window: the window has no icon" >&2; exit 1; }
mapfile -t v <<<"$values"
i=0 sizes=""
while [ $i -lt ${#v[@]} ]; do
  w=${v[$i]} h=${v[$((i + 1))]}
  n=$((w * h))
  shown=$(printf '%s\n' "${v[@]:$((i + 2)):$n}")
  frame=$(identify -format '%p %w %h\n' "$icon" | awk -v w="$w" -v h="$h" '$2 == w && $3 == h { print $1; exit }')
  if [ -z "$frame" ]; then
    echo "check_window: the window's ${w}x$h icon is none of $icon's sizes" >&2; status=1
  else
    want=$(convert "$icon[$frame]" -depth 8 rgba:- | od -An -v -tu1 -w4 |
      awk '{ printf "%u\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }')
    [ "$shown" = "$want" ] || { echo "check_window: the window's ${w}x$h icon is not the program's" >&2; status=1; }
  fi
  sizes="$sizes ${w}x$h"
  i=$((i + 2 + n))
done
echo "check_window: centred at $X,$Y; icon sizes$sizes"
click $WIZARD_CANCEL 0
wait_for_end Cancel
exit $status
