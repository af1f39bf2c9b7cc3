#!/usr/bin/env bash
# The test command's checks that need no build, each failing the run: no lower folder includes
# from app/, C and C++ format (.clang-format), clang-tidy (.clang-tidy) over the program's and
# the tests' sources with the plain build's compile commands (the Windows-only ones with the
# Windows build's), shellcheck over the shell scripts,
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
# A source may include its moc output (tests/e2e/sni_host.cpp): Qt's generated files first. The
# build that follows the lint step uses them as they are.
mapfile -t autogen < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(.*_autogen\)$/\1/p')
[ ${#autogen[@]} -eq 0 ] || cmake --build "$build" -j"$jobs" --target "${autogen[@]}" >/dev/null
python3 - "$build/compile_commands.json" <<'PY' | xargs -0 -P"$jobs" -n 4 clang-tidy -p "$build" --quiet || fail "clang-tidy"
import json, os, sys
root = os.getcwd() + "/"
dirs = ("app/", "core/", "hotkey/", "keyline/", "settings/", "tray/", "voice/", "tests/")
files = sorted({e["file"] for e in json.load(open(sys.argv[1]))})
sys.stdout.write("".join(f + "\0" for f in files if f.startswith(root) and f.endswith(".cpp")
                         and f[len(root):].startswith(dirs)))
PY

# The Windows-only sources (window, tray, serial, audio, registry and their tests) are not in
# the plain build: clang-tidy reads them with the 64-bit Windows build's compile commands,
# parsing for that target with the cross compiler's C++ library headers.
win="build-win32/x64"
[ -f "$win/compile_commands.json" ] || cmake --preset win64 >/dev/null
cxx=$(find /usr/lib/gcc/x86_64-w64-mingw32 -maxdepth 3 -path '*-posix/include/c++' | head -1)
python3 - "$build/compile_commands.json" "$win/compile_commands.json" <<'PY' |
import json, os, sys
root = os.getcwd() + "/"
dirs = ("app/", "core/", "hotkey/", "keyline/", "settings/", "tray/", "voice/", "tests/")
plain = {e["file"] for e in json.load(open(sys.argv[1]))}
files = sorted({e["file"] for e in json.load(open(sys.argv[2]))} - plain)
sys.stdout.write("".join(f + "\0" for f in files if f.startswith(root) and f.endswith(".cpp")
                         and f[len(root):].startswith(dirs)))
PY
    xargs -0 -P"$jobs" -n 4 clang-tidy -p "$win" --quiet \
        --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$cxx" \
        --extra-arg=-isystem"$cxx/x86_64-w64-mingw32" --extra-arg=-isystem"$cxx/backward" ||
    fail "clang-tidy (Windows sources)"
exit $status
