#!/usr/bin/env bash
# Installs what is missing, checks the sources (scripts/lint.sh), builds BRELVIA twice (plain,
# and with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test: unit tests in
# both builds, end-to-end tests of the real program in the plain one; then cross-builds the
# Windows program and runs its tests under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-win32-deps.sh
# Format, static checks and layering first: they take a few minutes, the builds far longer.
scripts/lint.sh

jobs=$(nproc)
# The builds are the presets of CMakePresets.json: plain (build), sanitize (build-asan).
cmake --preset plain >/dev/null
cmake --build --preset plain -j"$jobs"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside the GUI and audio libraries are theirs, not ours.
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0

status=0
(cd build-asan && ctest --output-on-failure -j"$jobs" -LE e2e) || status=1
(cd build && ctest --output-on-failure -j"$jobs" -LE e2e) || status=1
(cd build && ctest --output-on-failure -L e2e) || status=1
scripts/test-win32.sh || status=1
exit $status
