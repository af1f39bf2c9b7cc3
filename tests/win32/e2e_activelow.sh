# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): lines that key by going low
# (ActiveLow in ptt.ini) through the recording comm API. The block at the open enables an
# active-low line, so that it is high (released) from the open on; the keying brings it low and
# the release high again, and the port stays open, released, until the program ends (a close
# lets a Windows driver drop the lines). RTS active-high with DTR active-low key together. A kill while keyed leaves the levels the keying set: the program does nothing more.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# The start-up box confirmed and the window shown, with this ptt.ini.
started_with() {
    printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\n%b' "$1" >"$ini"
    rm -f "$trace"
    start_program
    dismiss_startup_box && window_shown
}
opened() {  # opened RTS DTR: the open of COM12 with these line controls in the block
    printf 'CreateFile \\\\.\\COM12\nSetupComm 2048 2048\nSetCommState 9600 RTS=%s DTR=%s\nSetCommTimeouts' "$1" "$2"
}
lines() {  # lines A B: the two EscapeCommFunction calls of a keying or a release
    printf 'EscapeCommFunction %s\nEscapeCommFunction %s' "$1" "$2"
}
closed='PurgeComm 3
PurgeComm 12
CloseHandle'

# Active-low RTS, DTR not ticked: RTS enabled in the block (high), low keyed, high released.
check "started with ActiveLow=RTS" started_with 'RTS=1\r\nDTR=0\r\nActiveLow=RTS\r\n'
geom "$(main_window)"
rts_keyed="$(opened 1 0)
$(lines RTS=0 DTR=0)"
rts_released="$(lines DTR=0 RTS=1)"
press
check "active-low RTS keyed: high from the open, then low" until_ok 20 traced "$rts_keyed"
check "the window shows On AIR" until_ok 10 shows_on_air
press
check "released: RTS high again, the port held open" until_ok 20 traced "$rts_keyed
$rts_released"
check "the window shows Released" until_ok 10 shows_released
press
check "keyed again without an open" until_ok 20 traced "$rts_keyed
$rts_released
$(lines RTS=0 DTR=0)"
press
wintool close "$caption"
check "a close ends the program" exited_zero
check "the end closes the port with RTS high" traced "$rts_keyed
$rts_released
$(lines RTS=0 DTR=0)
$rts_released
$rts_released
$closed"

# Mixed: RTS active-high and DTR active-low, both ticked.
check "started with ActiveLow=DTR" started_with 'RTS=1\r\nDTR=1\r\nActiveLow=dtr\r\n'
geom "$(main_window)"
mixed_keyed="$(opened 1 1)
$(lines RTS=1 DTR=0)"
press
check "mixed keyed: RTS high, DTR low" until_ok 20 traced "$mixed_keyed"
press
check "mixed released: DTR high, RTS low, the port held open" until_ok 20 traced "$mixed_keyed
$(lines DTR=1 RTS=0)"
wintool close "$caption"
check "a close ends the program" exited_zero
check "mixed: the end closes the port released" traced "$mixed_keyed
$(lines DTR=1 RTS=0)
$(lines DTR=1 RTS=0)
$closed"

# Killed while keyed: nothing follows the keying in the trace (the system closes the handle;
# see the README for what a Windows serial driver then does to the lines).
check "started with ActiveLow=RTS again" started_with 'RTS=1\r\nDTR=0\r\nActiveLow=RTS\r\n'
geom "$(main_window)"
press
check "keyed before the kill" until_ok 20 traced "$rts_keyed"
pid=$(program_pid) || pid=
check "the program's process found" test -n "$pid"
[[ -z $pid ]] || kill -9 "$pid"
check "the program is gone" until_ok 30 window_gone
sleep 1
check "after the kill the trace ends at the keying: RTS low, DTR low" traced "$rts_keyed"
program=

finish
