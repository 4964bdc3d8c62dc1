# Sourced by the Wine stage's window drivers: starts the program given as
# "$@" in the background (app, ended when the driver exits), waits for its
# window (win) and its first drawing, and reads the window's place (X, Y,
# WIDTH, HEIGHT) for click <x> <y> [seconds]. The driver defines fail
# first; it is called when the window never comes.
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
sleep 1.5  # the first page drawn

eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep "${3:-0.5}"; }
# A digest of a part of the window as drawn: x y w h; the page header's
# (title and subtitle), which tells the pages apart; and a picture of
# the window into $SHOTS/<name> when SHOTS is set.
region() { import -window root -crop "${3}x${4}+$((X + $1))+$((Y + $2))" +repage rgb:- | md5sum; }
header() { region 0 0 400 60; }
shot() { [ -n "${SHOTS:-}" ] && import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$SHOTS/$1"; }

# wait_for_change <digest> <what> [command]: waits until the command's
# digest of the window (default header, which the driver defines) differs
# from the one given, as the page after a click is drawn; else, after a
# minute, fails with "<what>".
wait_for_change() {
  for _ in $(seq 600); do
    [ "$(${3:-header})" != "$1" ] && return 0
    kill -0 "$app" 2>/dev/null || fail "the program ended: $2"
    sleep 0.1
  done
  fail "$2"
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
