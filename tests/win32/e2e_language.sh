# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): the program speaks the user's
# interface language, which wine takes from the Unix locale's messages. Under Russian its own
# Russian texts, under English (and under C, which wine takes for US English) their English
# forms: the start-up report of the missing input device, and the report of a port that has
# gone at a press of "Push to talk".
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

export BRELVIA_COMM_GONE='C:\brelvia\gone'

# speaks LC_MESSAGES START-UP-REPORT PORT-REPORT
speaks() {
    local messages=$1 startup=$2 gone=$3
    export LC_MESSAGES=$messages
    rm -f "$dir/gone"
    printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\n' >"$ini"
    start_program
    check "$messages: the start-up report" until_ok 60 box_says "$startup"
    check "$messages: answered" until_ok 30 box_confirmed
    check "$messages: window shown" until_ok 60 state_is 'visible=1 iconic=0 taskbar=1'
    touch "$dir/gone"
    geom "$(main_window)"
    press
    check "$messages: the port's report" until_ok 30 box_says "$gone"
    check "$messages: answered" until_ok 30 box_confirmed
    wintool close "$caption"
    check "$messages: the close ends the program" exited_zero
}

speaks ru_RU.UTF-8 'Не найдено устройств ввода.' 'Попытка открыть несуществующий COM-порт.'
speaks en_US.UTF-8 'No input devices found.' 'Attempt to open a COM port that does not exist.'
speaks C.UTF-8 'No input devices found.' 'Attempt to open a COM port that does not exist.'
finish
