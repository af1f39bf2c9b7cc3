# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): each drop-down and each number box is
# the next window after its static label in z-order, where a screen reader (MSAA) takes the name
# of a control that has no text of its own. The names as a screen reader reads them (oleacc): the
# drop-downs named by their labels, with the item they show as their value, and the indicator's
# name saying the line's state, changing with it.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# The indicator's names below are its English ones.
export LC_MESSAGES=en_US.UTF-8
printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" window_shown

children=$(wintool children "$caption")
echo "$children"
# labels CLASS LABEL: the window after the static LABEL is of class CLASS.
labels() { [[ $(grep -A1 -xF "Static|$2" <<<"$children" | sed -n 2p | cut -d'|' -f1) == "$1" ]]; }
check "the port list follows its label" labels ComboBox 'Port:'
check "the hot key list follows its label" labels ComboBox 'Hot Key:'
check "the sensitivity follows its label" labels Edit 'Sensitivity (%):'
check "the delay follows its label" labels Edit 'Delay level (ms):'

names=$(wintool names "$caption")
echo "$names"
# The label "Port:" is a plain static control that the program leaves to the system: where this
# wine's oleacc names not even that one (its 64-bit prefix here answers no object at all), the
# names cannot be read, and the rest is skipped, saying so.
if ! grep -qxF 'Static|Port:|(none)' <<<"$names"; then
    ((failures)) && finish
    echo "this wine's oleacc answers no accessible object, not even for a plain label:" \
        "the accessible names cannot be read here"
    wintool close "$caption" >/dev/null
    exit 77
fi
# named CLASS NAME VALUE: a child window of class CLASS is named NAME with value VALUE.
named() { grep -qxF "$1|$2|$3" <<<"$names"; }
check "the port list is named by its label" named ComboBox Port COM12
check "the hot key list is named by its label" named ComboBox 'Hot Key' 'ESC key'
check "the sensitivity is named by its label" named Edit 'Sensitivity (%):' 25
check "the delay is named by its label" named Edit 'Delay level (ms):' 1000
check "the indicator's name says released" named Static 'On AIR indicator: released' '(none)'
indicator_says() {
    names=$(wintool names "$caption")
    named Static "On AIR indicator: $1" '(none)'
}
geom "$(main_window)"
press
check "keyed: the indicator's name says on air" until_ok 30 indicator_says 'on air'
press
check "released: it says released again" until_ok 30 indicator_says released

wintool close "$caption" >/dev/null
check "the program ends" until_ok 60 window_gone
finish
