# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a foot switch on CTS of a second
# port (FootSwitch=COM13 CTS), the recording comm API changing its lines as the test writes
# them and ending the program's WaitCommEvent at each change. The switch's port is opened with
# its RTS and DTR low and its mask set to CTS; pressed, the window's port keys as the button
# keys it, let go it releases; a bouncing contact keys once; unplugged while it keys, the line is
# released and the window says so, the port is looked for again, and back it keys again. Each
# press's time from the change the wait told of to the keyed line is measured.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

lines=$dir/lines.txt
gone=$dir/switch-gone
times=$dir/times.txt
export BRELVIA_COMM_SWITCH_PORT=COM13 BRELVIA_COMM_LINES='C:\brelvia\lines.txt' \
    BRELVIA_COMM_SWITCH_GONE='C:\brelvia\switch-gone' BRELVIA_COMM_TIMES='C:\brelvia\times.txt'
rm -f "$gone" "$times"
: >"$lines"
set_lines() { printf '%s' "$1" >"$lines"; }
# The window's port alone, and the switch's port alone.
keying() { tr -d '\r' <"$trace" 2>/dev/null | grep -v '^switch: ' || true; }
switch() { tr -d '\r' <"$trace" 2>/dev/null | grep '^switch: ' || true; }
keyed_as() { [[ $(keying) == "$1" ]]; }
cycle=$serial_keyed$'\n'$serial_released

printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nFootSwitch=COM13 CTS\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
geom "$(main_window)"
opened='switch: CreateFile \\.\COM13
switch: SetCommMask 8
switch: EscapeCommFunction RTS=0
switch: EscapeCommFunction DTR=0'
check "the switch's port is opened for CTS, its RTS and DTR low" until_ok 30 \
    bash -c "[[ \$(tr -d '\r' <'$trace' | grep '^switch: ') == '$opened' ]]"
check "an idle switch keys nothing" keyed_as ''

set_lines CTS
check "pressed, the window's port keys" until_ok 30 keyed_as "$serial_keyed"
check "the window shows On AIR" until_ok 10 shows_on_air
set_lines ''
check "let go, it is released" until_ok 30 keyed_as "$cycle"
check "the window shows Released" until_ok 10 shows_released

# More presses, for the time from each change to the keyed line.
expected=$cycle
for _ in 1 2 3 4 5 6 7 8; do
    set_lines CTS
    until_ok 30 keyed_as "$expected"$'\n'"$serial_keyed" || break
    set_lines ''
    expected=$expected$'\n'$cycle
    until_ok 30 keyed_as "$expected" || break
done
check "each press keyed once and each release released" keyed_as "$expected"

# A bouncing contact: on for 0.5 ms, off for 2.5 ms (long enough for any look at the line to
# see it), then held, all within the 4 ms a contact is left to settle.
set_lines 'CTS|-|-|-|-|-|CTS'
check "a bounce keys once" until_ok 30 keyed_as "$expected"$'\n'"$serial_keyed"
sleep 1
check "and stays keyed, once" keyed_as "$expected"$'\n'"$serial_keyed"
expected=$expected$'\n'$serial_keyed

touch "$gone"
check "unplugged while it keys, the line is released" until_ok 30 keyed_as "$expected
$serial_released"
expected=$expected$'\n'$serial_released
check "the window shows Released after the unplug" until_ok 10 shows_released
check "a balloon says the switch's port has gone" balloon_shown
looked_for() { (($(switch | grep -c 'CreateFile .* failed') >= 2)); }
check "the port is looked for again" until_ok 30 looked_for
set_lines ''
rm -f "$gone"
reopened() { [[ $(switch | tail -n 4) == "$opened" ]]; }
check "back, it is opened again" until_ok 30 reopened
set_lines CTS
check "and a press keys again" until_ok 30 keyed_as "$expected"$'\n'"$serial_keyed"
set_lines ''
check "and releases" until_ok 30 keyed_as "$expected"$'\n'"$cycle"

# The tray menu holds the switch's item between "Station..." and the close: three Ups from the
# top reach "Station...".
check "tray icon shown" until_ok 30 icon_shown
xdotool mousemove "$icon_x" "$icon_y" click 3
sleep 1
xdotool key Up Up Up Return
station() { xdotool search --name '^Станция$' 2>/dev/null | head -1; }
station_up() { [[ -n $(station) ]]; }
station_gone() { [[ -z $(station) ]]; }
check "the tray menu shows the switch above the close" until_ok 30 station_up
xdotool key Escape
check "the dialog goes with Esc" until_ok 30 station_gone

wintool close "$caption"
check "the close ends the program" exited_zero
check "the close closed the switch's port" bash -c \
    "tr -d '\r' <'$trace' | grep '^switch: ' | tail -n 1 | grep -qx 'switch: CloseHandle'"
# From each change the wait told of to the window's port's SetCommState, which raises DTR.
latencies=$(tr -d '\r' <"$times" | awk '
    / switch: CTS=1$/ { at = $1 }
    / SetCommState / && at { printf "%.2f\n", ($1 - at) / 1000; at = 0 }' | sort -n)
echo "press to line (ms, the change as the wait saw it to the line raised): $(echo "$latencies" | tr '\n' ' ')"
echo "median: $(echo "$latencies" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }') ms"
finish
