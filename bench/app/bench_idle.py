"""What the program costs while idle, against the floor: a bare Qt program with the same window,
tray icon and 8 kHz capture (brelvia_floor). Both run in one run, alternating, each round in a
fresh session of the end-to-end harness (fake serial port, private PulseAudio server with a
silent input, Xvfb with a tray host and a window manager). Prints numbers only; nothing here
passes or fails.

For each program and round:
- start-up: from the start of the process to its window being mapped;
- three idle states, each measured over --seconds after a settling pause: the window shown with
  VOX off, shown with VOX on (silence, so VOX holds nothing), and hidden in the tray (VOX off);
- CPU time (the scheduler's nanoseconds, all threads) and wake-ups (voluntary context switches,
  all threads), per second;
- resident memory after the first state.
Start-up varies most from one start to the next: --starts adds that many further starts of
each program (alternating, nothing measured but the start) to its median.
The table gives the medians over the rounds and each program's ratio to the floor; with
--threads, the same per thread name, which tells where the wake-ups come from.

Run through `cmake --build B --target bench_idle`, or by hand with the BRELVIA_E2E_* variables
that the end-to-end tests use and BRELVIA_BENCH_FLOOR. `--program NAME=PATH` adds another build
of the program (an older one, say) to the same run.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchlib import idle_usage, memory, ms  # noqa: E402
import harness  # noqa: E402
import x11_helpers as xh  # noqa: E402

FLOOR = "floor"
TITLES = {FLOOR: "Idle floor"}
STATES = ("shown, VOX off", "shown, VOX on", "hidden in tray")


class Run:
    """One program in one fresh session, from its start to the end of the last state."""

    def __init__(self, display, name):
        self.session = harness.Session(display, audio=True)
        self.display = display
        self.title = TITLES.get(name, harness.WINDOW_TITLE)
        self.start_ms = None
        self.proc = None

    def start(self, path):
        self.session.copy_program(path)  # not part of the start
        t0 = time.monotonic_ns()
        self.proc = self.session.start(self.session.copy_program(path))
        self.wid = harness.wait_until(self.window, "the window", interval=0.005)
        self.start_ms = ms(time.monotonic_ns() - t0)

    def window(self):
        if self.proc.poll() is not None:
            raise harness.HarnessError(f"exited at start:\n{self.session.stderr_text()}")
        wins = self.display.search(self.title, pid=self.proc.pid)
        return wins[0] if wins else None

    def click_vox(self):
        left, top, width, height = harness.LAYOUT["cbEnabledVOX"]
        self.display.click(self.wid, left + width // 2, top + height // 2)

    def hide_to_tray(self):
        self.display.run("xdotool", "windowminimize", str(self.wid))
        # Hidden by the program, not merely iconified by the window manager.
        harness.wait_until(lambda: not xh.viewable(self.display, self.wid) and
                           xh.wm_state(self.display, self.wid) in (None, "Withdrawn"),
                           "the window to be hidden to the tray")

    def measure(self, seconds):
        """{state: Usage} and the resident set (kB) after the first state."""
        pid = self.proc.pid
        out = {}
        out[STATES[0]] = idle_usage(pid, seconds)
        rss, _ = memory(pid)
        self.click_vox()
        out[STATES[1]] = idle_usage(pid, seconds)
        self.click_vox()
        self.hide_to_tray()
        out[STATES[2]] = idle_usage(pid, seconds)
        return out, rss

    def cleanup(self):
        self.session.cleanup()


def median(values):
    return statistics.median(values) if values else float("nan")


def ratio(a, b):
    return a / b if b else float("inf")


def report(names, results, starts, show_threads):
    """results[name] = list of (start ms, rss kB, {state: Usage}) over the rounds; starts[name]
    every start-up time of that program."""
    others = [n for n in names if n != FLOOR]
    head = "| state | " + " | ".join(names) + " | " + \
        " | ".join(f"{n} / floor" for n in others) + " |"
    print(head)
    print("|" + "---|" * (head.count("|") - 1))

    def row(label, values, unit, fmt):
        med = {n: median(values[n]) for n in names}
        cells = [f"{med[n]:{fmt}} {unit}".strip() for n in names]
        ratios = [f"{ratio(med[n], med[FLOOR]):.2f}" for n in others]
        print(f"| {label} | " + " | ".join(cells + ratios) + " |")

    for state in STATES:
        row(f"{state}: CPU", {n: [u[state].cpu_percent() for _, _, u in results[n]]
                              for n in names}, "%", ".3f")
        row(f"{state}: wake-ups", {n: [u[state].wakeups_per_s() for _, _, u in results[n]]
                                   for n in names}, "/s", ".1f")
    row(f"start-up to mapped window (n={len(starts[FLOOR])})", starts, "ms", ".0f")
    row("resident memory", {n: [r / 1024 for _, r, _ in results[n]] for n in names}, "MB", ".1f")

    if not show_threads:
        return
    for state in STATES:
        print(f"\nBy thread, {state} (median CPU % / wake-ups per s):")
        for n in names:
            by_name = {}
            for _, _, u in results[n]:
                for thread, (cpu, wakeups) in u[state].threads_per_s().items():
                    by_name.setdefault(thread, []).append((cpu, wakeups))
            cells = [f"{t} {median([c for c, _ in v]):.3f}/{median([w for _, w in v]):.1f}"
                     for t, v in sorted(by_name.items())]
            print(f"  {n}: " + ", ".join(cells))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3, help="runs of each program")
    parser.add_argument("--seconds", type=float, default=30.0, help="length of each state")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="a further build to measure beside brelvia and the floor")
    parser.add_argument("--starts", type=int, default=6, help="further starts of each, timed")
    parser.add_argument("--threads", action="store_true", help="figures per thread as well")
    args = parser.parse_args()
    programs = {"brelvia": harness.env_path("BRELVIA_E2E_PROGRAM")}
    for given in args.program:
        name, path = given.split("=", 1)
        programs[name] = os.path.abspath(path)
    programs[FLOOR] = harness.env_path("BRELVIA_BENCH_FLOOR")
    names = list(programs)

    display = harness.Display(tray=True)
    wm = xh.WindowManager(display)
    results = {n: [] for n in names}
    starts = {n: [] for n in names}
    try:
        for r in range(args.rounds):
            # Alternate the order, so neither side always runs first after the other.
            for name in (names if r % 2 == 0 else names[::-1]):
                run = Run(display, name)
                try:
                    run.start(programs[name])
                    usage, rss = run.measure(args.seconds)
                finally:
                    run.cleanup()
                results[name].append((run.start_ms, rss, usage))
                starts[name].append(run.start_ms)
                print(f"round {r + 1}, {name}: start {run.start_ms:.0f} ms, " +
                      ", ".join(f"{s} {u.cpu_percent():.3f} % {u.wakeups_per_s():.1f}/s"
                                for s, u in usage.items()), flush=True)
        for s in range(args.starts):
            for name in (names if s % 2 == 0 else names[::-1]):
                run = Run(display, name)
                try:
                    run.start(programs[name])
                finally:
                    run.cleanup()
                starts[name].append(run.start_ms)
        print()
        report(names, results, starts, args.threads)
    finally:
        wm.stop()
        display.stop()


if __name__ == "__main__":
    main()
