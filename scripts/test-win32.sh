#!/bin/bash
# Builds the 32-bit Windows program (build-win32) and runs its tests under wine. Where this
# machine cannot execute 32-bit code, the tests run on the 64-bit build of the same sources
# (build-win32/x64) instead. Usage: scripts/test-win32.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

build() {  # build PRESET (CMakePresets.json: win32 in build-win32, win64 in build-win32/x64)
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j2
}

build win32
if tests/win32/wine-env.sh --can-run-win32; then
    ctest --test-dir build-win32 --output-on-failure "$@"
else
    echo "test-win32: no 32-bit execution here; testing the 64-bit build of the same sources"
    build win64
    ctest --test-dir build-win32/x64 --output-on-failure "$@"
fi
