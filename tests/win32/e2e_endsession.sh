# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): log-off. The session's end
# (WM_QUERYENDSESSION, then WM_ENDSESSION) while the line is keyed ends the program with status
# 0; the lines drop, the port closes, and ptt.ini is not written.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
geom "$(main_window)"
# The "Push to talk" button: client (8,64) 297x25; the client area is 3,22 inside the frame.
xdotool mousemove $((gx + 3 + 150)) $((gy + 22 + 76)) click 1
keyed() { [[ $(tr -d '\r' <"$trace" 2>/dev/null | tail -1) == 'EscapeCommFunction DTR=1' ]]; }
check "keyed" until_ok 30 keyed
rm -f "$ini"
answer=$(wintool endsession "$caption")
check "the query is answered yes" test "$answer" == query=1
check "the program ends with status 0" exited_zero
check "the lines dropped and the port closed" test "$(tr -d '\r' <"$trace" | tail -5)" == \
    "EscapeCommFunction DTR=0
EscapeCommFunction RTS=0
PurgeComm 3
PurgeComm 12
CloseHandle"
check "ptt.ini not written" test ! -e "$ini"
finish
