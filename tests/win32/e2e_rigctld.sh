# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the program keys a radio through the
# real rigctld (dummy rig, on a free localhost port) over Winsock, asked back with rigctld's own
# "t" command; the log-off while keyed releases the rig, and so does the release guard when the
# program is ended at once while keyed. The serial port is never touched.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

start_rigctld
check "rigctld answers" until_ok 30 rig_is 0

printf '[BRELVIA_SETUP]\r\nCommPort=rigctld:127.0.0.1:%s\r\nHotKey=-1\r\n' "$port" >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
geom "$(main_window)"
check "one release guard runs" until_ok 30 guards_are 1
press
check "the rig transmits" until_ok 30 rig_is 1
press
check "the rig receives" until_ok 30 rig_is 0
press
check "the rig transmits again" until_ok 30 rig_is 1
answer=$(wintool endsession "$caption")
check "the log-off's query is answered yes" test "$answer" == query=1
check "the program ends with status 0" exited_zero
check "the log-off released the rig" rig_is 0
check "no release guard is left" until_ok 10 guards_are 0
check "the serial port was never opened" test ! -s "$trace"

# Ended at once while keyed, as a crash or the task manager does: the release guard (the
# program's own executable, started again as its child) releases the rig, within a second.
start_program
check "start-up box, second start" dismiss_startup_box
check "window shown, second start" window_shown
geom "$(main_window)"
press
check "the rig transmits before the kill" until_ok 30 rig_is 1
killed_at=$(date +%s%N)
check "the program is ended at once" wintool kill "$caption"
check "the guard released the rig" until_ok 10 rig_is 0
echo "the rig read 0 after $((($(date +%s%N) - killed_at) / 1000000)) ms (polled)"
check "the guard has ended" until_ok 10 guards_are 0
stop_rig
finish
