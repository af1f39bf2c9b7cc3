# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the hot key heard as raw input
# while another window has the foreground. The presses go through the system's input queue into
# a window of the helper's own; the program is in the background. A tap keys and the next
# releases; a held key (its key-downs repeating) toggles once; with "Hold to talk" the line
# follows the key; the mouse's side buttons and F13 are rows of their own. A key no row has (Q)
# is learned through the selector's last row, keys and releases, shows its name, is stored and
# is still the hot key after a restart. The recording port traces what was keyed.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

readonly VK_ESCAPE=27 VK_F12=123 VK_F13=124 VK_Q=81
keyed=$serial_keyed released=$serial_released
away() { wintool pressaway "$caption" "$@" >/dev/null; }
# stays_traced TEXT: the trace is TEXT and still is a second later, so a second count of the
# same press would have shown.
stays_traced() {
    until_ok 10 traced "$1" || return 1
    sleep 1
    traced "$1"
}
# The program with ptt.ini holding HOTKEY_ROW and HOLD (0 or 1), up and past its start-up box.
start_with() {
    printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nHotKey=%s\r\nHoldToTalk=%s\r\n' \
        "$1" "$2" >"$ini"
    start_again "$1"
}
# The program with ptt.ini as it is.
start_again() {
    rm -f "$trace"
    start_program
    check "start-up box (hot key row $1)" dismiss_startup_box
    check "window shown" window_shown
}
stop() {
    wintool close "$caption" >/dev/null
    check "closed" exited_zero
}

start_with 13 0
away $VK_ESCAPE
check "ESC in another window keys the line" stays_traced "$keyed"
away $VK_ESCAPE
check "the next ESC releases it" stays_traced "$keyed
$released"
away $VK_ESCAPE 6
check "a held ESC (five repeats) keys once" stays_traced "$keyed
$released
$keyed"
away $VK_F12
check "another key does nothing" stays_traced "$keyed
$released
$keyed"
stop

start_with 13 1
away $VK_ESCAPE 6
check "hold to talk: keyed while held, released at its key-up" stays_traced "$keyed
$released"
stop

for row_input in "70 x1 x2" "71 x2 x1" "72 $VK_F13 $VK_F12"; do
    read -r row own other <<<"$row_input"
    start_with "$row" 0
    away "$other"
    check "row $row: the other input does nothing" stays_traced ""
    away "$own"
    check "row $row: its own input keys" stays_traced "$keyed"
    away "$own"
    check "row $row: and releases" stays_traced "$keyed
$released"
    stop
done

# "Learn a key...", the selector's last row, chosen with End once a click and Escape have opened
# and closed its list (the hot key is F13: neither press is one of it).
learn_row() {
    geom "$(main_window)"
    xdotool mousemove $((gx + 3 + 124)) $((gy + 22 + 50)) click 1
    sleep 1
    xdotool key Escape
    sleep 0.5
    xdotool key End
    sleep 1
}
# The selector's accessible value is the row it shows.
shows_row() { wintool names "$caption" | grep -qxF "ComboBox|Hot Key|$1"; }
start_with 72 0
learn_row
away $VK_Q
check "the learned key's name is shown" until_ok 30 shows_row Q
check "the press that taught keyed nothing" stays_traced ""
away $VK_F13
check "F13 is no hot key now" stays_traced ""
away $VK_Q
check "the learned key keys" stays_traced "$keyed"
away $VK_Q
check "and releases" stays_traced "$keyed
$released"
stop
check "the learned key is stored" ini_has "HotKeyLearned=vk 81 Q"
check "beside the row older programs read" ini_has "HotKey=72"
start_again 72
check "after a restart it is shown" until_ok 30 shows_row Q
away $VK_Q
check "and keys" stays_traced "$keyed"
stop
finish
