# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the release guard (the program's own
# executable started with the flag) is killed by its pid while the program keys a radio through
# the real rigctld. The program starts a new guard at once and tells it of the keying, so a
# program ended at once after that still leaves the rig released; released and closed as usual
# instead, the rig is released by the program alone and no guard is left. With the executable
# gone no guard can start again, and the window says that the rig is unguarded.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

start_rigctld
check "rigctld answers" until_ok 30 rig_is 0
printf '[BRELVIA_SETUP]\r\nCommPort=rigctld:127.0.0.1:%s\r\nHotKey=-1\r\n' "$port" >"$ini"
# What the program and its guards say on stderr.
log=$dir/stderr.txt

# start_keyed WHEN: starts the program (its stderr in $log), and keys the rig with its button.
start_keyed() {
    wine_t 120 'C:\brelvia\BRELVIA.exe' 2>>"$log" &
    program=$!
    check "start-up box, $1" dismiss_startup_box
    check "window shown, $1" window_shown
    geom "$(main_window)"
    check "one release guard runs, $1" until_ok 30 guards_are 1
    press
    check "the rig transmits, $1" until_ok 30 rig_is 1
}
# One guard runs, and it is not the one with pid $1.
replaced() { guards_are 1 && [[ $(guards) != "$1" ]]; }
# kill_guard WHEN: kills the guard by its pid, and waits for the program to start another.
kill_guard() {
    local killed at
    killed=$(guards)
    at=$(date +%s%N)
    kill -KILL "$killed"
    check "a new guard runs after the guard's kill, $1" until_ok 30 replaced "$killed"
    replaced "$killed" &&
        echo "a new guard ran $((($(date +%s%N) - at) / 1000000)) ms after the kill (polled)"
}
program_ended() { ! kill -0 "$program" 2>/dev/null; }
box_says() { [[ $(wintool text Brelvia) == "$1" ]]; }

# The guard, then the program, killed: the new guard releases the rig.
start_keyed "first start"
kill_guard "first start"
killed_at=$(date +%s%N)
check "the program is ended at once" wintool kill "$caption"
check "the new guard released the rig" until_ok 10 rig_is 0
rig_is 0 && echo "the rig read 0 after $((($(date +%s%N) - killed_at) / 1000000)) ms (polled)"
check "the new guard has ended" until_ok 10 guards_are 0
check "the program has ended" until_ok 30 program_ended
wait "$program" || true
program=

# The guard killed, then a release and a close as usual: the program alone releases the rig,
# and the guard it started in place of the killed one ends with it, having released nothing.
: >"$log"
start_keyed "second start"
kill_guard "second start"
press
check "the program releases the rig" until_ok 30 rig_is 0
wintool close "$caption"
check "the close ends the program" exited_zero
check "no release guard is left" until_ok 10 guards_are 0
check "no guard released anything" bash -c "! grep -q '^brelvia-guard: released' '$log'"

# No guard can start again: the window says the rig is unguarded, and the line stays keyed.
start_keyed "third start"
rm "$dir/BRELVIA.exe"
kill -KILL "$(guards)"
unguarded="Не удаётся запустить сторожевой процесс; при аварийном завершении программы останется в передаче: rigctld 127.0.0.1:$port."
check "the window says the rig is unguarded" until_ok 30 box_says "$unguarded"
check "the box is answered" until_ok 30 box_confirmed
check "the rig still transmits" rig_is 1
check "and the window shows it" shows_on_air
press
check "the program releases the rig, unguarded" until_ok 30 rig_is 0
wintool close "$caption"
check "the close ends the program, unguarded" exited_zero
check "the serial port was never opened" test ! -s "$trace"
stop_rig
finish
