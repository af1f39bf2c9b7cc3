# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): each drop-down and each number box is
# the next window after its static label in z-order, where a screen reader (MSAA) takes the name
# of a control that has no text of its own. (Wine's oleacc answers no names to check directly.)
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\n' >"$ini"
start_program
check "start-up box" dismiss_startup_box
check "window shown" until_ok 60 state_is 'visible=1 iconic=0 taskbar=1'

children=$(wintool children "$caption")
echo "$children"
# labels CLASS LABEL: the window after the static LABEL is of class CLASS.
labels() { [[ $(grep -A1 -xF "Static|$2" <<<"$children" | sed -n 2p | cut -d'|' -f1) == "$1" ]]; }
check "the port list follows its label" labels ComboBox 'Port:'
check "the hot key list follows its label" labels ComboBox 'Hot Key:'
check "the sensitivity follows its label" labels Edit 'Sensitivity (%):'
check "the delay follows its label" labels Edit 'Delay level (ms):'

wintool close "$caption" >/dev/null
check "the program ends" until_ok 60 window_gone
finish
