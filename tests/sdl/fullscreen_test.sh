#!/usr/bin/env bash
# F11 in the real program on a virtual display, once on a bare X server and once under a window
# manager (when openbox is installed): the X window itself must cover the screen, and come back
# to its place and size with the second F11. The window must carry the game's icon.
#   fullscreen_test.sh WINGFIRE
set -euo pipefail
exe=$1
root=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x","y" "w"x"h}'; }
# Waits up to 10 s for the window's geometry to be (or, with !, to stop being) $2.
await() {
  local window=$1 want=$2 i now
  for i in $(seq 100); do
    now=$(geometry "$window")
    if [[ "$want" == !* ]]; then [[ "$now" != "${want#!}" ]] && return 0; else [[ "$now" == "$want" ]] && return 0; fi
    sleep 0.1
  done
  echo "the window is $now, not $want"
  return 1
}

run() {
  local manager=$1
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> "$root/display" 2> "$root/xvfb.log" &
  pids+=($!)
  for _ in $(seq 200); do [[ -s "$root/display" ]] && break; sleep 0.05; done
  export DISPLAY=":$(head -n 1 "$root/display")"
  rm -f "$root/display"
  if [[ -n "$manager" ]]; then
    "$manager" > "$root/wm.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q window && break; sleep 0.1; done
  fi
  SDL_AUDIODRIVER=dummy "$exe" --frame 360x640 --data-dir "$root/data-$manager" > "$root/game.log" 2>&1 &
  local game=$!
  pids+=($game)
  local window=""
  # Polled, not searched with --sync, which waits for ever for a window that never comes. The
  # bound is generous: on a loaded machine the first window of a fresh X server can take seconds.
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Wingfire$' 2> /dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  if [[ -z "$window" ]]; then
    echo "no window (${manager:-no window manager}); the game is $(kill -0 "$game" 2> /dev/null && echo running || echo gone)"
    xwininfo -root -tree 2> /dev/null | grep -i wingfire || true
    cat "$root/game.log"
    return 1
  fi
  # The window carries the game's icon, set just after the window is shown.
  local icon=""
  for _ in $(seq 100); do
    xprop -id "$window" _NET_WM_ICON 2> /dev/null | grep -q "CARDINAL" && { icon=yes; break; }
    sleep 0.1
  done
  [[ -n "$icon" ]] || { echo "the window has no icon"; return 1; }
  local windowed
  windowed=$(geometry "$window")
  [[ "$windowed" == *" 360x640" ]] || { echo "the window opened as $windowed"; return 1; }
  xdotool windowfocus --sync "$window" 2> /dev/null || true
  xdotool key --window "$window" F11 2> /dev/null || xdotool key F11
  await "$window" "0,0 1600x1000"
  xdotool key --window "$window" F11 2> /dev/null || xdotool key F11
  await "$window" "!0,0 1600x1000"
  local back
  back=$(geometry "$window")
  [[ "$back" == *" 360x640" ]] || { echo "after the second F11 the window is $back, not $windowed"; return 1; }
  kill "$game"
  echo "fullscreen and back: ${manager:-no window manager}"
}

run ""
if command -v openbox > /dev/null; then
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  pids=()
  run openbox
else
  echo "openbox is not installed: fullscreen under a window manager was not tried"
fi
