# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a report of the port watch left
# open holds neither the watch nor the release it tries again. Keyed through rigctld (a
# stand-in), the link drops and the release over a new connection is refused: the report that
# the link was lost opens and is left open, and the window goes on showing the rig keyed. Then
# the rig takes the release, from the same rigctld accepting again or from one started anew on
# its port: the window shows Released while the box is still open. The serial port is never
# touched.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

check "the stand-in listens" start_standin
# What btnPTT says: "Push to talk" while released.
caption_is() { wintool children "$caption" | grep -qx "Button|$1"; }
rig_says() { [[ $(cat "$state/ptt") == "$1" ]]; }
keyed() { caption_is 'Breack to talk' && rig_says 1; }
released() { caption_is 'Push to talk' && rig_says 0; }
now_ms() { date +%s%3N; }

printf '[BRELVIA_SETUP]\r\nCommPort=rigctld:127.0.0.1:%s\r\nHotKey=-1\r\n' "$port" >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
geom "$(main_window)"

for back in accepts restarted; do
    press
    check "keyed ($back)" until_ok 30 keyed
    echo refuse >"$state/fault"
    : >"$state/commands"
    touch "$state/drop"
    check "the watch reports the link lost" until_ok 30 box_up
    check "... in its box" box_says "Связь с rigctld потеряна: 127.0.0.1:$port."
    check "the release is tried and refused" until_ok 30 came 'T 0'
    sleep 2
    check "the window shows the rig keyed while it refuses" keyed
    echo none >"$state/fault"
    if [[ $back == restarted ]]; then touch "$state/restart"; fi
    since=$(now_ms)
    check "Released with the box still open (rigctld $back)" until_ok 30 released
    echo "rigctld $back: Released $(($(now_ms) - since)) ms later"
    check "... the box still open" box_says "Связь с rigctld потеряна: 127.0.0.1:$port."
    check "the box is answered" until_ok 30 box_confirmed
done

wintool close "$caption"
check "the close ends the program" exited_zero
check "the serial port was never opened" test ! -s "$trace"
stop_standin
finish
