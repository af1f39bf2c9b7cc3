# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the prefix has no audio driver, so
# capture cannot start and says so once at start. A device change (WM_DEVICECHANGE, as the
# system sends when a device comes or goes) makes the program try again, quietly: no second
# report, and the window goes on working.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

devicechange_is() { [[ $(wintool devicechange "$caption") == "answer=$1" ]]; }
enabled_is() { [[ $(wintool enabled "$caption") == "enabled=$1" ]]; }

start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
# Handled at once, with TRUE, and without a box: a report would hold the handler in its loop.
for n in 1 2 3; do
    check "device change $n is handled without a word" devicechange_is 1
done
check "no report" bash -c '[[ -z $(xdotool search --name "^Brelvia$" 2>/dev/null) ]]'
check "the window still takes input" enabled_is 1
geom "$(main_window)"
xdotool mousemove $((gx + 3 + 150)) $((gy + 22 + 76)) click 1
check "and keys" until_ok 30 bash -c 'grep -q "^EscapeCommFunction DTR=1" "$0"' "$trace"
check "the window closes" wintool close "$caption"
check "and the program ends with 0" exited_zero
finish
