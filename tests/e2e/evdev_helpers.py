"""Input devices for the hot key suites: FIFOs in the folder the fake-port namespace shows as
/dev/input, served to the program as evdev devices by the preloaded fakeevdev library. A test
plugs devices in (before or after the program starts), writes key, button and LED events into
them, and pulls them out again. Standard library only."""

import os
import struct
import time

# Codes of linux/input-event-codes.h used by the suites.
EV_SYN, EV_KEY, EV_REL, EV_LED = 0, 1, 2, 0x11
SYN_REPORT = 0
LED_NUML = 0
KEY_ESC, KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_F12 = 1, 42, 54, 88
KEY_KP1, KEY_END, KEY_F13 = 79, 107, 183
BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA = 0x110, 0x111, 0x112, 0x113, 0x114
REL_X, REL_Y = 0, 1

KEYBOARD = {"name": "Fake PC keyboard", "id": "3 1 1 1", "key": list(range(1, 128)),
            "led": [0, 1, 2]}
MOUSE = {"name": "Fake mouse with side buttons", "id": "3 2 2 1",
         "key": [BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA], "rel": [REL_X, REL_Y]}
FOOT_SWITCH = {"name": "Fake USB foot switch", "id": "3 3 3 1", "key": [KEY_F12]}
PEDAL = {"name": "Fake pedal sending F12 and F13", "id": "3 4 4 1", "key": [KEY_F12, KEY_F13]}

EVENT = struct.Struct("llHHi")  # struct input_event on a 64-bit system


class Device:
    def __init__(self, path, fd):
        self.path, self.fd = path, fd

    def send(self, *events):
        """Writes (type, code, value) events and a report in one write."""
        now = time.time()
        sec, usec = int(now), int((now % 1) * 1e6)
        data = b"".join(EVENT.pack(sec, usec, t, c, v) for t, c, v in events)
        data += EVENT.pack(sec, usec, EV_SYN, SYN_REPORT, 0)
        os.write(self.fd, data)

    def key(self, code, down):
        self.send((EV_KEY, code, 1 if down else 0))

    def changes(self, code, *downs):
        """Writes a run of presses and releases of one key, each with its report, in one write:
        a program that was busy finds them queued together."""
        now = time.time()
        sec, usec = int(now), int((now % 1) * 1e6)
        os.write(self.fd, b"".join(EVENT.pack(sec, usec, EV_KEY, code, 1 if d else 0) +
                                   EVENT.pack(sec, usec, EV_SYN, SYN_REPORT, 0) for d in downs))

    def tap(self, code):
        self.key(code, True)
        self.key(code, False)

    def led(self, code, on):
        self.send((EV_LED, code, 1 if on else 0))

    def move(self):
        self.send((EV_REL, REL_X, 3), (EV_REL, REL_Y, -2))

    def unplug(self):
        os.unlink(self.path)
        os.close(self.fd)
        self.fd = -1


class InputDevices:
    """The devices of one Session (made with input_devices=True)."""

    def __init__(self, session):
        self.session = session
        self.devices = []

    def plug(self, description, lit=()):
        """Adds the next event<N> node with the given description; returns its Device."""
        n = len(self.devices)
        name = f"event{n}"
        lines = [f"name {description['name']}", f"id {description['id']}"]
        for kind in ("key", "led", "rel"):
            if description.get(kind):
                lines.append(kind + " " + " ".join(str(c) for c in description[kind]))
        if lit:
            lines.append("lit " + " ".join(str(c) for c in lit))
        # The description first: the program opens the node as soon as it appears.
        with open(os.path.join(self.session.input_descriptions, name), "w") as f:
            f.write("\n".join(lines) + "\n")
        path = os.path.join(self.session.input, name)
        tmp = os.path.join(self.session.dir, name + ".fifo")
        os.mkfifo(tmp)
        # Opened for reading and writing: never blocks, and keeps the FIFO open for the program.
        fd = os.open(tmp, os.O_RDWR | os.O_NONBLOCK)
        os.rename(tmp, path)
        device = Device(path, fd)
        self.devices.append(device)
        return device

    def grabs(self):
        try:
            with open(os.path.join(self.session.input_descriptions, "grabs")) as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    def close(self):
        for d in self.devices:
            if d.fd >= 0:
                os.close(d.fd)
                d.fd = -1
