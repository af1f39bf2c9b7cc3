# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a radio behind the real rigctld whose
# link fails while it is keyed. The program talks to rigctld through the Linux suites' proxy
# (tests/e2e/rigctld_proxy.py), which drops the connection 0.5 s after the "T 1" (once, or after
# each), or drops it and refuses new ones for a while; or rigctld itself is killed and started
# again on its port (which forgets the keying). rigctld keeps the rig transmitting when its client
# goes, so:
#  - a lost link is released with one report, and only a press keys again: one "T 1" in 10 s;
#  - out of reach while keyed, the window shows On AIR and the tray the red picture, with one
#    report, left open; once rigctld answers the rig is released without a press;
#  - out of reach, the first close is abandoned with a report, the second ends the program, and
#    the release guard releases the rig once rigctld answers.
# The serial port is never touched.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

start_rigctld
check "rigctld answers" until_ok 30 rig_is 0
link=$(mktemp -d)
python3 "$(dirname "$0")/../e2e/rigctld_proxy.py" "$port" "$link" &
proxy=$!
stop_all() {
    kill "$proxy" 2>/dev/null || true
    wait "$proxy" 2>/dev/null || true
    rm -rf "$link"
    stop_rig
}
trap stop_all EXIT
check "the proxy listens" until_ok 30 test -s "$link/port"
proxy_port=$(cat "$link/port")

# link_fault none|drop-once|drop-each|cut: the proxy's fault, once it is in force.
link_fault() {
    echo "$1" >"$link/fault"
    check "the proxy's fault: $1" until_ok 10 fault_in_force "$1"
}
fault_in_force() { [[ $(cat "$link/applied" 2>/dev/null) == "$1" ]]; }
# How many "T 1" the proxy forwarded since its lines were last emptied.
keyings() {
    local n
    n=$(grep -c ' T 1$' "$link/lines" 2>/dev/null) || true
    echo "${n:-0}"
}
boxes() { xdotool search --name '^Brelvia$' 2>/dev/null | wc -l; }
box_up() { [[ -n $(box) ]]; }
keyed() { rig_is 1 && shows_on_air; }
# Starts the program on the rigctld target 127.0.0.1:PORT; its window's geometry for press.
start_on() {
    printf '[BRELVIA_SETUP]\r\nCommPort=rigctld:127.0.0.1:%s\r\nHotKey=-1\r\n' "$1" >"$ini"
    : >"$link/lines"
    start_program
    check "start-up box" dismiss_startup_box
    check "window shown" window_shown
    geom "$(main_window)"
}
end_program() {
    until_ok 30 box_confirmed || true
    wintool close "$caption" || true
    check "$1: the close ends the program" exited_zero
}

# A lost link: one press, watched for 10 s while each report is answered as it comes.
for fault in drop-once drop-each; do
    link_fault "$fault"
    start_on "$proxy_port"
    press
    reports=0 said=
    watch_end=$((SECONDS + 10))
    while ((SECONDS < watch_end)); do
        if box_up; then
            said=$(wintool text Brelvia) || true
            reports=$((reports + 1))
            until_ok 30 box_confirmed || true
        fi
        sleep 0.2
    done
    echo "$fault: $(keyings) T 1 in 10 s from one press, $reports reports"
    check "$fault: one press sent one T 1" test "$(keyings)" == 1
    check "$fault: the rig ends released" rig_is 0
    check "$fault: the window ends Released" shows_released
    check "$fault: one report" test "$reports" == 1
    check "$fault: it says the link was lost" \
        test "$said" == "Связь с rigctld потеряна: 127.0.0.1:$proxy_port."
    link_fault none
    end_program "$fault"
done

# For 3 s: On AIR in the window and the red tray picture at each look.
shows_keyed_throughout() {
    local end=$((SECONDS + 3))
    while ((SECONDS < end)); do
        shows_on_air || return 1
        icon_is red || return 1
    done
}
rig_answers() { [[ -n $(rig_ptt 2>/dev/null) ]]; }
# Released in the window and the rig; $rekeyed is set once a look finds the rig keyed.
rekeyed=0
released_unkeyed() {
    if rig_is 1; then rekeyed=1; fi
    shows_released && rig_is 0
}

# Out of reach while keyed, then back: refused by the proxy (the rig goes on transmitting), or
# rigctld killed and started again (it forgets the keying, the rig reads 0 as soon as it is back).
for variant in refused restarted; do
    target=$proxy_port
    [[ $variant == refused ]] || target=$port
    start_on "$target"
    check "$variant: tray icon shown" until_ok 30 icon_shown
    press
    check "$variant: keyed" until_ok 30 keyed
    if [[ $variant == refused ]]; then link_fault cut; else stop_rig; fi
    check "$variant: the loss is reported" until_ok 30 box_up
    check "$variant: On AIR and the red tray picture while out of reach" shows_keyed_throughout
    check "$variant: one report" test "$(boxes)" == 1
    if [[ $variant == refused ]]; then
        link_fault none
    else
        start_rigctld "$port"
        trap stop_all EXIT
        check "$variant: rigctld answers again" until_ok 30 rig_answers
    fi
    rekeyed=0
    check "$variant: released once rigctld answers, without a press" until_ok 20 released_unkeyed
    sleep 1
    check "$variant: and stays released" released_unkeyed
    check "$variant: the tray picture blue" icon_is blue
    if [[ $variant == refused ]]; then
        check "$variant: one T 1" test "$(keyings)" == 1
    else
        # rigctld started again has forgotten the keying: the rig is never to read 1.
        check "$variant: never keyed again" test "$rekeyed" == 0
    fi
    check "$variant: the one report is still open" test "$(boxes)" == 1
    check "$variant: it names rigctld" bash -c '[[ $0 == *rigctld*127.0.0.1:$1* ]]' \
        "$(wintool text Brelvia)" "$target"
    end_program "$variant"
done

# Out of reach while keyed, closed twice: the guard releases the rig once rigctld answers.
start_on "$proxy_port"
press
check "close: keyed" until_ok 30 keyed
link_fault cut
check "close: the loss is reported" until_ok 30 box_up
check "close: the report is answered" until_ok 30 box_confirmed
check "close: On AIR" shows_on_air
wintool close "$caption" || true
check "close: the first close is abandoned with a report" until_ok 30 box_up
check "close: it names rigctld" bash -c '[[ $0 == *rigctld*127.0.0.1:$1* ]]' \
    "$(wintool text Brelvia)" "$proxy_port"
check "close: the window stays" state_is 'visible=1 iconic=0 taskbar=1'
check "close: the report is answered" until_ok 30 box_confirmed
wintool close "$caption" || true
check "close: the second close ends the program" exited_zero
check "close: the release guard goes on trying" guards_are 1
check "close: the rig still transmits" rig_is 1
link_fault none
check "close: the guard releases the rig once rigctld answers" until_ok 10 rig_is 0
check "close: the guard ends" until_ok 30 guards_are 0
check "the serial port was never opened" test ! -s "$trace"
stop_all
finish
