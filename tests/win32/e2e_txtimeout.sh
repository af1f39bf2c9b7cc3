# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the transmit time-out. With a
# time-out of one second in ptt.ini, a line keyed by the button is released by itself exactly as
# a release is (DTR, RTS, purge, close), the window shows Released, a balloon beside the tray
# icon says why, and the next click keys again. A time-out chosen in the tray's submenu is kept
# in ptt.ini.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nTransmitTimeout=1\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
check "no balloon before" test "$(balloons)" == 'balloons=0'

keyed=$serial_keyed released=$serial_released

# A click on "Push to talk" keys the line.
geom "$(main_window)"
press
check "keyed, then released by the time-out alone" until_ok 30 traced "$keyed
$released"
check "a balloon says why" balloon_shown
check "the window shows Released" until_ok 10 shows_released

press
check "the next click keys again, and the time-out releases again" until_ok 30 traced "$keyed
$released
$keyed
$released"

# The tray menu's submenu, by the keyboard: Down to "Hold to talk", Down to "Add rigctld...",
# Down to "Transmit time-out", Right into its items ("Off" first), Down to "1 minute", Return.
check "tray icon shown" until_ok 30 icon_shown
# Each step waits a second for the menu or the submenu to open.
xdotool mousemove "$icon_x" "$icon_y" click 3
sleep 1
xdotool key Down Down Down Right
sleep 1
xdotool key Down Return
sleep 1

wintool close "$caption"
check "the close ends the program" exited_zero
[[ -f $ini ]] && tr -d '\r' <"$ini"
check "the time-out chosen in the submenu is kept in ptt.ini" grep -q 'TransmitTimeout=60' "$ini"
finish
