# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a stand-in program keys two radios
# in order (two rigctld stand-ins), telling its release guard (its own executable started with
# the guard's flag), and is killed. The guard releases the second at once and the first only
# after the first one's tail: in reverse, never both at once.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

tail_ms=300
cp "$BRELVIA_SEQUENCE" "$dir/guard_sequence.exe"
# Two stand-ins, each steered through a folder of its own.
rigs=()
folders=()
start_rig() {
    local folder
    folder=$(mktemp -d)
    echo none >"$folder/fault"
    python3 "$(dirname "$0")/rigctld_standin.py" "$folder" &
    rigs+=($!)
    folders+=("$folder")
}
stop_rigs() {
    local p
    for p in "${rigs[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${rigs[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "${folders[@]}"
}
trap stop_rigs EXIT
start_rig
start_rig
first=${folders[0]}
second=${folders[1]}
check "the stand-ins listen" until_ok 30 test -s "$first/port" -a -s "$second/port"

# The stand-in program: the Linux pid of the Windows process (its command line starts with the
# executable, not with wine or timeout), without the guard's flag.
sequence_pid() {
    local p
    for p in /proc/[0-9]*; do
        tr '\0' '\n' <"$p/cmdline" 2>/dev/null | head -n 1 | grep -q 'guard_sequence.exe$' ||
            continue
        tr '\0' '\n' <"$p/cmdline" 2>/dev/null | grep -qx -- '--release-guard' && continue
        tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        echo "${p#/proc/}"
        return 0
    done
    return 1
}
out=$dir/sequence.txt
wine_t 120 'C:\brelvia\guard_sequence.exe' "$(cat "$first/port")" "$tail_ms" \
    "$(cat "$second/port")" >"$out" 2>"$dir/sequence-stderr.txt" &
program=$!
check "both rigs are keyed, in order" until_ok 60 grep -q keyed "$out"
check "the first rig transmits" grep -qx 1 "$first/ptt"
check "the second rig transmits" grep -qx 1 "$second/ptt"
check "one release guard runs" until_ok 30 guards_are 1
check "the stand-in program is killed" kill -KILL "$(sequence_pid)"
released() { grep -q ' T 0$' "$1/timed" 2>/dev/null; }
check "the guard released the second rig" until_ok 30 released "$second"
check "the guard released the first rig" until_ok 30 released "$first"
check "the guard has ended" until_ok 30 guards_are 0
wait "$program" || true
program=
# When each release came, by the stand-ins' clock (the same monotonic clock).
at() { awk '$2 == "T" && $3 == "0" { print $1; exit }' "$1/timed"; }
gap=$(awk -v a="$(at "$second")" -v b="$(at "$first")" 'BEGIN { printf "%d", (b - a) * 1000 }')
echo "the first rig was released $gap ms after the second (its tail: $tail_ms ms)"
check "the second rig first, the first after its tail" test "$gap" -ge "$tail_ms"
check "the guard said both" grep -q "released rigctld 127.0.0.1:$(cat "$first/port")" \
    "$dir/sequence-stderr.txt"
finish
