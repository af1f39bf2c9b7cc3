# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): VOX through wine's pulse driver
# from a private PulseAudio server, and an input that stops sending for good. A tone keys the
# line; then the server is killed under the stream and a new one started in its place, as a
# sound device's driver that hangs: wine's waveIn hands no buffer back on that stream ever again
# and says nothing. The program finds the stall, releases the line with one report, closes the
# input and opens it anew, and the tone keys the line again.
# Needs: BRELVIA_EXE (the recording build), BRELVIA_WINTOOL, BRELVIA_PULSE_SCRIPT
# (scripts/pulse-test-server.sh); skipped as e2e_sound.sh says.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
# shellcheck source=e2e_sound.sh
source "$(dirname "$0")/e2e_sound.sh"

stalled_text='Микрофон перестал передавать звук.'
# A box that says $1, answered.
box_answered() {
    box_up || return 1
    box_says "$1" || { echo "box says: $(wintool text Brelvia)"; return 1; }
    until_ok 30 box_confirmed
}

# shellcheck disable=SC2059 # the settings hold no %
printf "$vox_ini" >"$ini"
start_program
check "window shown, without a box (the input is there)" \
    until_ok 60 state_is 'visible=1 iconic=0 taskbar=1'
geom "$(main_window)"
tick_vox
play_tone
check "the tone keys the line through VOX" until_ok 60 keyed_times 1

# The server goes under the stream; a new one takes its place at once.
kill -9 "$PULSE_PID"
eval "$("$BRELVIA_PULSE_SCRIPT" "$PULSE_DIR")"
play_tone
check "the line is released" until_ok 30 released_times 1
check "one box says the microphone stopped sending" until_ok 30 box_answered "$stalled_text"
check "the input opened anew keys the line again" until_ok 60 keyed_times 2
no_box_for_5s() { ! until_ok 5 box_up; }
check "no second report" no_box_for_5s
stop_sound
check "released when the tone stops" until_ok 30 released_times 2
check "the window closes" wintool close "$caption"
check "and the program ends with 0" exited_zero
finish
