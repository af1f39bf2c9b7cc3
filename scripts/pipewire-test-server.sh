#!/bin/sh
# Starts a private PipeWire for tests, as a desktop runs it in PulseAudio's place: the server, its
# session manager (wireplumber) and its PulseAudio service (pipewire-pulse), with the same inputs
# as pulse-test-server.sh: a null sink "brelvia_null" whose monitor, remapped into an ordinary
# source "brelvia_mic", is the default input. Sound played into brelvia_null
# (paplay -d brelvia_null x.wav) is heard on the default input.
#
# Usage: pipewire-test-server.sh [DIR]
#   DIR (default: a new temporary folder) holds the sockets, the runtime, state and config files
#   and the logs.
# Prints, one per line, what a client needs and how to stop the servers:
#   PULSE_SERVER=unix:DIR/run/pulse/native
#   PULSE_PID=<pids of the bus and the three servers, blank-separated; pipewire-pulse's last>
#   PULSE_DIR=DIR
# Each line is read as NAME=VALUE (PULSE_PID holds blanks, so a shell's `eval` of the output does
# not work). Stop the servers with `kill $PULSE_PID`; DIR is left for the caller to remove.
#
# Nothing of the user's or the system's session is used or started: no systemd unit, no socket
# activation, no sound card (wireplumber monitors no devices); the session bus wireplumber cannot
# do without is a private dbus-daemon of its own, and every runtime, state and config folder is
# inside DIR.
set -eu

for tool in dbus-daemon pipewire wireplumber pipewire-pulse pactl; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found" >&2; exit 2; }
done

dir=${1:-$(mktemp -d /tmp/brelvia-pipewire.XXXXXX)}
mkdir -p "$dir/run" "$dir/state" "$dir/config/wireplumber/main.lua.d" \
    "$dir/config/wireplumber/bluetooth.lua.d"
chmod 700 "$dir" "$dir/run"
socket="$dir/run/pulse/native"
# Sockets that servers killed in this folder before left behind: a new server is started here
# in their place, and a stale socket would look like a server that is up.
rm -f "$dir/bus" "$dir/run/pipewire-0" "$socket"

# The machine's own sound cards, cameras and Bluetooth stay out of the tests' graph; the Dummy
# driver of the server's own configuration clocks the null sinks.
# (Read after the monitors' own settings and before 90-enable-all.lua starts them.)
cat >"$dir/config/wireplumber/main.lua.d/51-brelvia-test.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
EOF
cat >"$dir/config/wireplumber/bluetooth.lua.d/51-brelvia-test.lua" <<'EOF'
bluez_monitor.enabled = false
EOF

pids=""
stop_all() {
    # shellcheck disable=SC2086 # one pid a word
    [ -z "$pids" ] || kill $pids 2>/dev/null || true
}
fail() {
    echo "private PipeWire did not start: $1; logs in $dir" >&2
    stop_all
    exit 1
}

# Starts one of the servers in the private folders, logging into DIR/NAME.log.
start() {
    name=$1
    shift
    HOME="$dir" XDG_RUNTIME_DIR="$dir/run" PIPEWIRE_RUNTIME_DIR="$dir/run" \
        XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
        PULSE_RUNTIME_PATH="$dir/run/pulse" PULSE_SERVER='' PIPEWIRE_REMOTE='' \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus" \
        DISPLAY='' \
        WAYLAND_DISPLAY='' PIPEWIRE_LOG_SYSTEMD=false \
        "$name" "$@" </dev/null >"$dir/$name.log" 2>&1 &
    pids="$pids $!"
}

# Waits (at most about 10 s) until `check` succeeds, while every server started lives.
wait_for() {
    what=$1
    shift
    tries=0
    until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        for p in $pids; do
            kill -0 "$p" 2>/dev/null || fail "a server ended before $what"
        done
        [ "$tries" -le 100 ] || fail "no $what in 10 s"
        sleep 0.1
    done
}

bus_ready() { [ -S "$dir/bus" ]; }
pw_ready() { [ -S "$dir/run/pipewire-0" ]; }
# pactl on the private server; one that hangs counts as failed.
pa() { PULSE_SERVER="unix:$socket" timeout 10 pactl "$@"; }

start dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus"
wait_for "session bus" bus_ready
start pipewire
wait_for "PipeWire socket" pw_ready
start wireplumber
start pipewire-pulse
wait_for "PulseAudio service" pa info
# A PulseAudio of the machine's own answering there instead would make these PipeWire's tests
# in name only.
pa info | grep -q "^Server Name: .*PipeWire" || fail "the server there is no PipeWire"
pa load-module module-null-sink sink_name=brelvia_null \
    sink_properties=device.description=BrelviaNull >/dev/null || fail "no null sink"
pa load-module module-remap-source master=brelvia_null.monitor source_name=brelvia_mic \
    source_properties=device.description=BrelviaMic >/dev/null || fail "no remapped source"
source_listed() { pa list short sources | grep -q "brelvia_mic"; }
wait_for "brelvia_mic" source_listed
# The session manager may still be starting: the defaults are chosen until they stick.
default_is_mic() {
    pa set-default-sink brelvia_null && pa set-default-source brelvia_mic &&
        [ "$(pa get-default-source)" = brelvia_mic ]
}
wait_for "default input" default_is_mic

echo "PULSE_SERVER=unix:$socket"
echo "PULSE_PID=${pids# }"
echo "PULSE_DIR=$dir"
