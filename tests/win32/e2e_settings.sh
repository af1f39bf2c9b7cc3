# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a window stored off every monitor
# comes up centred on the primary monitor's work area; a stored port that the registry does not
# list selects none, so a press keys nothing and says so, and it stays in ptt.ini at close; a
# time-out that cannot be read is off, a balloon says so, and it stays in ptt.ini as written, as
# does a GPIO pin that names no pin.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

printf '[BRELVIA_SETUP]\r\nCommPort=COM7\r\nPosition_X=3000\r\nPosition_Y=2000\r\n' >"$ini"
printf 'TransmitTimeout=2.5\r\nGpioPin=9\r\n' >>"$ini"
start_program
check "start-up box" dismiss_startup_box
# The window exists (hidden) while the start-up box is up and is placed before it is shown:
# its place is read once it is shown.
check "the window shown" window_shown
read -r l t r b wl wt wr wb < <(wintool rect "$caption")
echo "window: $l $t $r $b, work area: $wl $wt $wr $wb"
check "centred across the work area" test "$l" -eq $(((wl + wr - (r - l)) / 2))
# Down: inside the work area (wine's taskbar may take its share of the screen only after the
# program has placed its window, so the middle is not checked).
check "the whole window within the work area's height" test "$t" -ge "$wt" -a "$b" -le "$wb"

# The balloon of the start, about the time-out. Wine's tray shows a balloon a moment after it is
# asked for, and a wine program started in that moment may keep it from coming: counted every
# 3 s.
balloon_shown() {
    for _ in $(seq 10); do
        [[ $(wintool balloons "$caption") != 'balloons=0' ]] && return 0
        sleep 3
    done
    return 1
}
check "a balloon says the time-out is off" balloon_shown

# "Push to talk": client (8,64) 297x25; the client area is 3,22 inside the frame.
geom "$(main_window)"
xdotool mousemove $((gx + 3 + 150)) $((gy + 22 + 76)) click 1
check "a press with no port chosen is reported" until_ok 30 bash -c '[[ -n $(xdotool search --name "^Brelvia$" 2>/dev/null) ]]'
check "the box says no port is chosen" test "$(wintool text Brelvia)" == 'Порт не выбран.'
check "the box is answered" until_ok 30 box_confirmed
check "no port was opened" test ! -s "$trace"

wintool close "$caption"
check "the close ends the program" exited_zero
[[ -f $ini ]] && tr -d '\r' <"$ini"
check "the stored port that is not listed is kept" grep -q 'CommPort=COM7' "$ini"
check "the position saved is where the window was" \
    grep -qzP "Position_X=$l\r?\nPosition_Y=$t\r?\n" "$ini"
check "the time-out that cannot be read is kept as written" grep -q 'TransmitTimeout=2.5' "$ini"
check "the GPIO pin that names no pin is kept as written" grep -q 'GpioPin=9' "$ini"
finish
