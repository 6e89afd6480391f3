#!/usr/bin/env bash
# The user-interface tests that need a real X display (Xvfb with a window
# manager), where showing a window is answered asynchronously.
#
#   show_painted_on_x.sh <ui_tests program> <work folder>
set -euo pipefail
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# Under the sanitizers: what the X platform's libraries leak is theirs.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../app_run/x_display.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

. "$(dirname "$0")/../x_display.sh"
start_display "$work"
"$program" --gtest_filter='Form.ShowPainted*'
