"""Command to line change for each kind of keying target, in the whole program through the
end-to-end harness. Prints numbers only; nothing here passes or fails.

The command is a tap of the hot key (ESC) written into a stand-in input device (time taken just
before the write; the program reads it with libevdev at once). The line change is, per target:
- serial port: the DTR change in the fake modem's trace;
- USB sound interface: the GPIO report in the fake hidraw trace;
- rigctld (the real one, dummy rig): the moment rigctld's "RPRT 0" answer to "T 1" or "T 0"
  passes a time-stamping relay between the program and rigctld, i.e. the rig has switched.
All times are CLOCK_MONOTONIC.

Run through `cmake --build B --target bench_targets_e2e`, or by hand with the BRELVIA_E2E_*
variables that the end-to-end tests use.
"""

import argparse
import os
import random
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchlib import ms, summary  # noqa: E402
import evdev_helpers as ev  # noqa: E402
import harness  # noqa: E402
import settings_helpers  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Relay:
    """Passes one connection at a time between the program and rigctld, and notes the time at
    which each answer line from rigctld passes."""

    def __init__(self, target_port):
        self.target_port = target_port
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.answers = []  # (ns, line)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            upstream = socket.create_connection(("127.0.0.1", self.target_port))
            for s in (client, upstream):
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=self.pump, args=(client, upstream, False), daemon=True).start()
            threading.Thread(target=self.pump, args=(upstream, client, True), daemon=True).start()

    def pump(self, source, sink, note):
        while True:
            try:
                data = source.recv(4096)
            except OSError:
                data = b""
            if not data:
                for s in (source, sink):
                    try:
                        s.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
                return
            if note:
                now = time.monotonic_ns()
                self.answers.extend((now, line) for line in data.decode().splitlines())
            sink.sendall(data)

    def close(self):
        self.listener.close()


def serial_changes(session):
    """(ns, keyed) of each DTR change in the fake modem's trace."""
    out, dtr = [], 0
    for e in session.trace.events():
        if e["dtr"] != dtr:
            dtr = e["dtr"]
            out.append((e["ns"], bool(dtr)))
    return out


def gpio_changes(session):
    """(ns, keyed) of each report in the fake hidraw trace."""
    if not os.path.exists(session.hid_trace):
        return []
    with open(session.hid_trace) as f:
        lines = f.read().splitlines()
    return [(int(p[0]), p[5] != "00") for p in (line.split() for line in lines)
            if p[1] == "WRITE"]


def run(program, kind, presses):
    display = harness.Display()
    session = harness.Session(display, audio=True, input_devices=True,
                              hidraw="hidraw0:0d8c:013c")
    session.extra_env["BRELVIA_HOTKEY_SOURCE"] = "evdev"
    inputs = ev.InputDevices(session)
    rig = relay = None
    try:
        port = "ttyBRV0"
        if kind == "gpio":
            port = "gpio:hidraw0"
        elif kind == "rigctld":
            rig_port = free_port()
            rig = subprocess.Popen(["rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t",
                                    str(rig_port)], start_new_session=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
            relay = Relay(rig_port)
            port = f"rigctld:127.0.0.1:{relay.port}"
        settings_helpers.write_file(
            settings_helpers.config_file(session),
            f"[{settings_helpers.SECTION}]\nCommPort={port}\nRTS=0\nDTR=1\nHotKey=13\n")
        keyboard = inputs.plug(ev.KEYBOARD)
        app = harness.App(session, session.copy_program(program))
        app.wait_window()

        def changes():
            if kind == "serial":
                return serial_changes(session)
            if kind == "gpio":
                return gpio_changes(session)
            return [(ns, None) for ns, line in relay.answers if line.startswith("RPRT")]

        keyings, releases = [], []
        rng = random.Random(1)
        for i in range(presses):
            time.sleep(0.3 + rng.uniform(0, 0.15))
            before = len(changes())
            t0 = time.monotonic_ns()
            keyboard.tap(ev.KEY_ESC)
            done = harness.wait_until(lambda: changes()[before:] or None, "the line change",
                                      interval=0.002)
            (keyings if i % 2 == 0 else releases).append(ms(done[0][0] - t0))
        summary(f"{kind}: command to line keyed", keyings)
        summary(f"{kind}: command to line released", releases)
        app.close()
        app.wait_exit()
    finally:
        inputs.close()
        if relay:
            relay.close()
        harness.kill_group(rig)
        session.cleanup()
        display.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--presses", type=int, default=20, help="taps per target (even)")
    args = parser.parse_args()
    program = harness.env_path("BRELVIA_E2E_PROGRAM")
    for kind in ("serial", "gpio", "rigctld"):
        run(program, kind, args.presses)


if __name__ == "__main__":
    main()
