# shellcheck shell=bash
# The variables set here are used by the scripts that source this file.
# shellcheck disable=SC2034
# Shared by the end-to-end scripts of the program's window (sourced inside wine-env.sh --display):
# the program and the helper in the prefix, fixture ports, a virtual desktop that every wine
# program of the run shares, checks, waits with deadlines, and pixel counts on screenshots.
# Needs: BRELVIA_EXE (the recording build), BRELVIA_WINTOOL (tests/win32/wintool.cpp).

dir=$WINEPREFIX/drive_c/brelvia
mkdir -p "$dir"
cp "$BRELVIA_EXE" "$dir/BRELVIA.exe"
cp "$BRELVIA_WINTOOL" "$dir/wintool.exe"
trace=$dir/trace.txt
ini=$dir/ptt.ini
export BRELVIA_COMM_TRACE='C:\brelvia\trace.txt' BRELVIA_COMM_PORT=COM12
shots=$(mktemp -d)
failures=0
passes=0
caption='BRELVIA v1.5 - by ZORBUNE -'
program=

check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passes=$((passes + 1))
    else
        echo "FAILED: $what"
        failures=$((failures + 1))
    fi
}

finish() {
    # What was on screen at a failure, for a log that has no screenshots.
    if ((failures)); then
        echo "at the end: main window: $(state 2>/dev/null || echo 'not there')"
        echo "at the end: box: $(wintool text Brelvia 2>/dev/null || echo 'none')"
    fi
    "$WINESERVER" -k 2>/dev/null || true
    [[ -z $program ]] || wait "$program" 2>/dev/null || true
    rm -rf "$shots"
    echo "$passes passed, $failures failed"
    if ((failures)); then
        [[ -f $trace ]] && { echo "trace:"; cat "$trace"; }
        exit 1
    fi
    exit 0
}

# The registry lives while the wineserver does: keep it up for the whole run.
"$WINESERVER" -p
wine_t 30 reg delete 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /va /f >/dev/null 2>&1 || true
wine_t 30 reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\Fixture12' /d COM12 /f \
    >/dev/null
# Every program of the run opens in one virtual desktop with its taskbar and notification area,
# so the program is started directly (its exit status is ours to see) and the helper finds it.
wine_t 30 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d brelvia /f >/dev/null
wine_t 30 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v brelvia /d 640x480 /f >/dev/null

wintool() { wine_t 30 'C:\brelvia\wintool.exe' "$@" 2>/dev/null | tr -d '\r'; }
state() { wintool state "$caption"; }

# until SECONDS COMMAND...: polls COMMAND until it succeeds or the deadline passes.
until_ok() {
    local deadline=$((SECONDS + $1))
    shift
    while ((SECONDS < deadline)); do
        "$@" && return 0
        sleep 0.2
    done
    "$@"
}
state_is() { [[ $(state) == "$1" ]]; }
window_gone() { ! wintool state "$caption" >/dev/null; }
traced() { [[ $(tr -d '\r' <"$trace" 2>/dev/null) == "$1" ]]; }
# The recording port's trace of a keying of COM12 with RTS=0 and DTR=1 in ptt.ini, and of the
# release that follows it.
serial_keyed='CreateFile \\.\COM12
SetupComm 2048 2048
SetCommState 9600 RTS=0 DTR=1
SetCommTimeouts
EscapeCommFunction RTS=0
EscapeCommFunction DTR=1'
serial_released='EscapeCommFunction DTR=0
EscapeCommFunction RTS=0
PurgeComm 3
PurgeComm 12
CloseHandle'

# Starts the program (with ARGS for wine_t) in the background; its pid is $program.
start_program() {
    wine_t 120 'C:\brelvia\BRELVIA.exe' &
    program=$!
}
# The Unix process of the program: the child of the `timeout` that wine_t runs in the
# background job $program, checked by its command line.
program_pid() {
    local t p
    t=$(pgrep -P "$program" | head -1) && p=$(pgrep -P "$t" | head -1) &&
        tr '\0' ' ' <"/proc/$p/cmdline" | grep -q 'BRELVIA\.exe *$' && echo "$p"
}
# Confirms the start-up box about the missing input device (no audio driver in the prefix).
box() { xdotool search --name '^Brelvia$' 2>/dev/null | head -1; }
box_up() { [[ -n $(box) ]]; }
box_says() { [[ $(wintool text Brelvia) == "$1" ]]; }
# The box's OK button is pressed through the helper, never by a key: a Return sent to a box that
# is already going away stays in the program's input under wine and answers the next box the
# moment it opens.
#
# Whether the box is gone is asked of the system, not of X: an `xdotool search` that meets a
# window going away as it reads the names prints nothing, and a box still open would count as
# answered; the window then never shows behind it.
box_confirmed() {
    box_gone && return 0
    wintool answer Brelvia >/dev/null || true
    sleep 0.3
    box_gone
}
box_gone() { ! wintool text Brelvia >/dev/null; }
dismiss_startup_box() {
    until_ok 60 bash -c '[[ -n $(xdotool search --name "^Brelvia$" 2>/dev/null) ]]' ||
        lost_start "no start-up box within 60 s"
    until_ok 30 box_confirmed
}
# A start that shows nothing fails the script here, saying so, rather than letting every later
# check wait out its own deadline until the test's time limit ends it without a word.
lost_start() {
    local running=ended
    [[ -n $program ]] && kill -0 "$program" 2>/dev/null && running='still running'
    echo "FAILED: the program's window never showed: $1 (the program: $running;" \
        "its window: $(state 2>/dev/null || echo 'none'))"
    failures=$((failures + 1))
    finish
}
# Waits (bounded) until the window shows normally, with its taskbar button.
window_shown() {
    until_ok 60 state_is 'visible=1 iconic=0 taskbar=1' ||
        lost_start "not shown within 60 s of its start-up box"
}
# Waits for the program to end; true when it ended with status 0.
exited_zero() {
    local deadline=$((SECONDS + 60))
    while ((SECONDS < deadline)) && kill -0 "$program" 2>/dev/null; do sleep 0.2; done
    local status=0
    wait "$program" || status=$?
    program=
    echo "program exit status: $status"
    ((status == 0))
}

# Closes the window, waits for the program to end with status 0, and shows ptt.ini.
closed_with_ini() {
    wintool close "$caption"
    exited_zero || return 1
    [[ -f $ini ]] && tr -d '\r' <"$ini"
    return 0
}
# Whether ptt.ini holds the line $1.
ini_has() { tr -d '\r' <"$ini" | grep -qx "$1"; }

# geom XWINDOW: sets gx gy (on the screen) gw gh of an X window. (xdotool's geometry of a
# window inside the desktop window counts the desktop's offset twice.)
geom() {
    local info
    info=$(xwininfo -id "$1")
    gx=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    gy=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    gw=$(awk '/Width:/ {print $NF}' <<<"$info")
    gh=$(awk '/Height:/ {print $NF}' <<<"$info")
}
main_window() { xdotool search --name "^$caption\$" 2>/dev/null | head -1; }
# A click on "Push to talk" (client (8,64) 297x25; the client area is 3,22 inside the frame) of
# the window whose geometry geom read last.
press() { xdotool mousemove $((gx + 3 + 150)) $((gy + 22 + 76)) click 1; }
# The lime pixels of On AIR (client (232,8) 73x20) in that window: some while it shows the line
# keyed, none while it shows Released.
lime() {
    shot indicator
    convert "$shots/indicator.png" -crop "69x16+$((gx + 3 + 234))+$((gy + 22 + 10))" +repage \
        -fill black +opaque '#00FF00' -fill white -opaque '#00FF00' \
        -format '%[fx:round(mean*w*h)]' info:
}
shows_on_air() { (($(lime) > 0)); }
shows_released() { (($(lime) == 0)); }

shot() { import -window root "$shots/$1.png"; }
# The balloon tips beside the tray icon: "balloons=N".
balloons() { wintool balloons "$caption"; }
# Wine's tray shows a balloon a moment after it is asked for, and a wine program started in
# that moment (as each count of the balloons is) keeps it from coming (seen here): so they are
# counted only every 3 s.
balloon_shown() {
    for _ in $(seq 10); do
        sleep 3
        [[ $(balloons) != 'balloons=0' ]] && return 0
    done
    return 1
}
# The tray icon: the blue picture at the right end of the taskbar (the desktop's bottom 20 rows).
tray_box() {  # prints "W H X Y" of the blue pixels there
    shot tray-find
    convert "$shots/tray-find.png" -crop 160x20+480+460 +repage \
        -fx 'b > r + 0.25 && b > g + 0.1 ? 1 : 0' -format '%@\n' info: | tr 'x+' '  '
}
# True once the icon shows; sets icon_x and icon_y, its middle on the screen.
icon_shown() {
    local iw ih ix iy
    read -r iw ih ix iy < <(tray_box)
    ((iw > 4 && iw <= 20 && ih > 4 && ih <= 20)) || return 1
    icon_x=$((480 + ix + iw / 2)) icon_y=$((460 + iy + ih / 2))
    echo "tray icon at $icon_x,$icon_y (${iw}x$ih)"
}
# icon_is red|blue: most of the shown icon's coloured pixels are of that hue (after icon_shown).
icon_is() {
    shot icon
    local n
    n=$(hue icon "$1" $((icon_x - 8)) $((icon_y - 8)) 16 16)
    ((n >= 10)) && (($(hue icon "$([[ $1 == red ]] && echo blue || echo red)" \
        $((icon_x - 8)) $((icon_y - 8)) 16 16) == 0))
}
# Pixels inside a rectangle of a screenshot whose colour is mostly red, or mostly blue:
# hue NAME red|blue X Y W H
hue() {
    local expr
    case $2 in
        red) expr='r > g + 0.25 && r > b + 0.25' ;;
        blue) expr='b > r + 0.25 && b > g + 0.1' ;;
    esac
    convert "$shots/$1.png" -crop "$5x$6+$3+$4" +repage -fx "$expr ? 1 : 0" \
        -format '%[fx:round(mean*w*h)]' info:
}

# The release guards of this run's prefix (their pids): the program's own executable started
# with the flag.
guards() {
    local p
    for p in /proc/[0-9]*; do
        tr '\0' '\n' <"$p/cmdline" 2>/dev/null | grep -qx -- '--release-guard' || continue
        tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        echo "${p#/proc/}"
    done
}
guards_are() { [[ $(guards | wc -l) == "$1" ]]; }

# The real rigctld with its dummy rig on a free localhost port, or on PORT when given ($port),
# ended when the script exits; a script skips (77) where it is not installed.
start_rigctld() {  # start_rigctld [PORT]
    if ! command -v rigctld >/dev/null; then
        echo "rigctld is not installed (scripts/install-deps.sh)"
        exit 77
    fi
    port=${1:-$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
    rigctld -m 1 -P RIG -T 127.0.0.1 -t "$port" &
    rig=$!
    trap stop_rig EXIT
}
stop_rig() { kill "$rig" 2>/dev/null || true; wait "$rig" 2>/dev/null || true; }

# A stand-in for rigctld (rigctld_standin.py says how it is steered) in the folder $state, on
# a free localhost port ($port), ended when the script exits.
start_standin() {
    state=$(mktemp -d)
    echo none >"$state/fault"
    python3 "$(dirname "$0")/rigctld_standin.py" "$state" &
    rig=$!
    trap stop_standin EXIT
    until_ok 30 test -s "$state/port" || return 1
    port=$(cat "$state/port")
}
stop_standin() {
    stop_rig
    rm -rf "$state"
}
# Whether the stand-in's command $1 came.
came() { grep -qx -- "$1" "$state/commands" 2>/dev/null; }
# The rig's transmit state as rigctld tells it: 0 or 1.
rig_ptt() {
    local line
    exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
    echo t >&3
    read -r -t 5 line <&3 || line=
    exec 3>&-
    echo "$line"
}
rig_is() { [[ $(rig_ptt 2>/dev/null) == "$1" ]]; }
