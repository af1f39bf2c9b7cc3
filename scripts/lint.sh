#!/usr/bin/env bash
# The test command's checks that need no build, each failing the run: no lower folder includes
# from app/, C and C++ format (.clang-format), clang-tidy (.clang-tidy) over the program's and
# the tests' sources with the plain build's compile commands, shellcheck over the shell scripts,
# pyflakes over the Python of the end-to-end tests and benchmarks.
# Usage: scripts/lint.sh [plain build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=$(nproc)
status=0
fail() { echo "lint: $1 failed" >&2; status=1; }

scripts/check-includes.sh || fail "include layering"

source_files() {  # every C and C++ source and header of the repository, NUL-separated
    find app core hotkey keyline settings tray voice tests bench fuzz \
        \( -name '*.cpp' -o -name '*.c' -o -name '*.h' \) -print0
}
source_files | xargs -0 -P"$jobs" -n 16 clang-format --dry-run -Werror || fail "clang-format"

shellcheck -S warning scripts/*.sh .ci/run tests/*/*.sh bench/*/*.sh fuzz/*.sh ||
    fail "shellcheck"

pyflakes3 tests/e2e bench || fail "pyflakes"

# clang-tidy reads the compile commands of the plain build; configuring it is enough. The
# program's C++ sources get the whole set, the tests' the naming rule (tests/.clang-tidy); the C
# stand-ins of the end-to-end tests keep the C library's names and C's style and are left out.
[ -f "$build/compile_commands.json" ] || cmake --preset plain >/dev/null
python3 - "$build/compile_commands.json" <<'PY' | xargs -0 -P"$jobs" -n 4 clang-tidy -p "$build" --quiet || fail "clang-tidy"
import json, os, sys
root = os.getcwd() + "/"
dirs = ("app/", "core/", "hotkey/", "keyline/", "settings/", "tray/", "voice/", "tests/")
files = sorted({e["file"] for e in json.load(open(sys.argv[1]))})
sys.stdout.write("".join(f + "\0" for f in files if f.startswith(root) and f.endswith(".cpp")
                         and f[len(root):].startswith(dirs)))
PY
exit $status
