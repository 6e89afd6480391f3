#!/usr/bin/env bash
# Kormel under a real X display (Xvfb) with a window manager, used as a person
# would with xdotool: drag the title strip with the left button and see the
# borderless window move; a right-button drag leaves it; Install, then UnInstall,
# each answered, with another program of the suite looking at the Office state; the
# close glyph ends the program. Pictures of the form and its messages are kept.
#
#   kormel_on_x.sh <Kormel program> <work folder> <office_state_probe>
set -euo pipefail
program=$1
work=$2
probe=$3
rm -rf "$work"
mkdir -p "$work/c"
export TAVILO_DRIVES="C=$work/c"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../app_run/x_display.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

"$program" > "$work/kormel.log" 2>&1 &
kormel=$!
pids+=($kormel)

window=""
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name '^Kormel$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no Kormel window"; exit 1; }
xdotool windowactivate --sync "$window"
sleep 0.5
position() { xdotool getwindowgeometry "$window" | sed -n 's/^ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p'; }
import -window "$window" "$work/kormel.png"

drag() {  # drag <button> by (60, 40) from a point of the title strip
  xdotool mousemove --window "$window" 150 15 mousedown "$1"
  sleep 0.2
  for step in 1 2 3 4; do xdotool mousemove_relative -- 15 10; sleep 0.1; done
  xdotool mouseup "$1"
  sleep 0.5
}
read -r x0 y0 < <(position)
drag 3
read -r x1 y1 < <(position)
[ "$x1 $y1" = "$x0 $y0" ] || { echo "a right-button drag moved the window"; exit 1; }
drag 1
read -r x2 y2 < <(position)
echo "window at $x0,$y0, after the drag at $x2,$y2"
[ $((x2 - x0)) -ge 50 ] && [ $((x2 - x0)) -le 70 ] && [ $((y2 - y0)) -ge 30 ] && [ $((y2 - y0)) -le 50 ] \
  || { echo "the left-button drag did not move the window by (60, 40)"; exit 1; }
import -window root "$work/kormel-moved.png"

# Install, then UnInstall, with every box ticked.
answer() {  # answer <message caption>: a picture of the message, then Enter
  local message=""
  for _ in $(seq 150); do
    message=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)
    [ -n "$message" ] && break
    sleep 0.1
  done
  [ -n "$message" ] || { echo "no message '$1'"; exit 1; }
  sleep 0.3
  import -window root "$work/$2.png"
  xdotool windowactivate --sync "$message"
  xdotool key Return
  sleep 0.5
}
xdotool mousemove --window "$window" 240 374 click 1   # "Install"
answer "Kormel install" kormel-installed
for file in Kormel/Fellan.dot Kormel/Grisbe.xla Kormel/Morrick.ppa WINDOWS/Sarnic.exe \
            WINDOWS/Brenlo.dll WINDOWS/Quismo.dll WINDOWS/Taddle.dll WINDOWS/Dulmar.dll; do
  [ -s "$work/c/$file" ] || { echo "Install wrote no $file"; exit 1; }
done
"$probe" word | grep -q '^bar Tavilo_1.3: Tavilo$' || { echo "no bar in Word: $("$probe" word)"; exit 1; }
"$probe" powerpoint | grep -q '^addin Morrick C:\\Kormel\\Morrick.ppa autoload=1 loaded=1$' \
  || { echo "PowerPoint: $("$probe" powerpoint)"; exit 1; }
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 112 374 click 1   # "UnInstall"
answer "Kormel Uninstall" kormel-uninstalled
[ "$("$probe" word)" = "Menu Bar: as built" ] || { echo "Word: $("$probe" word)"; exit 1; }
"$probe" powerpoint | grep -q 'autoload=0 loaded=0$' || { echo "PowerPoint: $("$probe" powerpoint)"; exit 1; }

xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 356 10 click 1   # the close glyph
for _ in $(seq 50); do kill -0 "$kormel" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$kormel" 2>/dev/null; then echo "Kormel still runs after its close glyph"; exit 1; fi
wait "$kormel" || { echo "Kormel ended with an error"; cat "$work/kormel.log"; exit 1; }
echo "kormel on X: the title strip drags the window, Install and UnInstall work, the glyph closes it"
