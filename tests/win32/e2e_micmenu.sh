# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the tray's Microphone submenu,
# driven by the keyboard, over wine's waveIn devices of a private PulseAudio server that has a
# USB headset beside the default input (a radio interface's codec). The submenu lists the
# default input first, then each input by name; choosing the headset keeps VoxInput= with its
# name in ptt.ini, and capture moves to it: the server records from the headset's source, a
# tone on the headset keys the line, one on the codec never does.
# Needs: BRELVIA_EXE (the recording build), BRELVIA_WINTOOL, BRELVIA_PULSE_SCRIPT
# (scripts/pulse-test-server.sh); skipped as e2e_sound.sh says.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
# shellcheck source=e2e_sound.sh
source "$(dirname "$0")/e2e_sound.sh"

# The headset: a null sink whose monitor is remapped into the source brelvia_headset.
headset=USBHeadset
pactl load-module module-null-sink sink_name=brelvia_headset_sink >/dev/null
pactl load-module module-remap-source master=brelvia_headset_sink.monitor \
    source_name=brelvia_headset source_properties=device.description=$headset >/dev/null

# The sources that clients record from, by name: the program's capture (the remapped sources'
# own streams are the server's).
recorded_from() {
    local sources
    sources=$(pactl list short sources)
    pactl list short source-outputs | while read -r _ source _ driver _; do
        [[ $driver == protocol-native.c ]] || continue
        awk -v i="$source" '$1 == i {print $2}' <<<"$sources"
    done
}
records_from() { [[ $(recorded_from) == "$1" ]]; }

# shellcheck disable=SC2059 # the settings hold no %
printf "$vox_ini" >"$ini"
start_program
check "window shown, without a box (the inputs are there)" \
    until_ok 60 state_is 'visible=1 iconic=0 taskbar=1'
check "capture records from the default input" until_ok 30 records_from brelvia_mic
check "tray icon shown" until_ok 30 icon_shown
geom "$(main_window)"
tick_vox

# The menu opens at a right click on the icon; each step waits a second for it to open.
# Microphone is its fourth item, and Right opens it on its first item, the default input; Up
# from there goes round to the last, the headset (wine lists the server's sources in their
# order, the headset's added last).
submenu_keys() {
    xdotool mousemove "$icon_x" "$icon_y" click 3
    sleep 1
    xdotool key Down Down Down Down Right
    sleep 1
    shot "submenu-$1"
    xdotool key "${@:2}"
}
submenu_keys last Up Return
check "choosing the last input moves capture to the headset's source" \
    until_ok 10 records_from brelvia_headset

play_tone brelvia_null
sleep 3
check "a tone on the codec, the default input, keys nothing" test "$(keyings)" == 0
play_tone brelvia_headset_sink
check "a tone on the headset keys the line" until_ok 30 keyed_times 1
stop_sound
check "released when it stops" until_ok 30 released_times 1

check "the window closes" wintool close "$caption"
check "and the program ends with 0" exited_zero
tr -d '\r' <"$ini"
check "ptt.ini names the headset" ini_has "VoxInput=$headset"

# Started again, capture opens the headset at once; the first item brings the default input
# back, stored as the empty name.
start_program
check "started again" until_ok 60 state_is 'visible=1 iconic=0 taskbar=1'
check "capture opens the headset kept in ptt.ini" until_ok 30 records_from brelvia_headset
check "tray icon shown again" until_ok 30 icon_shown
submenu_keys first Return
check "the first item moves capture back to the default input" \
    until_ok 10 records_from brelvia_mic
check "the window closes again" wintool close "$caption"
check "and the program ends with 0 again" exited_zero
check "ptt.ini keeps the default input" ini_has "VoxInput="
finish
