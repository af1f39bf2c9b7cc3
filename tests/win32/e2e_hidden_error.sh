# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the adapter vanishes while the line
# is keyed and the window is hidden in the tray. The next tick closes the port and reports it,
# and the report is modal for the whole program: the hidden window stays disabled behind the box
# (it cannot be restored and used there) until the box is answered.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$dir/gone"
export BRELVIA_COMM_GONE='C:\brelvia\gone'
enabled_is() { [[ $(wintool enabled "$caption") == "enabled=$1" ]]; }
box_shown() { [[ -n $(box) ]]; }

start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
geom "$(main_window)"
# "Push to talk": client (8,64) 297x25; the client area is 3,22 inside the frame.
xdotool mousemove $((gx + 3 + 150)) $((gy + 22 + 76)) click 1
check "keyed" until_ok 30 bash -c 'grep -q "^EscapeCommFunction DTR=1" "$0"' "$trace"
wintool minimize "$caption" >/dev/null
check "hidden in the tray" until_ok 30 state_is 'visible=0 iconic=1 taskbar=0'

touch "$dir/gone"
check "the vanished port is closed without a press" \
    until_ok 30 bash -c '[[ $(tail -1 "$0" | tr -d "\r") == CloseHandle* ]]' "$trace"
check "a box reports it" until_ok 30 box_shown
check "the window is disabled behind the box" until_ok 10 enabled_is 0
check "and stays where it was" state_is 'visible=0 iconic=1 taskbar=0'
check "the box is answered" until_ok 30 box_confirmed
check "the window takes input again" until_ok 10 enabled_is 1
check "one report only" bash -c 'sleep 1; [[ -z $(xdotool search --name "^Brelvia$" 2>/dev/null) ]]'

finish
