# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a USB sound interface's GPIO, with
# the recording HID API of the test build standing in for the device (wine has no USB interfaces
# here). The interface stored in ptt.ini is listed and chosen; the button keys and releases it
# with the 5-byte output report; unplugged while keyed, it is reported, and nothing is left
# keyed; plugged in again, it keys again. Killed while keyed, the program leaves the pin to its
# release guard, which opens the interface again by its device path and drops it. The serial
# port is never touched.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

hid=$dir/hid.txt
gone=$dir/hid-gone
export BRELVIA_HID_TRACE='C:\brelvia\hid.txt' BRELVIA_HID_GONE='C:\brelvia\hid-gone'
hid_traced() { [[ $(tr -d '\r' <"$hid" 2>/dev/null) == "$1" ]]; }
# GPIO 3, the default pin: bit 2 of the levels and of the direction mask.
keyed='open hid0
write 00 00 04 04 00'
released='write 00 00 00 04 00
close'

printf '[BRELVIA_SETUP]\r\nCommPort=gpio:hid0\r\nHotKey=-1\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
geom "$(main_window)"

press
check "the interface listed and chosen is keyed" until_ok 30 hid_traced "$keyed"
press
check "and released" until_ok 30 hid_traced "$keyed
$released"
press
check "keyed again" until_ok 30 hid_traced "$keyed
$released
$keyed"

touch "$gone"
unplugged_at=$(date +%s%N)
report_shown() { [[ -n $(box) ]]; }
check "the unplugged interface is reported" until_ok 30 report_shown
echo "the report showed $((($(date +%s%N) - unplugged_at) / 1000000)) ms after the unplug (polled)"
said=$(wintool text Brelvia)
echo "the report: $said"
check "the report names it" test "$said" == 'Интерфейс GPIO отключён: hid0.'
check "the report is answered" until_ok 30 box_confirmed
check "the handle of the unplugged interface is closed" hid_traced "$keyed
$released
$keyed
close"

rm -f "$gone"
press
check "plugged in again, it keys again" until_ok 30 hid_traced "$keyed
$released
$keyed
close
$keyed"
press
check "and releases" until_ok 30 hid_traced "$keyed
$released
$keyed
close
$keyed
$released"
check "the serial port was never opened" test ! -s "$trace"

wintool close "$caption"
check "the close ends the program" exited_zero
check "the interface stays the chosen port" grep -q 'CommPort=gpio:hid0' "$ini"

# The program killed while keyed: its guard drops the pin.
: >"$hid"
start_program
check "start-up box, again" dismiss_startup_box
check "window shown, again" until_ok 60 state_is 'visible=1 iconic=0 taskbar=1'
geom "$(main_window)"
check "one release guard runs" until_ok 30 guards_are 1
press
check "keyed before the kill" until_ok 30 hid_traced "$keyed"
check "the program is ended at once" wintool kill "$caption"
killed_at=$(date +%s%N)
# As the recording HID API names hid0's device path.
path='\\?\hid#vid_0d8c&pid_000c&mi_03#7&2a1b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}'
check "the guard opened the interface by its path and dropped the pin" until_ok 30 hid_traced \
    "$keyed
open $path
$released"
hid_traced "$keyed
open $path
$released" && echo "the pin was dropped $((($(date +%s%N) - killed_at) / 1000000)) ms after the kill (polled)"
check "the guard has ended" until_ok 30 guards_are 0
program_ended() { ! kill -0 "$program" 2>/dev/null; }
check "the program has ended" until_ok 30 program_ended
wait "$program" || true
program=
finish
