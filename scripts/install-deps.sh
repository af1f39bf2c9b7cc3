#!/usr/bin/env bash
# Installs what building, running and testing BRELVIA needs on Debian 12, when it is missing.
# Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
    # build
    build-essential cmake g++ clang libclang-rt-14-dev pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # (qt6-multimedia-dev: the bench's bare-Qt floor captures through Qt Multimedia)
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6-dev qt6-qpa-plugins libgl-dev
    libx11-dev libxi-dev libxtst-dev
    # whether the Wayland compositor decorates windows (else the window draws its title bar)
    libwayland-dev
    # the hot key through the kernel's input devices (keyboards, mice, foot switches)
    libevdev-dev
    # the microphone on Linux, read straight from the PulseAudio client library (it reconnects
    # after any outage of the sound server, however long)
    libpulse-dev
    # run: the PulseAudio client library for the microphone; a Tahoma-metric font
    libpulse0 fonts-wine fonts-dejavu-core
    # end-to-end tests: display, tray host, input, screenshots, audio server, speech
    xvfb xdotool xclip x11-utils x11-xserver-utils trayer twm imagemagick
    # twm cannot start without its fonts (only a recommendation of xvfb and twm)
    xfonts-base xfonts-75dpi
    # a private session bus for the tray test over StatusNotifierItem and the hot key through
    # the desktop's GlobalShortcuts portal, whose real front end the test puts before its own
    # backend; a real desktop's tray (xfce4-panel's notification area) with its notification
    # server
    dbus-daemon xdg-desktop-portal xfce4-panel xfce4-notifyd
    # the hot key through KDE Plasma 5.27's own portal backend and its global shortcut daemon
    # (kglobalaccel5, shipped in libkf5globalaccel-bin), started by the test on its private
    # bus and display: the stand-in backend cannot show what Plasma's binds and sends
    xdg-desktop-portal-kde libkf5globalaccel-bin
    # the window as a screen reader reads it: the accessibility bus and its Python client
    at-spi2-core python3-pyatspi
    # what a real screen reader speaks of the window: Orca itself, and speech-dispatcher, whose
    # dummy output module lets it speak without a sound card (Orca logs each utterance)
    orca speech-dispatcher
    # the locales the language tests run under
    locales
    pulseaudio pulseaudio-utils espeak-ng sox
    # the same input tests against PipeWire, which most desktops now run in PulseAudio's place:
    # its server, its session manager and its PulseAudio service (scripts/pipewire-test-server.sh)
    pipewire pipewire-pulse wireplumber
    # the program on a Wayland desktop: Qt's Wayland platform, tested under weston's headless
    # backend
    qt6-wayland weston
    # a window manager that reads the window's allowed actions (no maximize)
    openbox
    python3 util-linux procps
    # the keying tests through a CAT interface: Hamlib's rigctld with its dummy rig
    libhamlib-utils
    # install: PNG icons drawn from the SVG, the checks of the desktop file, the AppStream
    # metainfo and the Debian package
    librsvg2-bin desktop-file-utils appstream lintian
    # the test command's lint step (scripts/lint.sh): C++ format and static checks (LLVM 14, as
    # the clang above), shell scripts, the Python of the end-to-end tests and benchmarks
    clang-format clang-tidy shellcheck pyflakes3
)

# The locales the language tests start the program under, generated where missing.
locales=(en_US ru_RU)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for l in "${locales[@]}"; do
    locale -a | grep -qx "$l.utf8" || $sudo localedef -i "$l" -c -f UTF-8 "$l.UTF-8"
done
