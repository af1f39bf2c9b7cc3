#!/bin/bash
# Press to line of the Windows program's hot key under wine: the helper presses ESC in a window
# of its own (the program in the background) and the recording port stamps each call; the figure
# is from the press to the call that raises the line (DTR), on one steady clock. Prints numbers
# only. Run it inside the wine test environment, with the recording build and the helper:
#   BRELVIA_EXE=build-win32/tests/win32/BRELVIA_rec.exe \
#   BRELVIA_WINTOOL=build-win32/tests/win32/brelvia_wintool.exe \
#   tests/win32/wine-env.sh --display bench/win32/bench_hotkey_wine.sh [PRESSES]
set -euo pipefail
# shellcheck source=../../tests/win32/e2e_lib.sh
source "$(dirname "$0")/../../tests/win32/e2e_lib.sh"

presses=${1:-20}
times=$dir/times.txt
export BRELVIA_COMM_TIMES='C:\brelvia\times.txt'
printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\nRTS=0\r\nDTR=1\r\nHotKey=13\r\n' >"$ini"
rm -f "$trace" "$times"
start_program
dismiss_startup_box
until_ok 60 state_is 'visible=1 iconic=0 taskbar=1'
raised() { grep -c 'DTR=1' "$times" 2>/dev/null || true; }
delays=()
for ((i = 0; i < presses * 2; i++)); do
    before=$(raised)
    sent=$(wintool pressaway "$caption" 27 | sed -n 's/^sent=//p')
    if ((i % 2 == 0)); then
        until_ok 10 bash -c "(( \$(grep -c 'DTR=1' '$times') > $before ))"
        at=$(grep 'DTR=1' "$times" | tail -1 | cut -d' ' -f1)
        delays+=($((at - sent)))
    fi
    sleep 0.3
done
wintool close "$caption" >/dev/null
exited_zero >/dev/null
printf '%s\n' "${delays[@]}" | sort -n | awk '
    { v[NR] = $1; sum += $1 }
    END { printf "hot key under wine, press to line (%d presses): mean %.2f ms, median %.2f ms, min %.2f ms, max %.2f ms\n",
          NR, sum / NR / 1000, v[int((NR + 1) / 2)] / 1000, v[1] / 1000, v[NR] / 1000 }'
"$WINESERVER" -k 2>/dev/null || true
