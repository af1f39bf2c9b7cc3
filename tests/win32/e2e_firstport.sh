# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): a ptt.ini that stores no port (an
# empty file, one without the settings section, CommPort= with nothing after it) chooses the
# first listed port, as a first run does: a press keys it, and the close stores it.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# A second port, listed after COM12: the first is the one chosen, not the only one.
wine_t 30 reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\Fixture5' /d COM5 /f \
    >/dev/null

for file in empty no-section empty-port; do
    case $file in
        empty) : >"$ini" ;;
        no-section) printf '[Other]\r\nCommPort=COM5\r\n' >"$ini" ;;
        empty-port) printf '[BRELVIA_SETUP]\r\nCommPort=\r\nRTS=0\r\n' >"$ini" ;;
    esac
    rm -f "$trace"
    start_program
    check "$file: start-up box" dismiss_startup_box
    check "$file: window shown" window_shown
    geom "$(main_window)"
    press
    check "$file: a press keys the first listed port" until_ok 30 traced "$serial_keyed"
    check "$file: no report" test -z "$(box)"
    press
    check "$file: the next press releases it" until_ok 30 traced "$serial_keyed
$serial_released"
    wintool close "$caption"
    check "$file: the close ends the program" exited_zero
    check "$file: the first listed port is stored" grep -q 'CommPort=COM12' "$ini"
done
finish
