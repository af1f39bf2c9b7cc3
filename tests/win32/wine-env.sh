#!/bin/bash
# Runs the Windows build's programs and test scripts under wine, and owns wine's quirks:
#  - every run gets a private WINEPREFIX in a temporary folder, copied from a template prefix that
#    is prepared once (wineboot is slow) and then reused;
#  - no COMn may reach a real serial port: the run lives in a private mount namespace where the
#    machine's serial devices are /dev/null, and wine's COM mappings are removed from the prefix;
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
# No Mono or Gecko installer dialogs while a prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
timeout_s=${BRELVIA_WINE_TIMEOUT:-300}

# Whether this machine can start 32-bit wine at all (some kernels or hypervisors run no 32-bit
# code); the 64-bit build of the same sources is tested there instead.
if [[ ${1:-} == --can-run-win32 ]]; then
    timeout 30 /usr/lib/wine/wine --version >/dev/null 2>&1
    exit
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
    echo "wine-env: no private mount namespace; relying on the prefix's removed COM mappings" >&2
    export BRELVIA_WINE_INSIDE=2
fi

if [[ ${BRELVIA_WINE_INSIDE} == 1 ]]; then
    for dev in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA*; do
        if [[ -e $dev ]]; then mount --bind /dev/null "$dev"; fi
    done
fi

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
    exit 77  # the tests' skip code
fi
template=${BRELVIA_WINE_TEMPLATE:-${TMPDIR:-/tmp}/brelvia-wine-$WINEARCH-template-$(id -u)}

# Wine maps COM1.. to the machine's serial devices: take every such mapping out of a prefix.
drop_com_mappings() {
    rm -f "$1"/dosdevices/com[0-9]* 2>/dev/null || true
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
    WINEPREFIX=$tmp timeout -k 5 60 "$WINELOADER" reg delete 'HKLM\Software\Wine\Ports' /f \
        >/dev/null 2>&1 || true
    WINEPREFIX=$tmp timeout -k 5 60 "$WINESERVER" -w || true
    # The window font: wine's own Tahoma, where the prefix lacks one.
    if [[ -f /usr/share/wine/fonts/tahoma.ttf && ! -f $tmp/drive_c/windows/Fonts/tahoma.ttf ]]; then
        cp /usr/share/wine/fonts/tahoma*.ttf "$tmp/drive_c/windows/Fonts/"
    fi
    drop_com_mappings "$tmp"
    mv "$tmp" "$template"
}

mkdir -p "$(dirname "$template")"
(
    flock 9
    [[ -f $template/system.reg ]] || make_template
) 9>"$template.lock"

# The run's own prefix: a copy-on-write view of the template where the namespace allows it.
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/brelvia-wine.XXXXXX")
export WINEPREFIX=$run_dir/prefix
mkdir -p "$run_dir"/{upper,work,prefix}
if [[ $BRELVIA_WINE_INSIDE != 1 ]] || ! mount -t overlay overlay \
    -o "lowerdir=$template,upperdir=$run_dir/upper,workdir=$run_dir/work" "$WINEPREFIX"; then
    cp -a "$template/." "$WINEPREFIX/"
fi
drop_com_mappings "$WINEPREFIX"

xvfb_pid=
cleanup() {
    WINEPREFIX=$WINEPREFIX timeout -k 5 30 "$WINESERVER" -k >/dev/null 2>&1 || true
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    umount "$WINEPREFIX" 2>/dev/null || true
    rm -rf "$run_dir"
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

status=0
case $1 in
    *.exe | *.EXE) wine_t "$timeout_s" "$@" || status=$? ;;
    *)
        export -f wine_t
        bash "$@" || status=$?
        ;;
esac
exit "$status"
