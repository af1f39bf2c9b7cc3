# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a rigctld that takes the program's
# commands and never answers them. The window goes on handling messages while the program waits
# for the answer (asked while rigctld still holds the connection), the keying is reported and
# shown as may-be-keyed until a retried release is confirmed, and a close while keyed waits for
# the release's answer, is abandoned once with the report, and ends at the second close. The
# serial port is never touched.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

check "the stand-in listens" start_standin
hangups() { [[ -f $state/hangups ]] && wc -l <"$state/hangups" || echo 0; }
# Asks the window whether it handles messages while rigctld holds the connection (the program
# has not hung up since $1 hang-ups): it must answer before the program gives up.
answers_while_held() {
    local answer waiting
    answer=$(wintool responds "$caption")
    waiting=$([[ $(hangups) == "$1" ]] && echo yes || echo no)
    check "the window handles messages while $2" test "$answer" == responds=1
    check "... asked before the program gave up on rigctld" test "$waiting" == yes
}
# The report that rigctld did not answer, answered.
reported_lost() {
    check "$1" until_ok 30 box_up
    check "the report says the connection is lost" box_says "Связь с rigctld потеряна: 127.0.0.1:$port."
    check "the box is answered" until_ok 30 box_confirmed
}

printf '[BRELVIA_SETUP]\r\nCommPort=rigctld:127.0.0.1:%s\r\nHotKey=-1\r\n' "$port" >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown
geom "$(main_window)"

echo silent >"$state/fault"
before=$(hangups)
press
check "the keying reaches rigctld" until_ok 30 came 'T 1'
answers_while_held "$before" "rigctld holds the keying"
reported_lost "the keying is reported"
# "T 1" went out and was never answered: the rig may transmit (rigctld holds PTT after its
# client has gone), and the window shows it so while the release is retried.
check "On AIR while the release is not confirmed" until_ok 10 shows_on_air

# rigctld answers again: the retried release is taken without a press. Keyed while it answers,
# then a close while it is silent.
echo none >"$state/fault"
check "the retried release is taken" until_ok 30 shows_released
check "the rig said it stopped" until_ok 30 came 't'
press
check "keyed once rigctld answers" until_ok 30 came 'T 1'
until_ok 30 bash -c "[[ \$(grep -cx 'T 1' '$state/commands') == 2 ]]"
echo silent >"$state/fault"
before=$(hangups)
: >"$state/commands"
wintool close "$caption"
check "the release reaches rigctld" until_ok 30 came 'T 0'
answers_while_held "$before" "the close waits for rigctld"
reported_lost "the close is abandoned with the report"
check "the window stays" state_is 'visible=1 iconic=0 taskbar=1'
wintool close "$caption"
check "the second close ends the program" exited_zero
check "the serial port was never opened" test ! -s "$trace"
stop_standin
finish
