"""Figures of the hot key in the whole program, through the end-to-end harness (a fake serial
port under Xvfb, another client holding the focus). Prints numbers only; nothing here passes or
fails.

- press to line: from a press of ESC to the line change in the fake modem's trace (both on
  CLOCK_MONOTONIC). Measured twice: the press sent straight through XTest (time taken just
  before the request), and through `xdotool keydown Escape keyup Escape` (time taken before
  xdotool starts, so its own start-up is included). The poll runs every 150 ms, so a press waits
  for the next tick: expect about half a period plus the toggle's own work.
- idle CPU: CPU time of the program over a quiet period while it polls every 150 ms.

Run through `cmake --build B --target bench_hotkey_e2e`, or by hand with the BRELVIA_E2E_*
variables that the end-to-end tests use.
"""

import argparse
import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchlib import ms, summary  # noqa: E402
import harness  # noqa: E402
import x11_helpers as xh  # noqa: E402


def press_xtest(display):
    t0 = time.monotonic_ns()
    xh.exact_key(display, "Escape", True)
    xh.exact_key(display, "Escape", False)
    return t0


def press_xdotool(display):
    t0 = time.monotonic_ns()
    xh.tap(display, "Escape")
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


def idle_cpu(pid, seconds):
    ticks = os.sysconf("SC_CLK_TCK")

    def cpu():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime

    c0, t0 = cpu(), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu(), time.monotonic()
    return c1 - c0, t1 - t0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--presses", type=int, default=20, help="taps per method (even)")
    parser.add_argument("--idle", type=float, default=30.0, help="seconds of idle to measure")
    args = parser.parse_args()
    program = harness.env_path("BRELVIA_E2E_PROGRAM")
    display = harness.Display()
    session = harness.Session(display, audio=True)
    holder = None
    try:
        app = harness.App(session, session.copy_program(program))
        app.wait_window()
        holder = xh.FocusHolder(display)
        holder.focus()
        for name, press in (("XTest", press_xtest), ("xdotool", press_xdotool)):
            keyings, releases = press_to_line(session, display, args.presses, press)
            summary(f"press ({name}) to line keyed", keyings)
            summary(f"press ({name}) to line released", releases)
            summary(f"press ({name}) to line change, both", keyings + releases)
        time.sleep(2)  # let the last toggle's work settle before measuring
        used, wall = idle_cpu(app.proc.pid, args.idle)
        polls = wall / 0.150
        print(f"idle CPU over {wall:.0f} s while polling every 150 ms: "
              f"{100.0 * used / wall:.2f} % of one core ({used * 1000:.0f} ms CPU, "
              f"about {used * 1e6 / polls:.0f} us per tick if all of it were the poll)")
    finally:
        if holder:
            holder.stop()
        session.cleanup()
        display.stop()


if __name__ == "__main__":
    main()
