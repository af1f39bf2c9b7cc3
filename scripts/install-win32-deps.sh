#!/bin/bash
# Installs what the 32-bit Windows build and its wine tests need, from Debian's apt only.
# Idempotent: installs only the packages that are missing.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

# Wine's 32-bit side comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update -qq
fi

packages=(
    g++-mingw-w64-i686-posix   # cross compiler, posix thread model
    mingw-w64-tools
    binutils-mingw-w64-i686    # windres for the resources
    googletest                 # sources, built with the cross compiler
    wine wine32:i386           # runs the exe and its tests
    wine64                     # runs the 64-bit test build where 32-bit code cannot run
    g++-mingw-w64-x86-64-posix # that 64-bit test build
    file                       # tells the test programs' architecture
    xvfb xdotool x11-utils     # headless display, input, window queries
    imagemagick librsvg2-bin   # icon generation and screenshots
    fonts-wine                 # Tahoma for the window font
    nsis                       # makensis: the per-user installer
    locales                    # wine's interface language follows the Unix locale (below)
    cmake make coreutils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    if ! apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
fi

# The programs under wine speak the user's interface language, which wine takes from the Unix
# locale: the tests run them under Russian and English, so both locales must exist.
for l in en_US ru_RU; do
    locale -a | grep -qx "$l.utf8" || localedef -i "$l" -c -f UTF-8 "$l.UTF-8"
done
