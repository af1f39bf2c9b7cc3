#!/usr/bin/env bash
# Installs what is missing, checks the sources (scripts/lint.sh), builds BRELVIA twice (plain,
# and with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test: unit tests in
# both builds, end-to-end tests of the real program in the plain one; then cross-builds the
# Windows program and runs its tests under wine.
#
# Every build and every test run is a preset of CMakePresets.json, so the builds always hold the
# tests whatever configured their folders before (scripts/run.sh uses the plain one too), and a
# test run that finds no test fails instead of passing.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
scripts/install-deps.sh
scripts/install-win32-deps.sh
# Format, static checks and layering first: they take a few minutes, the builds far longer.
scripts/lint.sh

jobs=$(nproc)
for preset in plain sanitize; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs"
done

# The sanitizer preset suppresses the leaks inside the GUI and audio libraries (scripts/lsan.supp):
# they are theirs, not ours.
status=0
failed=()
run() {  # run TEST-PRESET [ctest arguments...]
    echo "test: ctest --preset $*"
    ctest --preset "$@" || { status=1; failed+=("$1"); }
}
run sanitize -j"$jobs"
run unit -j"$jobs"
run e2e
scripts/test-win32.sh || { status=1; failed+=(windows); }

echo "test: $(($(date +%s) - start)) s in all"
if ((status)); then
    echo "test: FAILED: ${failed[*]}"
fi
exit $status
