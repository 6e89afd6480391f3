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

. "$(dirname "$0")/../x_display.sh"
start_display "$work"

"$program" > "$work/setup.log" 2>&1 9>&- &
setup=$!
pids+=($setup)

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
click "$wizard" 70 74             # "Kormel" focused: its Office boxes show
shot "$wizard" page3-office-boxes
click "$wizard" 70 91             # "Plemsa" in the tree: focus, then tick it
xdotool key space
sleep 0.3
click "$wizard" 14 215            # "Tạo Shortcut ra màn hình."
shot "$wizard" page3-components
click "$wizard" 320 297           # "Cài đặt"

# The closing message; the page behind it holds the finished progress.
for _ in $(seq 1200); do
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
