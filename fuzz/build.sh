#!/bin/sh
# Builds the libFuzzer targets of the settings file with clang, outside the CMake build.
# Usage: fuzz/build.sh [output folder, default build-fuzz beside this folder's parent]
# Run one, growing a working corpus outside the repository from the committed seeds:
#   mkdir -p build-fuzz/work/ini
#   build-fuzz/fuzz_ini_text build-fuzz/work/ini fuzz/corpus/ini -max_total_time=120
# Targets: fuzz_strtointdef (corpus/strtointdef), fuzz_ini_text (corpus/ini: the value to assign,
# a 0xFF byte, then the file's text), fuzz_profile_file (corpus/profile: a whole ptt.ini).
# Needs clang with compiler-rt (Debian: clang, libclang-rt-14-dev). Not part of the CMake build.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${1:-$root/build-fuzz}
mkdir -p "$out"
cxx=${CXX_FUZZ:-clang++}
flags="-std=c++20 -g -O1 -I$root -Wall -Wextra -Werror
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all"

# shellcheck disable=SC2086
$cxx $flags -o "$out/fuzz_strtointdef" "$here/fuzz_strtointdef.cpp" "$root/settings/settings.cpp"
# shellcheck disable=SC2086
$cxx $flags -o "$out/fuzz_ini_text" "$here/fuzz_ini_text.cpp" "$root/settings/ini_text.cpp"
# shellcheck disable=SC2086
$cxx $flags -o "$out/fuzz_profile_file" "$here/fuzz_profile_file.cpp" \
    "$root/settings/settings.cpp" "$root/settings/profile_file.cpp" "$root/settings/ini_text.cpp" \
    "$root/settings/ini_encoding.cpp"
echo "fuzz targets in $out"
