#!/bin/sh
# Fails when a lower folder includes from app/: the subsystems and core/ are used by the window,
# never the other way round.
set -eu
cd "$(dirname "$0")/.."
if grep -rn --include='*.h' --include='*.cpp' --include='*.c' '#include "app/' \
    core keyline voice settings tray hotkey fuzz; then
    echo "check-includes: the lines above include from app/ in a lower folder" >&2
    exit 1
fi
