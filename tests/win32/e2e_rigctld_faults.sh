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

# The stand-in: answers "T 1", "T 0" and "t" while $state/fault holds "none", takes them and
# answers nothing while it holds "silent"; every command goes to $state/commands, and each
# connection the program closes adds a line to $state/hangups.
state=$(mktemp -d)
echo none >"$state/fault"
port_file=$state/port
python3 - "$state" <<'PY' &
import os, socket, sys, threading
state = sys.argv[1]
server = socket.create_server(("127.0.0.1", 0))
with open(os.path.join(state, "port.tmp"), "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(os.path.join(state, "port.tmp"), os.path.join(state, "port"))
def note(name, text):
    with open(os.path.join(state, name), "a") as f:
        f.write(text + "\n")
def talk(conn):
    with conn, conn.makefile("rb") as lines:
        for line in lines:
            command = line.decode().strip()
            note("commands", command)
            if open(os.path.join(state, "fault")).read().strip() == "silent":
                continue
            answer = {"T 1": "RPRT 0", "T 0": "RPRT 0", "t": "0"}.get(command, "RPRT -11")
            conn.sendall((answer + "\n").encode())
    note("hangups", "closed")
while True:
    conn, _ = server.accept()
    threading.Thread(target=talk, args=(conn,), daemon=True).start()
PY
rig=$!
stop_rig() { kill "$rig" 2>/dev/null || true; wait "$rig" 2>/dev/null || true; rm -rf "$state"; }
trap stop_rig EXIT
check "the stand-in listens" until_ok 30 test -s "$port_file"
port=$(cat "$port_file")
came() { grep -qx -- "$1" "$state/commands" 2>/dev/null; }
hangups() { [[ -f $state/hangups ]] && wc -l <"$state/hangups" || echo 0; }
box_says() { [[ $(wintool text Brelvia) == "$1" ]]; }
box_up() { [[ -n $(box) ]]; }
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
check "window shown" until_ok 60 state_is 'visible=1 iconic=0 taskbar=1'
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
stop_rig
finish
