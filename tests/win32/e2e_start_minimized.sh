# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): with MinimizeOnStart=1 in the
# ptt.ini beside the exe, the program starts with its window minimized (never shown normally),
# and a double click on the notification-area icon restores it.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nMinimizeOnStart=1\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
window_exists() { wintool state "$caption" >/dev/null; }
check "the window exists" until_ok 60 window_exists
# The first state seen: minimized with its taskbar button, not shown normally.
check "it starts minimized" state_is 'visible=1 iconic=1 taskbar=1'
echo "state: $(state)"
# Restored from the icon (the right end of the taskbar, as in the tray test).
shot tray
read -r iw ih ix iy < <(convert "$shots/tray.png" -crop 160x20+480+460 +repage \
    -fx 'b > r + 0.25 && b > g + 0.1 ? 1 : 0' -format '%@\n' info: | tr 'x+' '  ') || true
xdotool mousemove $((480 + ix + iw / 2)) $((460 + iy + ih / 2)) click --repeat 2 --delay 100 1
check "a double click on the icon restores it" until_ok 30 state_is 'visible=1 iconic=0 taskbar=1'
finish
