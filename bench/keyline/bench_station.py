"""How close the station's waits come to their set values: a 3-output sequence over three serial
stand-in adapters (Output1 on ttyBRV1's RTS, Output2 on ttyBRV2's RTS, the window's own port
ttyBRV0's RTS), every lead and tail set to 0, 25 and then 700 ms, keyed and released --keyings
times by the button. Each lead and tail is read from the stand-ins' timestamped traces (one
monotonic clock) and set against its value; meanwhile the window is pinged every 20 ms
(_NET_WM_PING) and its longest round trip kept. Once on an idle machine, once with every core
busy. Prints a table only; nothing here passes or fails.

Run through `cmake --build B --target bench_station`, or by hand with the BRELVIA_E2E_*
variables that the end-to-end tests use.
"""

import argparse
import multiprocessing
import os
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "e2e"))
import harness  # noqa: E402
import test_targets  # noqa: E402
import x11_helpers as xh  # noqa: E402

DELAYS = (0, 25, 700)


def rts_changes(trace):
    out, last = [], 0
    for e in trace.events():
        if e["rts"] != last:
            out.append(e["ns"])
            last = e["rts"]
    return out


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


class Pinger(threading.Thread):
    """Pings the window every 20 ms until stopped; keeps the longest round trip (ms)."""

    def __init__(self, display, wid):
        super().__init__(daemon=True)
        self.ping = xh.Ping(display, wid)
        self.longest = 0.0
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set():
            rt = self.ping.round_trip(timeout=10.0)
            self.longest = max(self.longest, 10_000.0 if rt is None else rt * 1000)
            time.sleep(0.02)

    def stop(self):
        self.done.set()
        self.join()
        self.ping.close()


def run(display, program, delay, keyings):
    session = harness.Session(display, audio=True, adapters={"A": "ttyBRV1", "B": "ttyBRV2"})
    try:
        words = f"RTS lead {delay} tail {delay}"
        test_targets.write_settings(session, CommPort="ttyBRV0", RTS="1", DTR="0",
                                    Output1="ttyBRV1 " + words, Output2="ttyBRV2 " + words)
        app = harness.App(session, program)
        app.wait_window()
        amp, relay, radio = (a.trace for a in (session.adapters[1], session.adapters[2],
                                               session.adapters[0]))
        pinger = Pinger(display, app.wid)
        pinger.start()
        try:
            for i in range(keyings):
                app.click("btnPTT")
                harness.wait_until(lambda: len(rts_changes(radio)) == 2 * i + 1, "keyed")
                app.click("btnPTT")
                harness.wait_until(lambda: len(rts_changes(amp)) == 2 * i + 2, "released")
        finally:
            pinger.stop()
        a, b, c = rts_changes(amp), rts_changes(relay), rts_changes(radio)
        errors = {"lead 1": [], "lead 2": [], "tail 2": [], "tail 1": []}
        for i in range(keyings):
            up, down = 2 * i, 2 * i + 1
            errors["lead 1"].append((b[up] - a[up]) / 1e6 - delay)
            errors["lead 2"].append((c[up] - b[up]) / 1e6 - delay)
            errors["tail 2"].append((b[down] - c[down]) / 1e6 - delay)
            errors["tail 1"].append((a[down] - b[down]) / 1e6 - delay)
        app.close()
        app.wait_exit()
        return errors, pinger.longest
    finally:
        session.cleanup()


def busy(stop):
    while not stop.is_set():
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--keyings", type=int, default=50)
    args = parser.parse_args()
    program = os.environ["BRELVIA_E2E_PROGRAM"]
    display = harness.Display()
    try:
        print("| machine | set | wait | median error | 95th percentile of the error | "
              "worst | longest window stall |")
        print("|---|---|---|---|---|---|---|")
        for loaded in (False, True):
            stop = multiprocessing.Event()
            load = [multiprocessing.Process(target=busy, args=(stop,))
                    for _ in range(os.cpu_count() if loaded else 0)]
            for p in load:
                p.start()
            try:
                for delay in DELAYS:
                    errors, stall = run(display, program, delay, args.keyings)
                    for name, values in errors.items():
                        worst = max(values, key=abs)
                        print(f"| {'loaded' if loaded else 'idle'} | {delay} ms | {name} | "
                              f"{statistics.median(values):+.2f} ms | "
                              f"{percentile([abs(v) for v in values], 95):.2f} ms | "
                              f"{worst:+.2f} ms | {stall:.1f} ms |", flush=True)
            finally:
                stop.set()
                for p in load:
                    p.join()
    finally:
        display.stop()


if __name__ == "__main__":
    main()
