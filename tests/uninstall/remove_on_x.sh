#!/usr/bin/env bash
# The remover under a real X display (Xvfb) with a window manager, used as a person
# would with xdotool: an install laid out on a drive as Setup leaves it, the
# installed UnInstall started from it; tick the three boxes, "Đồng ý", answer the
# message, close the window. While it runs its program file stays; once it has
# ended, the program file and the batch are gone within 2 s and no batch
# interpreter is left. Pictures of the form and of its message are kept.
#
#   remove_on_x.sh <UnInstall program> <work folder>
set -euo pipefail
program=$1
work=$2
rm -rf "$work"
drive="$work/c"
export TAVILO_DRIVES="C=$drive"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../app_run/x_display.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The install: components, the remover itself, shortcuts and the add-in libraries.
profile="$drive/Documents and Settings/User"
mkdir -p "$drive/Tavilo/Kormel" "$drive/Tavilo/Tavilo" "$drive/Tavilo/Perlin" "$drive/Tavilo/Font" \
  "$drive/WINDOWS/Fonts" "$profile/Desktop" "$profile/Start Menu/Programs/Vanteo"
for f in Fellan.dot Grisbe.xla Morrick.ppa; do echo "$f" > "$drive/Tavilo/Kormel/$f"; done
echo converter > "$drive/Tavilo/Tavilo/Tavilo.exe"
echo diary > "$drive/Tavilo/Perlin/Marvo.exe"
echo entries > "$drive/Tavilo/Perlin/Data.edb"
touch -r "$drive/Tavilo/Perlin/Marvo.exe" "$drive/Tavilo/Perlin/Data.edb"
echo font > "$drive/Tavilo/Font/DejaVuSans.ttf"
for f in Brenlo.dll Quismo.dll Taddle.dll Dulmar.dll Sarnic.exe; do echo "$f" > "$drive/WINDOWS/$f"; done
echo link > "$profile/Desktop/Plemsa.lnk"
for f in Plemsa.lnk Marvo.lnk UnInstall.lnk; do echo link > "$profile/Start Menu/Programs/Vanteo/$f"; done
remover="$drive/Tavilo/UnInstall.exe"
batch="$drive/Tavilo/"'$$$$$$$$.BAT'
cp "$program" "$remover"
chmod +x "$remover"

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

"$remover" > "$work/uninstall.log" 2>&1 &
uninstall=$!
pids+=($uninstall)

window() {  # waits for a visible window whose title matches $1, prints its id
  for _ in $(seq 150); do
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "no window '$1'" >&2
  return 1
}
click() {  # click <window> <x> <y>, relative to the window's client area
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}
# Batch interpreters started on this drive.
interpreters() {
  python3 - "$drive" <<'PY'
import os, sys
ours = b"TAVILO_DRIVES=C=" + sys.argv[1].encode()
for pid in filter(str.isdigit, os.listdir("/proc")):
    try:
        exe = os.path.basename(os.readlink("/proc/%s/exe" % pid))
        environ = open("/proc/%s/environ" % pid, "rb").read().split(b"\0")
    except OSError:
        continue
    if exe.startswith("wincmd") and ours in environ:
        print(pid)
PY
}

form=$(window '^UnInstall$')
xdotool windowactivate --sync "$form"
sleep 0.3
click "$form" 20 31   # Kormel
click "$form" 20 49   # Plemsa
click "$form" 20 67   # Perlin
import -window "$form" "$work/uninstall-ticked.png"
click "$form" 291 214 # "Đồng ý"
sleep 1
import -window root "$work/uninstall-message.png"
xdotool key Return    # the closing message
sleep 0.5

for gone in Tavilo/Kormel Tavilo/Tavilo Tavilo/Perlin Tavilo/Font WINDOWS/Brenlo.dll \
            "Documents and Settings/User/Start Menu/Programs/Vanteo"; do
  [ ! -e "$drive/$gone" ] || { echo "$gone is still there"; exit 1; }
done
[ -e "$drive/WINDOWS/Dulmar.dll" ] || { echo "Dulmar.dll went"; exit 1; }
[ -e "$batch" ] || { echo "no batch file"; exit 1; }
sleep 0.7             # a few passes of the batch while the remover runs
[ -e "$remover" ] || { echo "the program file went while the remover ran"; exit 1; }
[ -n "$(interpreters)" ] || { echo "no batch interpreter runs"; exit 1; }

xdotool windowactivate --sync "$form"
xdotool key alt+F4
for _ in $(seq 50); do kill -0 "$uninstall" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$uninstall" 2>/dev/null; then echo "UnInstall still runs after its window closed"; exit 1; fi
wait "$uninstall" || { echo "UnInstall ended with an error"; cat "$work/uninstall.log"; exit 1; }
for _ in $(seq 20); do
  [ ! -e "$remover" ] && [ ! -e "$batch" ] && [ -z "$(interpreters)" ] && break
  sleep 0.1
done
[ ! -e "$remover" ] || { echo "the program file stayed"; exit 1; }
[ ! -e "$batch" ] || { echo "the batch file stayed"; exit 1; }
[ -z "$(interpreters)" ] || { echo "a batch interpreter was left"; exit 1; }
echo "remove on X: three components removed, the remover and its batch gone after it ended"
