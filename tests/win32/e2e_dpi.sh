# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the window laid out for the
# screen's DPI (wine's LogPixels in this run's prefix) at 96, 120, 144 and 192 dpi. Its client
# area grows with the DPI in proportion, every control lies inside it and each VOX control
# inside its group, and the title fits its bar; at 96 dpi the window keeps its stored 320 x 220.
# A move to a monitor of 192 dpi (WM_DPICHANGED) lays it out again in the rectangle the system
# suggests. Pictures of the window at each DPI are kept in BRELVIA_DPI_SHOTS.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

pictures=${BRELVIA_DPI_SHOTS:-$shots}
mkdir -p "$pictures"
printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\n' >"$ini"

# Wine reads the DPI as its server and its desktop start. A step that fails stops the script
# saying which.
at_dpi() {
    wine_t 30 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
        >/dev/null || { echo "reg add LogPixels failed"; return 1; }
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    # A server still ending may refuse a new one for a moment.
    until_ok 30 "$WINESERVER" -p || { echo "no wineserver started again"; return 1; }
}
dpi_set() {
    at_dpi "$1" && return 0
    echo "FAILED: wine's DPI could not be set to $1"
    failures=$((failures + 1))
    finish
}
read_layout() { layout=$(wintool layout "$caption"); }
field() { sed -n "s/^$1=//p" <<<"$layout"; }
# about VALUE BASE DPI: VALUE is BASE at DPI, give or take a pixel of rounding.
about() {
    local want=$((($2 * $3 + 48) / 96))
    (($1 >= want - 1 && $1 <= want + 1))
}
in_proportion() {  # in_proportion DPI: the client area is the one at 96 dpi, scaled
    local w h
    read -r w h <<<"$(field client)"
    about "$w" "$base_w" "$1" && about "$h" "$base_h" "$1"
}
inside_client() {
    awk -v client="$(field client)" 'BEGIN { split(client, c, " ") }
        /^child/ && ($4 < 0 || $5 < 0 || $6 > c[1] || $7 > c[2]) { print "outside: " $0; bad = 1 }
        END { exit bad }' <<<"$layout"
}
# The VOX controls are those whose top lies below the group box's (id 107).
inside_group() {
    awk '/^child 107 / { gl = $4; gt = $5; gr = $6; gb = $7 }
        /^child/ { line[++n] = $0 }
        END {
            for (i = 1; i <= n; i++) {
                split(line[i], f, " ")
                if (f[2] != 107 && f[5] > gt && (f[4] < gl || f[6] > gr || f[7] > gb)) {
                    print "outside its group: " line[i]; bad = 1
                }
            }
            exit bad
        }' <<<"$layout"
}
title_fits() {
    local text room
    read -r text room <<<"$(field title | sed 's/ room=/ /')"
    ((text <= room))
}
# moved_from LAYOUT DPI: each control's corner is its corner in LAYOUT, scaled to DPI (an
# up-down's left aside: it sits at its buddy's right edge, as wide as the system makes it).
moved_from() {
    paste -d ' ' <(grep '^child' <<<"$1") <(grep '^child' <<<"$layout") | awk -v d="$2" '{
            l = int(($4 * d + 48) / 96); t = int(($5 * d + 48) / 96)
            if ($3 == "msctls_updown32") l = $11
            if ($11 < l - 1 || $11 > l + 1 || $12 < t - 1 || $12 > t + 1) { print "not moved: " $0; bad = 1 }
        } END { exit bad }'
}
laid_out() {  # laid_out WHAT: the checks of any layout
    check "$1: every control inside the client area" inside_client
    check "$1: every VOX control inside its group" inside_group
    check "$1: the title fits its bar" title_fits
}
picture() {
    geom "$(main_window)"
    shot "dpi-$1"
    convert "$shots/dpi-$1.png" -crop "${gw}x$gh+$gx+$gy" +repage "$pictures/window-$1.png"
}

for dpi in 96 120 144 192; do
    dpi_set "$dpi"
    start_program
    check "$dpi dpi: start-up box" dismiss_startup_box
    check "$dpi dpi: window shown" window_shown
    read_layout
    grep -v '^child' <<<"$layout" | tr '\n' ' ' && echo
    check "$dpi dpi: the window is laid out for $dpi dpi" test "$(field dpi)" == "$dpi"
    if ((dpi == 96)); then
        check "96 dpi: the stored size, 320 x 220" test "$(field window)" == "320 220"
        read -r base_w base_h <<<"$(field client)"
    fi
    check "$dpi dpi: the client area in proportion to 96 dpi's" in_proportion "$dpi"
    laid_out "$dpi dpi"
    picture "$dpi"
    if ((dpi == 96)); then
        before=$layout
        suggested=$(wintool dpichanged "$caption" 192)
        read_layout
        check "moved to 192 dpi: the window takes the suggested rectangle" \
            test "$(field window)" == "${suggested#suggested=}"
        check "moved to 192 dpi: every control moved with the DPI" moved_from "$before" 192
        laid_out "moved to 192 dpi"
        picture 96-moved-192
    fi
    wintool close "$caption"
    check "$dpi dpi: the program ends" exited_zero
done
echo "pictures: $pictures"
finish
