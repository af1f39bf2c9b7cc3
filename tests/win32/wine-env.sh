#!/bin/bash
# Runs the Windows build's programs and test scripts under wine, and owns wine's quirks:
#  - every run gets a private WINEPREFIX in a temporary folder, copied from a template prefix that
#    is prepared once (wineboot is slow) and then reused;
#  - no COMn may reach a real serial port, by two guards of their own: the run lives in a private
#    mount namespace where the machine's serial devices are /dev/null (without one it refuses to
#    run), and the prefix maps every COMn to a path that does not exist before any program runs
#    (see seal_com_mappings);
#  - no audio driver, so the programs see no input device unless a test provides one;
#  - with --display, an Xvfb server on a random free display number;
#  - `timeout` around every wine call, and `wineserver -k` at the end.
#
# Usage:
#   wine-env.sh [--display] PROGRAM.exe [ARGS...]   run one program; its exit status is passed on
#   wine-env.sh --can-run-win32                    exit 0 when this machine can start 32-bit wine
#   wine-env.sh [--display] SCRIPT.sh [ARGS...]     run a test script inside the environment; it
#       gets WINEPREFIX and DISPLAY and the shell function `wine_t SECONDS PROGRAM [ARGS...]`
#
# Environment: BRELVIA_WINE_TIMEOUT (seconds for a program run, default 300),
# BRELVIA_WINE_TEMPLATE (the template prefix, default in $TMPDIR).
set -euo pipefail

self=$(readlink -f "$0")
export WINEDEBUG=${WINEDEBUG:--all}
# Wine takes the user's interface language (GetUserDefaultUILanguage) from the Unix locale's
# messages, and no setting of the prefix changes that: the programs speak Russian, whatever
# the caller's locale, unless a test script exports another LC_MESSAGES before it starts one.
unset LC_ALL
export LC_MESSAGES=ru_RU.UTF-8
# No Mono or Gecko installer dialogs while a prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
timeout_s=${BRELVIA_WINE_TIMEOUT:-300}

# Whether this machine can start 32-bit wine at all (some kernels or hypervisors run no 32-bit
# code); the 64-bit build of the same sources is tested there instead.
if [[ ${1:-} == --can-run-win32 ]]; then
    timeout 30 /usr/lib/wine/wine --version >/dev/null 2>&1 && exit 0
    echo "wine-env: this machine runs no 32-bit code: the 32-bit build cannot be tested here;" \
        "scripts/test-win32.sh tests the 64-bit build of the same sources (build-win32/x64)" >&2
    exit 1
fi

# The prefix's architecture follows the program: a PE32+ file runs under the 64-bit wine.
program_arch() {
    case $(file -b "$1" 2>/dev/null) in
        PE32+*) echo win64 ;;
        *) echo win32 ;;
    esac
}
# Outside the namespace: enter a private one and come back to this script there.
if [[ ${BRELVIA_WINE_INSIDE:-} != 1 ]]; then
    export BRELVIA_WINE_INSIDE=1
    if unshare -m --propagation private true 2>/dev/null; then
        exec unshare -m --propagation private -- "$self" "$@"
    fi
    echo "wine-env: cannot make a private mount namespace (needs root and unshare): refusing to" \
        "run Windows programs that could reach this machine's serial ports" >&2
    exit 1
fi

for dev in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA*; do
    [[ -e $dev ]] || continue
    mount --bind /dev/null "$dev" || {
        echo "wine-env: cannot hide $dev in the private namespace: refusing to run" >&2
        exit 1
    }
done

display=0
if [[ ${1:-} == --display ]]; then
    display=1
    shift
fi
[[ $# -ge 1 ]] || { echo "usage: $0 [--display] PROGRAM.exe|SCRIPT.sh [ARGS...]" >&2; exit 2; }

case $1 in
    *.exe | *.EXE) arch=$(program_arch "$1") ;;
    *) arch=$(program_arch "${BRELVIA_EXE:-}") ;;
esac
export WINEARCH=${BRELVIA_WINEARCH:-$arch}
if [[ $WINEARCH == win64 ]]; then
    export WINELOADER=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64
else
    export WINELOADER=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver32
fi
if [[ $WINEARCH == win32 ]] && ! timeout 30 "$WINELOADER" --version >/dev/null 2>&1; then
    echo "wine-env: this machine cannot start 32-bit wine; test the 64-bit build" >&2
    exit 1
fi
# The template's version: a template made by an older form of this script is made again.
template_version=2
template=${BRELVIA_WINE_TEMPLATE:-${TMPDIR:-/tmp}/brelvia-wine-$WINEARCH-template-$(id -u)}

# Each time a wineserver starts, wine maps COM1, COM2, ... to the machine's serial devices
# (its on-board and USB serial nodes), after the ports the registry names. So the registry names
# COM1..COM255 (all it accepts), each to a path that does not exist, and COM256, the one number
# left for a detected device, is a folder wine cannot put its link over. Opening any COMn then
# fails as a port that does not exist.
no_port=/nonexistent/brelvia-no-port
seal_com_mappings() {  # seal_com_mappings PREFIX
    local n
    for n in $(seq 1 256); do
        rm -f "$1/dosdevices/com$n"
        [[ $n == 256 ]] || ln -s "$no_port" "$1/dosdevices/com$n"
    done
    mkdir -p "$1/dosdevices/com256/not-a-port"
}
ports_reg() {  # the registry's side of it, as a file for regedit
    local n
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
    for n in $(seq 1 255); do printf '"COM%d"="%s"\r\n' "$n" "$no_port"; done
}
# Fails when any COMn of a prefix leads anywhere: each of COM1..COM255 must be the link to the
# path that does not exist, COM256 the folder.
check_com_mappings() {  # check_com_mappings PREFIX
    local name target links=0 bad=0
    [[ ! -e ${no_port%/*} ]] || { echo "wine-env: ${no_port%/*} exists" >&2; bad=1; }
    [[ -d $1/dosdevices/com256 && ! -L $1/dosdevices/com256 ]] ||
        { echo "wine-env: com256 is not the guard folder" >&2; bad=1; }
    while read -r name target; do
        if [[ $target == "$no_port" ]]; then
            links=$((links + 1))
        else
            echo "wine-env: $name leads to ${target:-a file of the prefix}" >&2
            bad=1
        fi
    done < <(find "$1/dosdevices" -maxdepth 1 -name 'com*' ! -name com256 -printf '%f %l\n')
    ((links == 255)) || { echo "wine-env: $links COM links instead of 255" >&2; bad=1; }
    return $bad
}

wine_t() {
    local seconds=$1
    shift
    timeout -k 5 "$seconds" "$WINELOADER" "$@"
}

make_template() {
    local tmp="$template.new.$$"
    rm -rf "$tmp"
    mkdir -p "$tmp"
    WINEPREFIX=$tmp timeout -k 5 300 "$WINELOADER" wineboot -i >/dev/null 2>&1
    WINEPREFIX=$tmp timeout -k 5 60 "$WINELOADER" reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f \
        >/dev/null 2>&1
    WINEPREFIX=$tmp timeout -k 5 60 "$WINELOADER" reg add 'HKCU\Software\Wine\WineDbg' \
        /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    ports_reg >"$tmp/ports.reg"
    WINEPREFIX=$tmp timeout -k 5 60 "$WINELOADER" regedit /S "$tmp/ports.reg" >/dev/null 2>&1
    rm -f "$tmp/ports.reg"
    WINEPREFIX=$tmp timeout -k 5 60 "$WINESERVER" -w || true
    # The window font: wine's own Tahoma, where the prefix lacks one.
    if [[ -f /usr/share/wine/fonts/tahoma.ttf && ! -f $tmp/drive_c/windows/Fonts/tahoma.ttf ]]; then
        cp /usr/share/wine/fonts/tahoma*.ttf "$tmp/drive_c/windows/Fonts/"
    fi
    seal_com_mappings "$tmp"
    grep -q "\"COM255\"=\"$no_port\"" "$tmp/system.reg" || {
        echo "wine-env: the template prefix's registry does not hold the COM mappings" >&2
        return 1
    }
    echo "$template_version" >"$tmp/.brelvia-template"
    rm -rf "$template"
    mv "$tmp" "$template"
}

mkdir -p "$(dirname "$template")"
(
    flock 9
    [[ $(cat "$template/.brelvia-template" 2>/dev/null) == "$template_version" ]] || make_template
) 9>"$template.lock"

# The run's own prefix: a copy-on-write view of the template where the namespace allows it.
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/brelvia-wine.XXXXXX")
export WINEPREFIX=$run_dir/prefix
mkdir -p "$run_dir"/{upper,work,prefix}
if ! mount -t overlay overlay \
    -o "lowerdir=$template,upperdir=$run_dir/upper,workdir=$run_dir/work" "$WINEPREFIX"; then
    cp -a "$template/." "$WINEPREFIX/"
fi
check_com_mappings "$WINEPREFIX" || {
    echo "wine-env: the prefix's COM ports are not sealed: refusing to run" >&2
    exit 1
}

# The end of a run: every wine process gone first (wineserver -k, then waiting for the server
# to end), then the display, then the prefix. A prefix that is still busy is left behind with a
# warning: the clean-up never turns a run's result into a failure. Only a COM mapping that led
# anywhere does.
xvfb_pid=
status=0
# shellcheck disable=SC2317  # a trap's function: shellcheck sees no call
cleanup() {
    WINEPREFIX=$WINEPREFIX timeout -k 5 30 "$WINESERVER" -k >/dev/null 2>&1 || true
    WINEPREFIX=$WINEPREFIX timeout -k 5 30 "$WINESERVER" -w >/dev/null 2>&1 || true
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if ! check_com_mappings "$WINEPREFIX"; then
        echo "wine-env: FAILED: a COM port of the test prefix led to a file or device" >&2
        status=1
    fi
    umount "$WINEPREFIX" 2>/dev/null || umount -l "$WINEPREFIX" 2>/dev/null || true
    rm -rf "$run_dir" 2>/dev/null ||
        echo "wine-env: warning: $run_dir is still busy and was left behind" >&2
    exit "$status"
}
trap cleanup EXIT

if ((display)); then
    for _ in $(seq 50); do
        n=$((100 + RANDOM % 900))
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break
    done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -S /tmp/.X11-unix/X$n ]] && break
        sleep 0.1
    done
    export DISPLAY=":$n"
else
    unset DISPLAY
fi

case $1 in
    *.exe | *.EXE) wine_t "$timeout_s" "$@" || status=$? ;;
    *)
        export -f wine_t
        bash "$@" || status=$?
        ;;
esac
exit "$status"
