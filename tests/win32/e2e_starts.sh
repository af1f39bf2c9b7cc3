# shellcheck shell=bash
# End to end under wine (run through wine-env.sh --display): 200 starts in a row, each one's
# window shown (start-up box answered), then closed; every other start comes while the copy
# before is still ending, as when the operator closes and at once starts the program again. The
# helper starts them from inside the prefix: one wine process for all, so the run stays short.
set -euo pipefail
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

count=${BRELVIA_STARTS:-200}
printf '[BRELVIA_SETUP]\r\nCommPort=COM12\r\n' >"$ini"
began=$SECONDS
result=$(wine_t 600 'C:\brelvia\wintool.exe' starts "$count" 'C:\brelvia\BRELVIA.exe' "$caption" \
    Brelvia 2>/dev/null | tr -d '\r') || true
echo "$result"
echo "$count starts took $((SECONDS - began)) s"
check "$count starts, each with its window shown" grep -qx "starts=$count lost=0" <<<"$result"
finish
