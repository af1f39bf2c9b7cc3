# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the same failure again while its
# report is open adds no box on top of it. The port has gone: a click of "Push to talk" is
# reported; with the report left open and another window in front, the hot key (ESC) fails the
# same way, and the one box stays the only one. Answered, the next failure is reported again.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$dir/gone"
export BRELVIA_COMM_GONE='C:\brelvia\gone'
printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nHotKey=13\r\n' >"$ini"
boxes() { xdotool search --name '^Brelvia$' 2>/dev/null | wc -l; }
attempts() { grep -c '^CreateFile .* failed' "$trace" || true; }
attempts_are() { [[ $(attempts) == "$1" ]]; }

start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
touch "$dir/gone"

geom "$(main_window)"
# "Push to talk": client (8,64) 297x25; the client area is 3,22 inside the frame.
xdotool mousemove $((gx + 3 + 150)) $((gy + 22 + 76)) click 1
check "the first attempt fails" until_ok 30 attempts_are 1
check "and is reported" until_ok 30 bash -c '[[ $(xdotool search --name "^Brelvia$" 2>/dev/null | wc -l) -ge 1 ]]'
check "the box names the missing port" \
    test "$(wintool text Brelvia)" == 'Попытка открыть несуществующий COM-порт.'

# The desktop in front, so the hot key is no answer to the box; then the same failure.
xdotool mousemove 600 200 click 1
xdotool key Escape
check "the hot key's attempt fails the same way" until_ok 30 attempts_are 2
# The report of that attempt would be opened in the same event as the failure.
check "still one box" test "$(boxes)" -eq 1
check "the box is answered" until_ok 30 box_confirmed
check "no box left" test "$(boxes)" -eq 0

xdotool key Escape
check "a third attempt after the answer" until_ok 30 attempts_are 3
check "is reported again" until_ok 30 bash -c '[[ $(xdotool search --name "^Brelvia$" 2>/dev/null | wc -l) -ge 1 ]]'
check "the box is answered" until_ok 30 box_confirmed
finish
