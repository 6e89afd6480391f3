#!/usr/bin/env bash
# A person's run under a real X display with a window manager: Tavilo converts a
# folder, the user presses "Tạm dừng", then closes the progress window with
# Alt+F4. The run must end normally: the summary shows, the files the run did
# not reach are back in place unchanged, the converted ones hold their results,
# a log is written, and the program ends when the wizard is closed.
#
#   pause_and_close_on_x.sh <Tavilo program> <work folder>
set -euo pipefail
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work/c/Docs"
export TAVILO_DRIVES="C=$work/c"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# Under the sanitizers: what the X platform's libraries leak is theirs.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/x_display.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Enough small files that the run is still going when Pause is pressed.
count=3000
python3 - "$work/c/Docs" "$count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(os.path.join(folder, "f%04d.txt" % i), "wb") as f:
        f.write(b"Vi\xd6t Nam %d\r\n" % i)
PY

# Tavilo ends every Word, Excel and PowerPoint process it finds, so it takes its
# turn with the tests that start processes of those names (OfficeProcessTurn).
exec 9> /tmp/tavilo-office-process-turn.lock
flock 9

. "$(dirname "$0")/../x_display.sh"
start_display "$work"

"$program" > "$work/tavilo.log" 2>&1 9>&- &
tavilo=$!
pids+=($tavilo)

shot() {
  if command -v import > /dev/null; then import -window root "$work/$1.png"; fi
}

wizard=$(window "Tavilo Desktop")
xdotool windowactivate --sync "$wizard"
# Page 1: the folder, then Next.
click "$wizard" 300 45
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 10 'C:\Docs'
click "$wizard" 532 355
# Page 2: select the whole list, Next; page 3: "Chuyển đổi".
click "$wizard" 16 301
click "$wizard" 532 355
shot options
click "$wizard" 532 355

progress=$(window "Convert Processing")
click "$progress" 236 118   # "Tạm dừng"
sleep 0.5
shot paused
xdotool windowactivate --sync "$progress"
xdotool key alt+F4

summary=$(window "Tavilo Desktop")
sleep 0.5
shot summary
xdotool windowactivate --sync "$summary"
xdotool key Return
sleep 1

python3 - "$work/c" "$count" <<'PY'
import os, sys
drive, count = sys.argv[1], int(sys.argv[2])
converted = untouched = 0
for i in range(count):
    with open(os.path.join(drive, "Docs", "f%04d.txt" % i), "rb") as f:
        data = f.read()
    if data.startswith(b"\xff\xfe"):
        converted += 1
    elif data == b"Vi\xd6t Nam %d\r\n" % i:
        untouched += 1
    else:
        sys.exit("changed: f%04d.txt" % i)
backups = sum(len(files) for _, _, files in os.walk(os.path.join(drive, "NON_UNICODE_BACKUP")))
print("converted %d, untouched %d, backups %d" % (converted, untouched, backups))
if untouched == 0:
    sys.exit("the pause came too late: every file was converted")
if backups != converted:
    sys.exit("backups of files the run did not reach remain")
PY
grep -q "^Source      : " "$work/c/Docs/ZT_Log.log" || { echo "no log"; exit 1; }
kill -0 "$tavilo" || { echo "Tavilo ended during the run"; exit 1; }

# Closing the wizard ends the program.
wizard=$(window "Tavilo Desktop")
xdotool windowactivate --sync "$wizard"
xdotool key alt+F4
for _ in $(seq 50); do kill -0 "$tavilo" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$tavilo" 2>/dev/null; then echo "Tavilo still runs after its wizard closed"; exit 1; fi
wait "$tavilo"
echo "pause and close: the run ended normally"
