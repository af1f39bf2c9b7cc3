#!/bin/bash
# Builds the 32-bit Windows program (build-win32) and runs its tests under wine. Where this
# machine cannot execute 32-bit code, the tests run on the 64-bit build of the same sources
# (build-win32/x64) instead, and the output says so. Usage: scripts/test-win32.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

build() {  # build PRESET (CMakePresets.json: win32 in build-win32, win64 in build-win32/x64)
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j"$(nproc)"
}

build win32
exe=build-win32/BRELVIA.exe
echo "test-win32: the 32-bit program: $exe, $(stat -c %s "$exe") bytes ($(file -b "$exe" | cut -d, -f1))"
if tests/win32/wine-env.sh --can-run-win32; then
    tested="the 32-bit build (build-win32)"
    preset=win32
else
    tested="the 64-bit build of the same sources (build-win32/x64): this machine runs no 32-bit code"
    preset=win64
    build win64
fi
echo "test-win32: testing $tested"
status=0
ctest --preset "$preset" "$@" || status=$?
echo "test-win32: tests of $tested: $( ((status)) && echo failed || echo passed)"
exit $status
