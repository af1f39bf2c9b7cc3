"""Figures of the hot key in the whole program, through the end-to-end harness (a fake serial
port under Xvfb, another client holding the focus). Prints numbers only; nothing here passes or
fails.

- press to line: from a press of ESC to the line change in the fake modem's trace (both on
  CLOCK_MONOTONIC), through each source of key state the program can use on Linux:
  - X11: the press sent straight through XTest on a connection opened beforehand (time taken
    just before the request), and through
    `xdotool keydown Escape keyup Escape` (time taken before xdotool starts, so its own start-up
    is included); the program takes the press as an XInput2 raw event;
  - input devices: the press written into a stand-in evdev device (time taken just before the
    write); the program reads it with libevdev.
  The press is taken as an event, so the figure is the event's way in plus the toggle's own work
  (before: the next tick of a 150 ms poll, 75 ms on average).
- idle CPU: CPU time of the program over a quiet period with no key pressed.

Run through `cmake --build B --target bench_hotkey_e2e`, or by hand with the BRELVIA_E2E_*
variables that the end-to-end tests use.
"""

import argparse
import ctypes
import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchlib import idle_usage, ms, summary  # noqa: E402
import evdev_helpers as ev  # noqa: E402
import harness  # noqa: E402
import x11_helpers as xh  # noqa: E402


class XTestKeyboard:
    """One XTest connection opened before the presses: the time of a press is the request's own,
    not the loading of Xlib and the opening of a connection."""

    def __init__(self, display):
        self.x11, self.xtst = xh._xlib()
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.dpy = self.x11.XOpenDisplay(display.name.encode())
        self.code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(b"Escape"))

    def tap(self):
        t0 = time.monotonic_ns()
        self.xtst.XTestFakeKeyEvent(self.dpy, self.code, 1, 0)
        self.x11.XFlush(self.dpy)
        self.xtst.XTestFakeKeyEvent(self.dpy, self.code, 0, 0)
        self.x11.XSync(self.dpy, 0)
        return t0

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def press_xdotool(display):
    t0 = time.monotonic_ns()
    xh.tap(display, "Escape")
    return t0


def press_evdev(keyboard):
    t0 = time.monotonic_ns()
    keyboard.tap(ev.KEY_ESC)
    return t0


def press_to_line(session, display, presses, press):
    """Times `presses` taps, alternately keying and releasing. For a keying the line change is
    the last step (DTR raised, after the port's open and line settings); for a release it is the
    first (DTR dropped)."""
    keyings, releases = [], []
    rng = random.Random(1)
    for i in range(presses):
        # A random phase against the 150 ms tick, so the figures cover the whole period.
        time.sleep(0.3 + rng.uniform(0, 0.15))
        before = len(session.trace.events())
        need = 4 if i % 2 == 0 else 3
        t0 = press(display)
        events = harness.wait_until(
            lambda: (lambda e: e if len(e) >= before + need else None)(session.trace.events()),
            "the line change", interval=0.005)
        if i % 2 == 0:
            keyings.append(ms(events[before + 3]["ns"] - t0))
        else:
            releases.append(ms(events[before]["ns"] - t0))
    return keyings, releases


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--presses", type=int, default=20, help="taps per method (even)")
    parser.add_argument("--idle", type=float, default=30.0, help="seconds of idle to measure")
    args = parser.parse_args()
    program = harness.env_path("BRELVIA_E2E_PROGRAM")
    for source in ("x11", "evdev"):
        run(program, source, args)


def run(program, source, args):
    """One program reading its keys from `source`; its figures."""
    display = harness.Display()
    session = harness.Session(display, audio=True, input_devices=source == "evdev")
    session.extra_env["BRELVIA_HOTKEY_SOURCE"] = source
    holder = None
    inputs = ev.InputDevices(session)
    try:
        keyboard = inputs.plug(ev.KEYBOARD) if source == "evdev" else None
        app = harness.App(session, session.copy_program(program))
        app.wait_window()
        holder = xh.FocusHolder(display)
        holder.focus()
        xtest = XTestKeyboard(display) if source == "x11" else None
        presses = ((("XTest", lambda _display: xtest.tap()), ("xdotool", press_xdotool))
                   if source == "x11" else (("evdev", lambda _display: press_evdev(keyboard)),))
        for name, press in presses:
            keyings, releases = press_to_line(session, display, args.presses, press)
            summary(f"press ({name}) to line keyed", keyings)
            summary(f"press ({name}) to line released", releases)
            summary(f"press ({name}) to line change, both", keyings + releases)
        if xtest:
            xtest.close()
        usage = idle_usage(app.proc.pid, args.idle)
        print(f"idle CPU over {usage.seconds:.0f} s with no key pressed ({source}): "
              f"{usage.cpu_percent():.2f} % of one core, {usage.wakeups_per_s():.1f} wake-ups/s")
    finally:
        if holder:
            holder.stop()
        inputs.close()
        session.cleanup()
        display.stop()


if __name__ == "__main__":
    main()
