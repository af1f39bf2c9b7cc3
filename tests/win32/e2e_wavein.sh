# shellcheck shell=bash
# End to end under wine (run through wine-env.sh): waveIn captures real sound. A private
# PulseAudio server's null sink plays a loud tone into its default input; wine's pulse driver
# carries it to a capture at 8 kHz, 8-bit, mono with CALLBACK_WINDOW, whose level rises.
# Needs: BRELVIA_EXE (the level reporter), BRELVIA_PULSE_SCRIPT (scripts/pulse-test-server.sh);
# skipped as e2e_sound.sh says.
set -euo pipefail

work=$(mktemp -d)
reporter=
cleanup() {
    [[ -z $reporter ]] || kill "$reporter" 2>/dev/null || true
    "$WINESERVER" -k 2>/dev/null || true
    sound_cleanup
    wait 2>/dev/null || true
    rm -rf "$work"
}
"$WINESERVER" -p
# shellcheck source=e2e_sound.sh
source "$(dirname "$0")/e2e_sound.sh"
trap cleanup EXIT
sox -n -r 8000 -c 1 -b 16 "$work/tone.wav" synth 1 sine 1000 vol 0.9

cp "$BRELVIA_EXE" "$WINEPREFIX/drive_c/level.exe"
wine_t 120 'C:\level.exe' 96 >"$work/levels.txt" 2>/dev/null &
reporter=$!
# Capture runs once the first buffer came back (silence); then the tone plays until the
# reporter hears it and ends, or its deadline passes.
deadline=$((SECONDS + 60))
until grep -q '^level' "$work/levels.txt" || ! kill -0 "$reporter" 2>/dev/null ||
    ((SECONDS > deadline)); do sleep 0.2; done
while kill -0 "$reporter" 2>/dev/null && ((SECONDS <= deadline)); do
    paplay -d brelvia_null "$work/tone.wav" || true
done
status=0
wait "$reporter" || status=$?
reporter=
tr -d '\r' <"$work/levels.txt" | head -3
echo "...; last: $(tr -d '\r' <"$work/levels.txt" | tail -1)"
((status == 77)) && { echo "skipped: wine lists no input device"; exit 77; }
failures=0
first=$(tr -d '\r' <"$work/levels.txt" | awk '/^level/ {print $2; exit}')
if ((status == 0)); then echo "ok: the tone's level was heard"; else echo "FAILED: no loud level (status $status)"; failures=1; fi
if [[ -n $first ]] && ((first < 96)); then echo "ok: silence first ($first)"; else echo "FAILED: silence first"; failures=$((failures + 1)); fi
echo "$((2 - failures)) passed, $failures failed"
exit $((failures > 0))
