# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the program is killed at moments
# spread over the save of a large ptt.ini at its close, and every time the file is the old one or
# the new one, whole; a temporary file a kill left beside it is gone once the program starts again.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

temp=$ini.tmp
old=$shots/old.ini
new=$shots/new.ini
# Sections of other programs make the file large (about 16 MB), with bytes of an ANSI code page;
# the program's own section stands among them, its keys in an order of their own. The save
# changes RTS (a word reads as unticked and is saved as 0) and adds MinimizeOnStart.
{
    printf '; kept as it is\r\n[Log]\r\n'
    awk 'BEGIN { for (i = 1; i <= 100000; i++) printf "entry%d=\317\360\350\345\354 %0100d\r\n", i, i }'
    printf '[brelvia_setup]\r\nHotKey=13\r\nCommPort=COM12\r\nRTS=yes\r\nDTR=1\r\n'
    printf 'VOX_Sensitivity=25\r\nVOX_Delay_Level=1000\r\nPosition_X=5\r\nPosition_Y=5\r\n'
    printf '[After]\r\nlast=1\r\n'
} >"$old"
echo "file of $(stat -c %s "$old") bytes"

# Starts the program and waits until its window shows.
started() {
    start_program
    dismiss_startup_box && window_shown
}

cp "$old" "$ini"
check "the first start" started
wintool close "$caption"
# How long a save takes here, from the temporary file's coming to its going (polled).
until [[ -e $temp ]] || ! kill -0 "$program" 2>/dev/null; do :; done
began=$(date +%s%N)
while [[ -e $temp ]]; do :; done
save_ms=$((($(date +%s%N) - began) / 1000000))
check "an uninterrupted save ends the program" exited_zero
cp "$ini" "$new"
echo "a save takes about $save_ms ms"
check "the save changed the file" bash -c "! cmp -s '$old' '$new'"
check "the save kept the other lines and the key order" \
    bash -c "diff <(tr -d '\r' <'$old') <(tr -d '\r' <'$new') | grep '^[<>]' | tr '\n' ' ' |
             grep -qx '< RTS=yes > RTS=0 > MinimizeOnStart=0 '"

# Kills: one as the close is asked for, then at fractions of the save's time after the temporary
# file appears, up to past its end.
under_way=0
for eighths in now 0 1 2 3 4 6 8 12; do
    cp "$old" "$ini"
    rm -f "$temp"
    started || { check "start before the kill at $eighths/8" false; continue; }
    pid=$(program_pid) || { check "the program's process found" false; continue; }
    wintool close "$caption"
    if [[ $eighths != now ]]; then
        until [[ -e $temp ]] || ! kill -0 "$pid" 2>/dev/null; do :; done
        sleep "$(awk -v ms="$save_ms" -v e="$eighths" 'BEGIN { printf "%.4f", ms * e / 8000 }')"
    fi
    kill -KILL "$pid" 2>/dev/null || true
    left=no
    [[ -e $temp ]] && left=yes && under_way=$((under_way + 1))
    wait "$program" 2>/dev/null || true
    program=
    if cmp -s "$ini" "$old"; then result=old; elif cmp -s "$ini" "$new"; then result=new; else
        result=broken; fi
    echo "kill at $eighths/8: the file is the $result one, temporary file left: $left"
    check "after the kill at $eighths/8 the file is the old or the new one, whole" \
        test "$result" != broken
    if [[ $left == yes ]]; then
        # The next start removes what the kill left; it reads the file as it stands.
        check "the next start" started
        check "the next start removed the temporary file" test ! -e "$temp"
        wintool close "$caption"
        check "the close after it ends the program" exited_zero
    fi
done
check "some kills came while a save was under way" test "$under_way" -gt 0
finish
