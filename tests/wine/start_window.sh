# Sourced by the Wine stage's window drivers: starts the program given as
# "$@" in the background (app, ended when the driver exits), waits for its
# window (win) and its first drawing, and reads the window's place (X, Y,
# WIDTH, HEIGHT) for click <x> <y> [seconds]. The driver defines fail
# first; it is called when the window never comes. Each step waits for
# what it needs to see on the window (the first drawing, until_change),
# never a fixed time.
title="Tolvexkit 1.01 Installer"
"$@" &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT

win=""
for _ in $(seq 300); do
  win=$(xdotool search --name "^$title\$" 2>/dev/null | head -1) && [ -n "$win" ] && break
  kill -0 "$app" 2>/dev/null || fail "the program ended before its window appeared"
  sleep 0.1
done
[ -n "$win" ] || fail "the window \"$title\" did not appear"
eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"

# A digest of a part of the window as drawn: x y w h; the page header's
# (title and subtitle), which tells the pages apart; and a picture of
# the window into $SHOTS/<name> when SHOTS is set, once it is still.
region() { import -window root -crop "${3}x${4}+$((X + $1))+$((Y + $2))" +repage rgb:- | md5sum; }
header() { region 0 0 400 60; }
shot() {
  [ -n "${SHOTS:-}" ] || return 0
  wait_for_still
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$SHOTS/$1"
}

# The first page is drawn once its header holds more than two colours
# (the text on the header's ground).
for _ in $(seq 600); do
  colours=$(import -window root -crop "400x60+$X+$Y" +repage -format %k info: 2>/dev/null || echo 0)
  [ "$colours" -gt 2 ] && break
  kill -0 "$app" 2>/dev/null || fail "the program ended before its first page was drawn"
  sleep 0.1
done
[ "$colours" -gt 2 ] || fail "the first page was not drawn"
# The place the window was first seen at may be from before the program
# moved it to the middle of the screen: read it again once it is drawn.
eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"

# click <x> <y> [seconds]: a click at a place inside the window. The wait
# the click path gives is not slept: what a click leads to is waited for
# on the window. A wait under a tenth of a second is the spacing inside a
# double click; any other ends the click with the pointer moved away, so
# that a next click at the same place is one of its own, not the second
# of a double click.
click() {
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  case "${3:-1}" in
    0.0*) ;;
    *) xdotool mousemove_relative 8 8 ;;
  esac
}

# until_change <what> <command...>: runs the command (a click) until the
# header changes, again every half minute, as a click that lands while
# the page's buttons are inactive (its check or its work running) is
# dropped; after three minutes (a hang) fails with "<what>".
until_change() {
  local before what=$1
  shift
  before=$(header)
  for _ in $(seq 6); do
    "$@"
    for _ in $(seq 300); do
      [ "$(header)" != "$before" ] && return 0
      kill -0 "$app" 2>/dev/null || fail "the program ended: $what"
      sleep 0.1
    done
  done
  fail "$what"
}

# wait_for_still: until two looks at the window a tenth of a second apart
# agree (a page's outcome drawn), for pictures.
wait_for_still() {
  local last now
  last=$(region 0 0 "$WIDTH" "$HEIGHT")
  for _ in $(seq 600); do
    sleep 0.1
    now=$(region 0 0 "$WIDTH" "$HEIGHT")
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}

# After the click that ends the program: waits up to 10 s for it to end,
# else fails with "<what> did not end the program"; then its status.
wait_for_end() {
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app" 2>/dev/null && fail "$1 did not end the program"
  trap - EXIT
  wait "$app"
}
