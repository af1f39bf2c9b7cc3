# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): while the program's own report is
# the foreground window, a press of the hot key is the report's only when the report takes that
# key (Enter, Esc, Space); any other key presses the toggle. With F5 as the hot key, F5 on the
# open report keys the line and leaves the report open, and Enter on it then closes it and keys
# nothing; with ENTER as the hot key, Enter on the report only closes it. The port is gone for
# the click that opens the report and back for the next; the recording port traces what was
# keyed.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

readonly VK_RETURN=13 VK_F5=116 ROW_ENTER=7 ROW_F5=52
export BRELVIA_COMM_GONE='C:\brelvia\gone'
failed='CreateFile \\.\COM12 failed'
# stays_traced TEXT: the trace is TEXT and still is after the hot key's poll has run several
# times.
stays_traced() {
    until_ok 10 traced "$1" || return 1
    sleep 1
    traced "$1"
}
# open_report ROW: the program with hot key ROW, past its start-up box, and the report of a
# click of "Push to talk" made while the port was gone, open in front. The port is back.
open_report() {
    printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nHotKey=%s\r\n' "$1" >"$ini"
    rm -f "$trace"
    start_program
    check "start-up box (hot key row $1)" dismiss_startup_box
    window_shown
    touch "$dir/gone"
    geom "$(main_window)"
    press
    check "the press fails" until_ok 30 traced "$failed"
    check "and is reported" until_ok 30 box_up
    rm "$dir/gone"
}

open_report $ROW_F5
wintool key Brelvia $VK_F5
check "F5 on the report keys the line" stays_traced "$failed
$serial_keyed"
check "and leaves the report open" box_up
wintool key Brelvia $VK_RETURN
check "Enter closes the report" until_ok 30 box_gone
check "and keys nothing" stays_traced "$failed
$serial_keyed"
wintool close "$caption" >/dev/null
check "closed" exited_zero

open_report $ROW_ENTER
wintool key Brelvia $VK_RETURN
check "Enter as the hot key on the report closes it" until_ok 30 box_gone
check "and keys nothing" stays_traced "$failed"
wintool close "$caption" >/dev/null
check "closed" exited_zero
finish
