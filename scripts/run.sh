#!/usr/bin/env bash
# Installs what is missing, builds BRELVIA and runs it; the arguments go to the program
# (scripts/run.sh --list-ports). The build is the test command's plain one (CMakePresets.json),
# of which only the program is built here, so the two commands can follow each other in any order.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset plain >/dev/null
cmake --build --preset plain -j"$(nproc)" --target brelvia
exec build/brelvia "$@"
