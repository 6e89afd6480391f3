# Shell helpers for tests under a real X display, sourced by their scripts:
#
#   start_display <work folder>   Xvfb on a display of its own, openbox on it; sets
#                                 DISPLAY; cleanup (on EXIT) ends both and every
#                                 pid the script adds to the pids array
#   window <title regex>          waits for a visible window, prints its id
#   click <window> <x> <y>        a click relative to the window's client area
#
# The script must hold descriptor 9 for its Office-process turn (see
# win/testing/RunningProgram.h); the helpers keep it away from the programs they start.

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

start_display() {
  local work=$1
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 9>&- &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  openbox > "$work/openbox.log" 2>&1 9>&- &
  pids+=($!)
  sleep 1
}

window() {
  for _ in $(seq 150); do
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "no window '$1'" >&2
  return 1
}

click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}
