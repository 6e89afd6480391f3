#!/usr/bin/env bash
# Setup under a real X display (Xvfb) with a window manager, driven by xdotool:
# a picture of each of the four pages, the converter installed with its
# shortcut, and the installed converter started from its shortcut's target.
#
#   setup_on_x.sh <Setup program> <work folder>
set -euo pipefail
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work/c"
export TAVILO_DRIVES="C=$work/c"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../app_run/x_display.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The installed Tavilo ends every process named like an Office program it finds,
# so this test takes its turn with the tests that start such processes.
exec 9> /tmp/tavilo-office-process-turn.lock
flock 9

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 9>&- &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox > "$work/openbox.log" 2>&1 9>&- &
pids+=($!)
sleep 1

"$program" > "$work/setup.log" 2>&1 9>&- &
setup=$!
pids+=($setup)

window() {  # waits for a visible window whose title matches $1, prints its id
  for _ in $(seq 150); do
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "no window '$1'" >&2
  return 1
}
click() {  # click <window> <x> <y>, relative to the window's client area
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.4
}
shot() {  # shot <window> <name>
  import -window "$1" "$work/$2.png"
}

wizard=$(window '^Setup$')
xdotool windowactivate --sync "$wizard"
sleep 0.5
shot "$wizard" page1-maker
click "$wizard" 320 297           # "Tiếp theo."
shot "$wizard" page2-requirements
click "$wizard" 320 297           # "Tiếp theo": the drive's Office 2003 is accepted
click "$wizard" 70 91             # "Plemsa" in the tree: focus, then tick it
xdotool key space
sleep 0.3
click "$wizard" 14 215            # "Tạo Shortcut ra màn hình."
shot "$wizard" page3-components
click "$wizard" 320 297           # "Cài đặt"

# The closing message; the page behind it holds the finished progress.
for _ in $(seq 300); do
  [ "$(xdotool search --onlyvisible --name '^Thông báo$' 2>/dev/null | wc -l)" -gt 0 ] && break
  sleep 0.1
done
message=$(window '^Thông báo$')
sleep 0.3
import -window root "$work/page4-installed.png"
xdotool windowactivate --sync "$message"
xdotool key Return
sleep 0.5

tavilo_exe="$work/c/Tavilo/Tavilo/Tavilo.exe"
link="$work/c/Documents and Settings/User/Desktop/Plemsa.lnk"
[ -x "$tavilo_exe" ] || { echo "Tavilo.exe was not installed"; exit 1; }
[ -f "$link" ] || { echo "no Plemsa.lnk on the desktop"; exit 1; }
target=$(lnkinfo "$link" | sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p' | head -1)
[ "$target" = 'C:\Tavilo\Tavilo\Tavilo.exe' ] || { echo "link points to '$target'"; exit 1; }
[ ! -e "$work/c/Tavilo/Perlin" ] || { echo "the unticked diary stayed"; exit 1; }

# "Thoát" ends Setup.
xdotool windowactivate --sync "$wizard"
click "$wizard" 320 297
for _ in $(seq 50); do kill -0 "$setup" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$setup" 2>/dev/null; then echo "Setup still runs after Thoát"; exit 1; fi

# The link's target, as the shell would start it: the installed converter.
host_target="$work/c/$(printf '%s' "${target#C:\\}" | tr '\\' '/')"
(cd "$(dirname "$host_target")" && exec "$host_target") > "$work/tavilo.log" 2>&1 9>&- &
tavilo=$!
pids+=($tavilo)
converter=$(window "Tavilo Desktop")
sleep 0.5
shot "$converter" installed-tavilo
kill "$tavilo"
echo "setup on X: four pages shown, Tavilo installed and started from its shortcut"
