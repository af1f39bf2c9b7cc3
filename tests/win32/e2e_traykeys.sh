# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the tray menu driven by the keyboard
# while the window is hidden in the tray, as an operator who opens it with the mouse (or the
# keyboard's menu key on the icon) and then picks with the arrows: "Add rigctld..." opens its
# box, "Hold to talk" is ticked (and kept in ptt.ini), Escape closes the menu choosing nothing,
# and the last item, reached with Up, closes the program.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nHotKey=-1\r\nHoldToTalk=0\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
check "tray icon shown" until_ok 30 icon_shown
wintool minimize "$caption" >/dev/null
check "hidden in the tray" until_ok 30 state_is 'visible=0 iconic=1 taskbar=0'

# The menu opens at a right click on the icon; each step waits a second for it to open.
menu_keys() {
    xdotool mousemove "$icon_x" "$icon_y" click 3
    sleep 1
    xdotool key "$@"
}
box_gone() { [[ -z $(box) ]]; }

menu_keys Down Down Return
check "Down, Down, Return: Add rigctld... opens its box" until_ok 10 box_up
check "the box asks for the address" box_says 'Адрес rigctld (узел:порт):'
xdotool key Escape
check "Escape closes the box" until_ok 30 box_gone
check "the window stays hidden" state_is 'visible=0 iconic=1 taskbar=0'

menu_keys Escape
sleep 1
check "Escape closes the menu, choosing nothing" state_is 'visible=0 iconic=1 taskbar=0'

menu_keys Down Return
sleep 1
menu_keys Up Return
check "Up, Return: the last item closes the program" exited_zero
[[ -f $ini ]] && tr -d '\r' <"$ini"
check "Down, Return ticked Hold to talk" grep -q 'HoldToTalk=1' "$ini"
finish
