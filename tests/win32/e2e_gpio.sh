# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a USB sound interface's GPIO, with
# the recording HID API of the test build standing in for the device (wine has no USB interfaces
# here). The interface stored in ptt.ini is listed and chosen; the button keys and releases it
# with the 5-byte output report; unplugged while keyed, it is reported, and nothing is left
# keyed; plugged in again, it keys again. The serial port is never touched.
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
finish
