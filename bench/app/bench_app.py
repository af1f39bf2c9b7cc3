"""Figures of the whole program, measured with the end-to-end harness (a fake serial port under
Xvfb). Prints numbers only; nothing here passes or fails.

- start-up: from the process start to its main window being visible;
- keying latency: from just before the click on "Push to talk" to the last line change in the
  fake modem's trace (the same CLOCK_MONOTONIC), and from the port's open to that change (the
  toggle's own share);
- idle: CPU time used over a quiet period, and the resident set size.

Run through `cmake --build B --target bench_app`, or by hand with the BRELVIA_E2E_* variables
that the end-to-end tests use.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchlib import idle_usage, memory, ms, summary  # noqa: E402
import harness  # noqa: E402


def start_up(display, program, runs):
    times = []
    for _ in range(runs):
        session = harness.Session(display, audio=True)
        try:
            session.copy_program(program)  # not part of the start
            t0 = time.monotonic_ns()
            app = harness.App(session, program)
            harness.wait_until(lambda: display.search(harness.WINDOW_TITLE, pid=app.proc.pid),
                               "the main window", interval=0.005)
            times.append(ms(time.monotonic_ns() - t0))
        finally:
            session.cleanup()
    return times


def namespace_only(display, runs):
    """The fake-port wrapper's own share of a start: the namespace and its mounts."""
    times = []
    for _ in range(runs):
        session = harness.Session(display)
        try:
            t0 = time.monotonic_ns()
            session.start("/bin/true").wait()
            times.append(ms(time.monotonic_ns() - t0))
        finally:
            session.cleanup()
    return times


def keying(display, program, presses):
    click_to_line, open_to_line, release = [], [], []
    session = harness.Session(display, audio=True)
    try:
        app = harness.App(session, program)
        app.wait_window()
        for _ in range(presses):
            before = len(session.trace.events())
            t0 = time.monotonic_ns()
            app.click("btnPTT")
            events = harness.wait_until(
                lambda: (lambda e: e if len(e) >= before + 4 else None)(session.trace.events()),
                "the keying", interval=0.005)
            keyed = events[before:before + 4]
            click_to_line.append(ms(keyed[-1]["ns"] - t0))
            open_to_line.append(ms(keyed[-1]["ns"] - keyed[0]["ns"]))
            count = before + 4
            t1 = time.monotonic_ns()
            app.click("btnPTT")
            events = harness.wait_until(
                lambda: (lambda e: e if len(e) >= count + 3 else None)(session.trace.events()),
                "the release", interval=0.005)
            release.append(ms(events[count + 1]["ns"] - t1))
    finally:
        session.cleanup()
    return click_to_line, open_to_line, release


def idle(display, program, seconds):
    session = harness.Session(display, audio=True)
    try:
        app = harness.App(session, program)
        app.wait_window()
        usage = idle_usage(app.proc.pid, seconds)
        rss, hwm = memory(app.proc.pid)
        return usage.cpu_percent(), f"{rss} kB", f"{hwm} kB"
    finally:
        session.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5, help="start-ups to time")
    parser.add_argument("--presses", type=int, default=10, help="key/release cycles to time")
    parser.add_argument("--idle", type=float, default=30.0, help="seconds of idle to measure")
    args = parser.parse_args()
    program = harness.env_path("BRELVIA_E2E_PROGRAM")
    display = harness.Display(tray=True)
    try:
        summary("start-up to visible window", start_up(display, program, args.runs))
        summary("  of which the fake-port namespace set-up", namespace_only(display, args.runs))
        click, toggle, release = keying(display, program, args.presses)
        summary("keying, click to last line change", click)
        summary("keying, port open to last line change", toggle)
        summary("release, click to both lines dropped", release)
        cpu, rss, hwm = idle(display, program, args.idle)
        print(f"idle CPU over {args.idle:.0f} s: {cpu:.2f} % of one core; RSS {rss} "
              f"(peak {hwm})")
    finally:
        display.stop()


if __name__ == "__main__":
    main()
