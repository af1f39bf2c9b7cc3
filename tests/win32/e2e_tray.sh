# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the notification-area icon in the
# virtual desktop's taskbar. It shows blue, turns red while keyed and blue after; Minimize hides
# the window and its taskbar button; a double click on the icon brings the window back, and so
# does a second start, which ends with status 0.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

start_program
check "start-up box" dismiss_startup_box
check "window shown with its taskbar button" window_shown

check "tray icon shown" until_ok 30 icon_shown
check "icon blue while released" icon_is blue

# The "Push to talk" button: client (8,64) 297x25; the client area is 3,22 inside the frame.
geom "$(main_window)"
xdotool mousemove $((gx + 3 + 150)) $((gy + 22 + 76)) click 1
check "icon red while keyed" until_ok 30 icon_is red
xdotool mousemove $((gx + 3 + 150)) $((gy + 22 + 76)) click 1
check "icon blue after the release" until_ok 30 icon_is blue
check "click keyed and released the port" until_ok 30 \
    bash -c '[[ $(grep -c "^CreateFile" "$0") == 1 && $(tail -1 "$0" | tr -d "\r") == CloseHandle ]]' \
    "$trace"

# Minimize (the system menu's command, as the minimize box sends it): window and button go.
wintool minimize "$caption" >/dev/null
check "minimize hides the window and its taskbar button" \
    until_ok 30 state_is 'visible=0 iconic=1 taskbar=0'
check "icon stays" icon_is blue
# A left double click on the icon brings the window back (and hides it again: the icon's double
# click toggles). Under load wine can take the two clicks as two single ones; the operator then
# double-clicks again, and so does the test, only while the window is still hidden.
restore_from_icon() {
    state_is 'visible=1 iconic=0 taskbar=1' && return 0
    xdotool mousemove "$icon_x" "$icon_y" click --repeat 2 --delay 100 1
    until_ok 5 state_is 'visible=1 iconic=0 taskbar=1'
}
check "double click on the icon restores the window" until_ok 30 restore_from_icon
# The minimize box of the frame (the first of the three caption buttons, 48 pixels left of the
# close box) does too.
geom "$(main_window)"
xdotool mousemove $((gx + 272)) $((gy + 11)) click 1
check "minimize box hides the window and its taskbar button" \
    until_ok 30 state_is 'visible=0 iconic=1 taskbar=0'
check "restored again" until_ok 30 restore_from_icon

# Hidden once more, then started a second time: the running copy's window comes back and the
# second copy ends with status 0.
wintool minimize "$caption" >/dev/null
check "hidden again" until_ok 30 state_is 'visible=0 iconic=1 taskbar=0'
second_start() { wine_t 60 'C:\brelvia\BRELVIA.exe'; }
check "a second start ends with status 0" second_start
check "the second start brought the window back" \
    until_ok 30 state_is 'visible=1 iconic=0 taskbar=1'
check "one main window" bash -c '[[ $(xdotool search --name "^$0\$" | wc -l) == 1 ]]' "$caption"

finish
