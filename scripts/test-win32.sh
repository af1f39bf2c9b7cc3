#!/bin/bash
# Builds the 32-bit Windows program (build-win32) and runs its tests under wine. Where this
# machine cannot execute 32-bit code, the tests run on the 64-bit build of the same sources
# (build-win32/x64) instead. Usage: scripts/test-win32.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

build() {  # build DIR TOOLCHAIN
    cmake -S . -B "$1" -DCMAKE_TOOLCHAIN_FILE="cmake/$2" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$1" -j2
}

build build-win32 toolchain-mingw32.cmake
if tests/win32/wine-env.sh --can-run-win32; then
    ctest --test-dir build-win32 --output-on-failure "$@"
else
    echo "test-win32: no 32-bit execution here; testing the 64-bit build of the same sources"
    build build-win32/x64 toolchain-mingw64.cmake
    ctest --test-dir build-win32/x64 --output-on-failure "$@"
fi
