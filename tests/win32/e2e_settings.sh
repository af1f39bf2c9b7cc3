# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a window stored off every monitor
# comes up centred on the primary monitor's work area, and a stored port that the registry does
# not list stays in ptt.ini at close.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

printf '[BRELVIA_SETUP]\r\nCommPort=COM7\r\nPosition_X=3000\r\nPosition_Y=2000\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
# The window exists (hidden) while the start-up box is up and is placed before it is shown:
# its place is read once it is shown.
check "the window shown" until_ok 60 state_is 'visible=1 iconic=0 taskbar=1'
read -r l t r b wl wt wr wb < <(wintool rect "$caption")
echo "window: $l $t $r $b, work area: $wl $wt $wr $wb"
check "centred across the work area" test "$l" -eq $(((wl + wr - (r - l)) / 2))
# Down: inside the work area (wine's taskbar may take its share of the screen only after the
# program has placed its window, so the middle is not checked).
check "the whole window within the work area's height" test "$t" -ge "$wt" -a "$b" -le "$wb"

wintool close "$caption"
check "the close ends the program" exited_zero
[[ -f $ini ]] && tr -d '\r' <"$ini"
check "the stored port that is not listed is kept" grep -q 'CommPort=COM7' "$ini"
check "the position saved is where the window was" \
    grep -qzP "Position_X=$l\r?\nPosition_Y=$t\r?\n" "$ini"
finish
