#!/bin/sh
# Starts a private PulseAudio server for tests: a null sink "brelvia_null" whose monitor, remapped
# into an ordinary source "brelvia_mic", is the default input (Qt does not list monitor sources).
# Sound played into brelvia_null (paplay -d brelvia_null x.wav) is heard on the default input.
#
# Usage: pulse-test-server.sh [DIR]
#   DIR (default: a new temporary folder) holds the socket, the runtime files and the log.
# Prints, one per line, what a client needs and how to stop the server:
#   PULSE_SERVER=unix:DIR/native
#   PULSE_PID=<pid of the server>
#   PULSE_DIR=DIR
# so `eval "$(scripts/pulse-test-server.sh)"; export PULSE_SERVER` works in a shell. Stop the
# server with `kill $PULSE_PID`; DIR is left for the caller to remove.
#
# The server never touches the user's own one: its runtime, state and home folders are inside
# DIR, it loads no default script (-n), and it accepts anonymous clients on its own socket only.
# It also runs as root: without --system pulseaudio only warns about that.
set -eu

command -v pulseaudio >/dev/null 2>&1 || { echo "pulseaudio not found" >&2; exit 2; }

dir=${1:-$(mktemp -d /tmp/brelvia-pulse.XXXXXX)}
mkdir -p "$dir/run" "$dir/state"
chmod 700 "$dir" "$dir/run"
socket="$dir/native"

cat >"$dir/server.pa" <<EOF
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
load-module module-null-sink sink_name=brelvia_null sink_properties=device.description=BrelviaNull
load-module module-remap-source master=brelvia_null.monitor source_name=brelvia_mic source_properties=device.description=BrelviaMic
set-default-sink brelvia_null
set-default-source brelvia_mic
EOF

# A server that outlives its test would keep the folder busy: no autospawn, no idle exit, and
# only the pid printed below (or the end of the test) stops it.
HOME="$dir" XDG_RUNTIME_DIR="$dir/run" PULSE_RUNTIME_PATH="$dir/run" \
    PULSE_STATE_PATH="$dir/state" PULSE_SERVER='' DBUS_SESSION_BUS_ADDRESS='' DISPLAY='' \
    pulseaudio -n -F "$dir/server.pa" --daemonize=no --system=no --use-pid-file=no \
    --exit-idle-time=-1 --disallow-exit=yes --high-priority=no --realtime=no \
    --log-target="file:$dir/pulse.log" </dev/null >/dev/null 2>&1 &
pid=$!

# Wait (at most about 10 s) until the server answers on its socket.
tries=0
until PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
        echo "private PulseAudio did not start; log: $dir/pulse.log" >&2
        kill "$pid" 2>/dev/null || true
        exit 1
    fi
    sleep 0.1
done

echo "PULSE_SERVER=unix:$socket"
echo "PULSE_PID=$pid"
echo "PULSE_DIR=$dir"
