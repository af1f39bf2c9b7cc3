#!/bin/bash
# Idle cost of builds of the Windows program under wine; see bench_idle_wine.py. Run it inside
# the wine test environment:
#   tests/win32/wine-env.sh --display bench/win32/bench_idle_wine.sh NAME=EXE [NAME=EXE...]
set -euo pipefail
exec python3 "$(dirname "$0")/bench_idle_wine.py" "$@"
