# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): "Add rigctld..." in the tray menu
# opens a box that asks for the address; the address typed there becomes the chosen target, the
# button keys the real rigctld (dummy rig, on a free localhost port) through it, and ptt.ini keeps
# it at close. Cancel leaves the choice as it was.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

start_rigctld
check "rigctld answers" until_ok 30 rig_is 0

printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nHotKey=-1\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
check "tray icon shown" until_ok 30 icon_shown

# The menu by the keyboard: Down to "Hold to talk", Down to "Add rigctld...", Return; each step
# waits a second for the menu to open.
ask() {
    xdotool mousemove "$icon_x" "$icon_y" click 3
    sleep 1
    xdotool key Down Down Return
    until_ok 30 bash -c '[[ -n $(xdotool search --name "^Brelvia$" 2>/dev/null) ]]'
}
box_gone() { [[ -z $(box) ]]; }

check "the menu's item opens the box" ask
check "the box asks for the address" test "$(wintool text Brelvia)" == 'Адрес rigctld (узел:порт):'
xdotool key Escape
check "Cancel closes the box" until_ok 30 box_gone

check "the item opens the box again" ask
# The proposed address is selected: what is typed takes its place.
xdotool type --delay 50 "  127.0.0.1:$port "
xdotool key Return
check "OK closes the box" until_ok 30 box_gone

geom "$(main_window)"
press
check "the button keys the rig at the address typed" until_ok 30 rig_is 1
press
check "and releases it" until_ok 30 rig_is 0
check "the serial port was never opened" test ! -s "$trace"

check "the close ends the program" closed_with_ini
check "the target is stored as the chosen port" ini_has "CommPort=rigctld:127.0.0.1:$port"
check "and in the list of targets" ini_has "Rigctld=127.0.0.1:$port"
check "the cancelled box added nothing" bash -c "! grep -q ':4532' '$ini'"
finish
