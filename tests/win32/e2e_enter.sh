# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): Enter on the focused "Push to talk"
# clicks it once, as Space does. The focus is back on the button after the start-up box, and
# after the operator went to another window and came back. A held
# Enter (its key-downs repeating) clicks once; Enter with the focus on another control clicks
# nothing. With "ENTER key" as the hot key, Enter on the button toggles once: neither lost nor
# counted twice. The keys go through wine's input queue, so the hot key's poll sees them too;
# the recording port traces what was keyed.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

readonly VK_TAB=9 VK_RETURN=13
keyed=$serial_keyed released=$serial_released
key() { wintool key "$caption" "$@"; }
focus_is() { [[ $(wintool focus "$caption") == "$1" ]]; }
focus_not() { ! focus_is "$1"; }
# stays_traced TEXT: the trace is TEXT and still is after the hot key's poll (150 ms) has run
# several times, so a second count of the same press would have shown.
stays_traced() {
    until_ok 10 traced "$1" || return 1
    sleep 1
    traced "$1"
}
# The program with ptt.ini holding HOTKEY_ROW, up and past its start-up box.
start_with_hot_key() {
    printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nHotKey=%s\r\n' "$1" >"$ini"
    rm -f "$trace"
    start_program
    check "start-up box (hot key row $1)" dismiss_startup_box
    check "window shown" window_shown
    geom "$(main_window)"
}

# The first-run hot key, ESC: Enter is the button's alone.
start_with_hot_key 13
check "after the box, the focus is back on the button" until_ok 10 focus_is 'Push to talk'
check "another window takes the foreground and gives it back" wintool away "$caption"
check "and the focus is still on the button" until_ok 10 focus_is 'Push to talk'
key $VK_RETURN
check "Enter keys the line" stays_traced "$keyed"
check "the window shows On AIR" until_ok 10 shows_on_air
key $VK_RETURN
check "Enter again releases it" stays_traced "$keyed
$released"
check "the window shows Released" until_ok 10 shows_released
key $VK_RETURN 6
check "a held Enter (five repeats) keys once" stays_traced "$keyed
$released
$keyed"
key $VK_RETURN
check "and the next Enter releases" stays_traced "$keyed
$released
$keyed
$released"
key $VK_TAB
check "Tab moves the focus on" until_ok 10 focus_not 'Push to talk'
key $VK_RETURN
check "Enter on another control keys nothing" stays_traced "$keyed
$released
$keyed
$released"
wintool close "$caption" >/dev/null
check "closed" exited_zero

# "ENTER key" as the hot key (row 7): the press that clicks the button is the hot key's too,
# and it toggles once.
start_with_hot_key 7
check "the focus is on the button" until_ok 10 focus_is 'Push to talk'
key $VK_RETURN
check "Enter as the hot key, on the button, keys once" stays_traced "$keyed"
check "the window shows On AIR" until_ok 10 shows_on_air
key $VK_RETURN
check "and releases once" stays_traced "$keyed
$released"
key $VK_RETURN 6
check "a held Enter keys once" stays_traced "$keyed
$released
$keyed"
key $VK_RETURN
check "and the next releases" stays_traced "$keyed
$released
$keyed
$released"
wintool close "$caption" >/dev/null
check "closed" exited_zero
finish
