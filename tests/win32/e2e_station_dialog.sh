# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): "Station..." in the tray menu opens
# the station's dialog. While it is open the hot key keys and releases the window's port, and
# the icon opens no second dialog. An output filled in from the keyboard, with its lead and
# tail and the push-to-talk tail, is in ptt.ini after OK and the close; the window's own port
# as an output is refused with a box, and Cancel keeps nothing. A foot switch powering the
# window's port is refused; one on another port is stored as the setting reads it.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
# In English: the keys below are the English captions' mnemonics (Alt+A, Alt+T).
export LC_MESSAGES=en_US.UTF-8

# The hot key is F12 (row 59), which means nothing to the dialog.
printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nHotKey=59\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
check "tray icon shown" until_ok 30 icon_shown

dialogs() { xdotool search --name '^Station$' 2>/dev/null | wc -l; }
dialog_up() { (($(dialogs) == 1)); }
dialog_gone() { (($(dialogs) == 0)); }
# The menu by the keyboard: Up to the close item, Up to "Station..." above it (whether or not
# the "Microphone" submenu is there, with the inputs the prefix has), one Up more over the foot
# switch's item once a switch is watched, Return; each step waits a second for the menu to open.
ups=(Up Up)
open_station() {
    xdotool mousemove "$icon_x" "$icon_y" click 3
    sleep 1
    xdotool key "${ups[@]}" Return
    until_ok 30 dialog_up
}
count() { tr -d '\r' <"$trace" 2>/dev/null | grep -c "^$1" || true; }
count_is() { [[ $(count "$1") == "$2" ]]; }

check "the menu's item opens the dialog" open_station
xdotool key F12
check "the hot key keys the port while the dialog is open" until_ok 30 count_is CreateFile 1
xdotool key F12
check "and releases it" until_ok 30 count_is CloseHandle 1
xdotool mousemove "$icon_x" "$icon_y" click 3
sleep 1
check "the icon opens no second dialog" dialog_up

# "Add output" by its key; the new row's target has the focus. Tab goes from it through Remove,
# RTS, RTS low, DTR, DTR low, the GPIO pin and GPIO low to the lead, then the tail.
xdotool key alt+a
sleep 1
xdotool type --delay 50 "COM5"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab
xdotool type --delay 50 "25"
xdotool key Tab ctrl+a
xdotool type --delay 50 "40"
xdotool key alt+t ctrl+a
xdotool type --delay 50 "150"
# The foot switch's port, then its line (CTS, then DSR), low and power.
xdotool key alt+p
xdotool type --delay 50 "COM12"
xdotool key Tab Down Tab space Tab space Return
check "a foot switch powering the window's port is refused" until_ok 30 box_says \
    'A port that keys the transmitter cannot power the foot switch: Foot switch (COM12)'
check "that box is answered" until_ok 30 box_confirmed
xdotool key alt+p ctrl+a
xdotool type --delay 50 "COM7"
xdotool key Return
check "OK closes the dialog" until_ok 30 dialog_gone

# Opened again, it shows the output; a second one on the window's own port is refused.
# The switch stored by OK is watched at once, and its item is in the menu.
ups=(Up Up Up)
check "the item opens the dialog again" open_station
xdotool key alt+a
sleep 1
xdotool type --delay 50 "COM12"
xdotool key Return
check "the window's port is refused" until_ok 30 box_says \
    'This target is the one chosen in the window: Output 2 (COM12)'
check "the box is answered" until_ok 30 box_confirmed
check "the dialog stays" dialog_up
xdotool key Escape
check "Cancel closes the dialog" until_ok 30 dialog_gone

check "the close ends the program" closed_with_ini
check "the output is stored" ini_has "Output1=COM5 RTS lead 25 tail 40"
check "the push-to-talk tail is stored" ini_has "PttTail=150"
check "the foot switch is stored" ini_has "FootSwitch=COM7 -DSR power"
check "the cancelled row is not" bash -c "! grep -q '^Output2' '$ini'"
finish
