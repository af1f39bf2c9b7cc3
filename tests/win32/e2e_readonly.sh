# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a ptt.ini the operator made
# read-only is a failed save: the close says it cannot write the file and is abandoned, the next
# close ends the program, and the file keeps its text and stays read-only.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

before=$(printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nPosition_X=40\r\nPosition_Y=30\r\n')
printf '%s' "$before" >"$ini"
wine_t 30 attrib +R 'C:\brelvia\ptt.ini' >/dev/null
attributes() { wine_t 30 attrib 'C:\brelvia\ptt.ini' 2>/dev/null | tr -d '\r'; }
read_only() { [[ $(attributes) =~ ^[^:]*R ]]; }
check "the file is read-only at the start" read_only
unchanged() { [[ $(cat "$ini") == "$before" ]]; }

start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
wintool close "$caption"
check "the close reports the failed save" until_ok 30 box_up
check "the report names the file" box_says 'Unable to write to C:\brelvia\ptt.ini.'
check "the report is answered" until_ok 30 box_confirmed
check "the close was abandoned: the window stays" state_is 'visible=1 iconic=0 taskbar=1'
check "the file is as it was" unchanged
wintool close "$caption"
check "a second close ends the program" exited_zero
check "the file is still as it was" unchanged
echo "after: $(attributes)"
check "the file is still read-only" read_only
check "nothing left beside it" test ! -e "$ini.tmp"
finish
