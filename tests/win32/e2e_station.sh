# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the station. A USB sound interface's
# GPIO pin (the recording HID API) keyed as an amplifier before the chosen serial port (the
# recording comm API), both traced into one file so that their order shows: keyed first, released
# last, after its tail; a port that cannot be opened part-way releases the amplifier with one
# report; the push-to-talk tail holds a release and a press during it keeps the line keyed.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# Both stand-ins write to the port's trace, each line as it happens.
export BRELVIA_HID_TRACE=$BRELVIA_COMM_TRACE
amp_keyed='open hid0
write 00 00 04 04 00'
amp_released='write 00 00 00 04 00
close'
now_ms() { echo $(($(date +%s%N) / 1000000)); }

printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nHotKey=-1\r\nOutput1=gpio:hid0 lead 25 tail 300\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
geom "$(main_window)"

press
check "the amplifier keys first, then the port" until_ok 30 traced "$amp_keyed
$serial_keyed"
check "on the air" until_ok 10 shows_on_air
press
check "the port is released first" until_ok 30 traced "$amp_keyed
$serial_keyed
$serial_released"
check "on the air while the amplifier waits its tail" shows_on_air
check "then the amplifier" until_ok 30 traced "$amp_keyed
$serial_keyed
$serial_released
$amp_released"
check "released" until_ok 10 shows_released
wintool close "$caption"
check "the close ends the program" exited_zero
check "the station is kept" grep -q 'Output1=gpio:hid0 lead 25 tail 300' "$ini"

# A port that cannot be opened after the amplifier: the amplifier is released, one report.
rm -f "$trace"
printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nHotKey=-1\r\nOutput1=gpio:hid0 lead 25\r\nOutput2=COM77\r\n' >"$ini"
start_program
check "start-up box (2)" dismiss_startup_box
check "window shown (2)" window_shown
geom "$(main_window)"
press
check "the failure part-way is reported" until_ok 30 box_up
echo "the report: $(wintool text Brelvia)"
check "the amplifier was released, the window's port never opened" until_ok 30 traced "$amp_keyed
CreateFile \\\\.\\COM77 failed
$amp_released"
check "the report is answered" until_ok 30 box_confirmed
sleep 0.5
check "one report only" test -z "$(box)"
check "released (2)" shows_released
wintool close "$caption"
check "the close ends the program (2)" exited_zero

# The push-to-talk tail: the release waits 1.5 s; a press during it keeps the line keyed.
rm -f "$trace"
printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nHotKey=-1\r\nPttTail=1500\r\n' >"$ini"
start_program
check "start-up box (3)" dismiss_startup_box
check "window shown (3)" window_shown
geom "$(main_window)"
press
check "keyed (3)" until_ok 30 traced "$serial_keyed"
pressed=$(now_ms)
press
check "released after the tail" until_ok 30 traced "$serial_keyed
$serial_released"
echo "the release came $(($(now_ms) - pressed)) ms after the press (polled)"
check "not before the tail" test $(($(now_ms) - pressed)) -ge 1500
press
check "keyed again" until_ok 30 traced "$serial_keyed
$serial_released
$serial_keyed"
press
sleep 0.3
press
sleep 2.5
check "a press during the tail keeps the line keyed" traced "$serial_keyed
$serial_released
$serial_keyed"
check "on the air (3)" shows_on_air
wintool close "$caption"
check "the close ends the program (3)" exited_zero
check "the close releases" traced "$serial_keyed
$serial_released
$serial_keyed
$serial_released"
finish
