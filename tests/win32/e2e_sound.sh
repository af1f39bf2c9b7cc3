# shellcheck shell=bash
# The variables set here are used by the scripts that source this file.
# shellcheck disable=SC2034
# The fixture's variables (trace, gx, gy) are e2e_lib.sh's.
# shellcheck disable=SC2154
# Sound for the end-to-end scripts of the program's VOX (sourced after e2e_lib.sh): a private
# PulseAudio server, heard through wine's pulse driver, whose default input is the monitor of its
# null sink brelvia_null (scripts/pulse-test-server.sh), and tones played into a sink. Skips the
# script (77) where wine's pulse driver or pulseaudio is missing.
# Needs: BRELVIA_PULSE_SCRIPT (scripts/pulse-test-server.sh).

if ! ls /usr/lib/*/wine/*/winepulse.drv >/dev/null 2>&1 || ! command -v paplay >/dev/null ||
    ! command -v pulseaudio >/dev/null; then
    echo "skipped: no wine pulse driver or no pulseaudio"
    exit 77
fi

eval "$("$BRELVIA_PULSE_SCRIPT")"
export PULSE_SERVER
player=
stop_sound() {
    [[ -z $player ]] || kill "$player" 2>/dev/null || true
    [[ -z $player ]] || wait "$player" 2>/dev/null || true
    player=
}
# shellcheck disable=SC2329,SC2317 # run by the trap
sound_cleanup() {
    stop_sound
    kill "$PULSE_PID" 2>/dev/null || true
    rm -rf "$PULSE_DIR"
}
trap sound_cleanup EXIT
wine_t 30 reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null
sox -n -r 8000 -c 1 -b 16 "$PULSE_DIR/tone.wav" synth 60 sine 1000 vol 0.9
# play_tone [SINK]: a minute of a loud tone into SINK (brelvia_null, whose monitor is the
# default input), in place of the tone playing before.
play_tone() {
    stop_sound
    paplay -d "${1:-brelvia_null}" "$PULSE_DIR/tone.wav" </dev/null >/dev/null 2>&1 &
    player=$!
}
# The keyings and releases of the recording port so far.
keyings() { tr -d '\r' <"$trace" 2>/dev/null | grep -c '^EscapeCommFunction DTR=1' || true; }
releases() { tr -d '\r' <"$trace" 2>/dev/null | grep -c '^CloseHandle' || true; }
keyed_times() { (($(keyings) >= $1)); }
released_times() { (($(releases) >= $1)); }
# Ticks "Enabled VOX" (client (16,104) 89x17) of the window whose geometry geom read last.
tick_vox() { xdotool mousemove $((gx + 3 + 16 + 10)) $((gy + 22 + 88 + 16 + 8)) click 1; }
# Settings that key COM12's DTR, with a sensitivity a quiet input never reaches.
vox_ini='[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nVOX_Sensitivity=25\r\n'
