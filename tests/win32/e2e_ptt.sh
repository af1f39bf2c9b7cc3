# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the program keys a fixture port
# through the recording comm API, shows the keyed state in its window and its tray picture,
# refuses a second copy, and writes ptt.ini when it closes. Pixels are checked on screenshots.
# Needs: BRELVIA_EXE (the recording build), BRELVIA_SHOT (where to keep the window's picture).
set -euo pipefail

dir=$WINEPREFIX/drive_c/brelvia
mkdir -p "$dir"
cp "$BRELVIA_EXE" "$dir/BRELVIA.exe"
trace=$dir/trace.txt
export BRELVIA_COMM_TRACE='C:\brelvia\trace.txt' BRELVIA_COMM_PORT=COM12
shots=${BRELVIA_SHOTS_DIR:-$(mktemp -d)}
mkdir -p "$shots"
failures=0

check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# The registry lives while the wineserver does: keep it up for the whole run.
"$WINESERVER" -p
# Only the fixture ports: wine lists its own COM mappings there too.
wine_t 30 reg delete 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /va /f >/dev/null 2>&1 || true
wine_t 30 reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\Fixture5' /d COM5 /f >/dev/null
wine_t 30 reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\Fixture12' /d COM12 /f \
    >/dev/null

window_of() { xdotool search --name "$1" 2>/dev/null | head -1; }
wait_window() {
    for _ in $(seq 150); do
        [[ -n $(window_of "$1") ]] && return 0
        sleep 0.1
    done
    return 1
}
shot() { import -window root "$shots/$1.png"; }
# Pixels of one colour inside a rectangle of a screenshot: count NAME X Y W H COLOUR
count() {
    convert "$shots/$1.png" -crop "$4x$5+$2+$3" +repage -fill black +opaque "$6" \
        -fill white -opaque "$6" -format '%[fx:round(mean*w*h)]' info:
}
at_least() { (($(count "$@") >= 10)); }
none_of() { (($(count "$@") == 0)); }

# A private virtual desktop: wine draws the frames, and the shot shows the window as it is.
start=$(date +%s%N)
wine_t 120 explorer /desktop=brelvia,640x480 'C:\brelvia\BRELVIA.exe' &
program=$!

# No audio driver in the prefix: the start reports the missing input device, captioned with
# the application title, and the window opens all the same.
check "error box for the missing input device" wait_window '^Brelvia$'
echo "start-up to the first box: $((($(date +%s%N) - start) / 1000000)) ms"
xdotool key --window "$(window_of '^Brelvia$')" Return || true
check "main window" wait_window 'BRELVIA v1.5 - by ZORBUNE -'
window_of 'BRELVIA v1.5 - by ZORBUNE -' >/dev/null
sleep 1
shot released
# The client area's origin on the screen, found by the one large black area: the inside of the
# On AIR box (its border aside) at client (233,9), 71 x 18, black while released; the screen
# outside the 640 x 480 desktop is black as well.
read -r bw bh bx by < <(convert "$shots/released.png" -crop 640x480+0+0 +repage -fill red -opaque black -fill black \
    +opaque red -fill white -opaque red -morphology Erode Square:3 -bordercolor black -border 1 \
    -format '%@\n' info: | tr 'x+' '  ')
wx=$((bx - 1 - 3 - 233)) wy=$((by - 1 - 3 - 9))
echo "client area at $wx,$wy (black box ${bw}x$bh)"
# The window inside the desktop, frame included, at the layout's outer size.
convert "$shots/released.png" -crop "320x220+$((wx - 3))+$((wy - 22))" +repage "$BRELVIA_SHOT"

# Client coordinates: On AIR at (232,8) 73x20, "Push to talk" at (8,64) 297x25.
check "indicator dark while released" none_of released $((wx + 234)) $((wy + 10)) 69 16 '#00FF00'
xdotool mousemove $((wx + 150)) $((wy + 76)) click 1
sleep 1
shot keyed
check "indicator lime while keyed" at_least keyed $((wx + 234)) $((wy + 10)) 69 16 '#00FF00'
keyed_trace='CreateFile \\.\COM12
SetupComm 2048 2048
SetCommState 9600 RTS=0 DTR=1
SetCommTimeouts
EscapeCommFunction RTS=0
EscapeCommFunction DTR=1'
check "keying opened COM12 (the first listed) and set RTS low, DTR high" \
    test "$(tr -d '\r' <"$trace")" == "$keyed_trace"

# A second copy ends at once, with status 0, and shows nothing.
second_start=$(date +%s%N)
check "second copy exits 0" wine_t 30 'C:\brelvia\BRELVIA.exe'
echo "second copy ended after $((($(date +%s%N) - second_start) / 1000000)) ms"
check "still one main window" test "$(xdotool search --name 'BRELVIA v1.5' | wc -l)" -eq 1

xdotool mousemove $((wx + 150)) $((wy + 76)) click 1
sleep 1
shot released-again
check "releasing dropped DTR then RTS, purged and closed the port" \
    test "$(tr -d '\r' <"$trace")" == "$keyed_trace
EscapeCommFunction DTR=0
EscapeCommFunction RTS=0
PurgeComm 3
PurgeComm 12
CloseHandle"
check "indicator dark again" none_of released-again $((wx + 234)) $((wy + 10)) 69 16 '#00FF00'

# The hot key (first run: ESC) keys and releases through GetAsyncKeyState's poll.
xdotool mousemove $((wx + 20)) $((wy + 180)) click 1
xdotool key Escape
sleep 1
shot hotkey-keyed
check "hot key keys the line" at_least hotkey-keyed $((wx + 234)) $((wy + 10)) 69 16 '#00FF00'
xdotool key Escape
sleep 1
shot hotkey-released
check "hot key releases it" none_of hotkey-released $((wx + 234)) $((wy + 10)) 69 16 '#00FF00'
check "hot key went through the same toggle" test "$(grep -c '^CreateFile' "$trace")" -eq 2

# Memory of the running program, as the system counts it.
pid=$(pgrep -x BRELVIA.exe | head -1 || true)
[[ -n $pid ]] && echo "resident memory: $(awk '/VmRSS/ {print $2, $3}' "/proc/$pid/status")"

# The close box of the frame closes the window: the settings are written.
xdotool mousemove $((wx - 3 + 307)) $((wy - 22 + 11)) click 1
for _ in $(seq 100); do [[ -z $(window_of 'BRELVIA v1.5') ]] && break; sleep 0.1; done
check "window closed" test -z "$(window_of 'BRELVIA v1.5')"
ini=$dir/ptt.ini
check "ptt.ini written" test -f "$ini"
[[ -f $ini ]] && tr -d '\r' <"$ini"
check "ptt.ini holds the port and lines" grep -qzP 'CommPort=COM12\r?\nRTS=0\r?\nDTR=1\r?\n' "$ini"
check "ptt.ini holds the first-run hot key" grep -q 'HotKey=13' "$ini"

"$WINESERVER" -k || true
wait "$program" || true
[[ -n ${BRELVIA_SHOTS_DIR:-} ]] || rm -rf "$shots"
echo "$((17 - failures)) passed, $failures failed"
((failures == 0)) || { echo "trace:"; cat "$trace"; exit 1; }
