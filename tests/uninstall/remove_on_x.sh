#!/usr/bin/env bash
# Setup, then the installed remover, under a real X display (Xvfb) with a window
# manager, used as a person would with xdotool: Setup installs every component;
# UnInstall, started from the install folder, gets the three boxes ticked, "Đồng ý"
# pressed, its message answered and its window closed. While it runs its program
# file stays; once it has ended, the program file and the batch are gone within
# 2 s and no batch interpreter is left. Pictures of the forms are kept.
#
#   remove_on_x.sh <Setup program> <work folder> <office_state_probe>
set -euo pipefail
setup_program=$1
work=$2
probe=$3
rm -rf "$work"
drive="$work/c"
mkdir -p "$drive/WINDOWS/Fonts"   # as on every Windows machine
export TAVILO_DRIVES="C=$drive"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../app_run/x_display.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
remover="$drive/Tavilo/UnInstall.exe"
batch="$drive/Tavilo/"'$$$$$$$$.BAT'
profile="$drive/Documents and Settings/User"

. "$(dirname "$0")/../x_display.sh"
start_display "$work"

# Setup: every component of the tree ticked, then "Cài đặt".
"$setup_program" > "$work/setup.log" 2>&1 &
setup=$!
pids+=($setup)
wizard=$(window '^Setup$')
xdotool windowactivate --sync "$wizard"
sleep 0.5
click "$wizard" 320 297           # "Tiếp theo."
click "$wizard" 320 297           # "Tiếp theo": the drive's Office 2003 is accepted
for y in 74 91 108 125; do        # Kormel, Plemsa, Perlin, Unicode Fonts
  click "$wizard" 70 "$y"
  xdotool key space
  sleep 0.2
done
import -window "$wizard" "$work/setup-components.png"
click "$wizard" 320 297           # "Cài đặt"
for _ in $(seq 300); do
  [ "$(xdotool search --onlyvisible --name '^Thông báo$' 2>/dev/null | wc -l)" -gt 0 ] && break
  sleep 0.1
done
message=$(window '^Thông báo$')
xdotool windowactivate --sync "$message"
xdotool key Return
sleep 0.5
xdotool windowactivate --sync "$wizard"
click "$wizard" 320 297           # "Thoát"
for _ in $(seq 50); do kill -0 "$setup" 2>/dev/null || break; sleep 0.1; done
for installed in Tavilo/Kormel Tavilo/Tavilo Tavilo/Perlin Tavilo/UnInstall.exe WINDOWS/Brenlo.dll \
                 "Documents and Settings/User/Start Menu/Programs/Vanteo/UnInstall.lnk"; do
  [ -e "$drive/$installed" ] || { echo "Setup did not install $installed"; exit 1; }
done

# Another program of the suite sees Setup's Office registrations.
"$probe" word | grep -q '^bar Tavilo_1.3: Tavilo$' || { echo "Setup made no bar in Word"; exit 1; }
"$probe" powerpoint | grep -q 'autoload=1 loaded=1' || { echo "Setup loaded no PowerPoint add-in"; exit 1; }

# The installed remover, started from the install folder.
"$remover" > "$work/uninstall.log" 2>&1 &
uninstall=$!
pids+=($uninstall)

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
            "Documents and Settings/User/Start Menu/Programs/Vanteo" \
            "Documents and Settings/User/Desktop/Plemsa.lnk"; do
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
[ -n "$(ls "$drive/WINDOWS/Fonts/"*.ttf 2>/dev/null)" ] || { echo "the installed fonts went"; exit 1; }
# The Office registrations are undone, as another program sees them.
[ "$("$probe" word)" = "Menu Bar: as built" ] || { echo "Word: $("$probe" word)"; exit 1; }
[ "$("$probe" excel)" = "Worksheet Menu Bar: as built" ] || { echo "Excel: $("$probe" excel)"; exit 1; }
"$probe" powerpoint | grep -q 'autoload=0 loaded=0' || { echo "PowerPoint: $("$probe" powerpoint)"; exit 1; }
echo "remove on X: Setup installed, three components removed, the remover and its batch gone after it ended"
