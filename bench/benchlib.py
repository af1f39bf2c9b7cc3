"""What the end-to-end benchmark scripts share: the test harness on the import path, how a
series of measurements is printed, and how a running process's CPU time, wake-ups and memory
are read from /proc."""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))


def ms(ns):
    return ns / 1e6


def summary(name, values, unit="ms"):
    print(f"{name}: median {statistics.median(values):.1f} {unit}, min {min(values):.1f}, "
          f"max {max(values):.1f} (n={len(values)})")


def threads(pid):
    """{tid: (name, CPU ns, wake-ups)} of every thread of `pid` now. CPU time is the
    scheduler's own count (nanoseconds, not clock ticks); a wake-up is a voluntary context
    switch, one for each time the thread went to sleep and so had to be woken again."""
    out = {}
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        try:
            with open(f"{base}/{tid}/schedstat") as f:
                cpu_ns = int(f.read().split()[0])
            with open(f"{base}/{tid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
        except (FileNotFoundError, ProcessLookupError):
            continue  # the thread ended meanwhile
        out[int(tid)] = (status["Name"].strip(), cpu_ns,
                         int(status["voluntary_ctxt_switches"]))
    return out


class Usage:
    """CPU time and wake-ups of a process over an interval, in total and by thread name.
    Threads that start or end within the interval are left out: an idle program keeps its
    threads."""

    def __init__(self, before, after, seconds):
        self.seconds = seconds
        self.by_name = {}
        for tid, (name, cpu, wakeups) in after.items():
            if tid not in before:
                continue
            _, cpu0, wakeups0 = before[tid]
            c, w = self.by_name.get(name, (0, 0))
            self.by_name[name] = (c + cpu - cpu0, w + wakeups - wakeups0)

    def cpu_percent(self):
        """Percent of one core."""
        return 100.0 * sum(c for c, _ in self.by_name.values()) / 1e9 / self.seconds

    def wakeups_per_s(self):
        return sum(w for _, w in self.by_name.values()) / self.seconds

    def threads_per_s(self):
        """{thread name: (CPU percent, wake-ups per second)}."""
        return {n: (100.0 * c / 1e9 / self.seconds, w / self.seconds)
                for n, (c, w) in self.by_name.items()}


SETTLE = 2.0  # seconds a program is left after a change before its idle is measured


def idle_usage(pid, seconds, settle=SETTLE):
    """The process's Usage over `seconds`, after `settle` seconds for the work of the last change
    (start-up, a toggle, a click) to end."""
    time.sleep(settle)
    before, t0 = threads(pid), time.monotonic()
    time.sleep(seconds)
    after, t1 = threads(pid), time.monotonic()
    return Usage(before, after, t1 - t0)


def memory(pid):
    """(resident set, its peak) in kB."""
    with open(f"/proc/{pid}/status") as f:
        status = dict(line.split(":", 1) for line in f if ":" in line)
    return int(status["VmRSS"].split()[0]), int(status["VmHWM"].split()[0])
