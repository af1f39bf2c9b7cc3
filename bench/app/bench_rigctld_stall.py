"""How long the window stops answering while rigctld misbehaves. The real program talks to a
rigctld stand-in at the socket boundary (tests/e2e/rigctld_helpers.py's RigStandIn) that is
silent, floods, sends a 1 MiB line or trickles; meanwhile the window is pinged every 20 ms the
way a window manager asks whether a program still answers (_NET_WM_PING), and each round trip is
timed. Prints numbers only; nothing here passes or fails.

Cases: a keying while rigctld has a fault, and a close (whose release is sent) while it has one.
For each: the longest and the median round trip, and how many pings were sent, over --seconds
from the press or the close.

Run through `cmake --build B --target bench_rigctld_stall`, or by hand with the BRELVIA_E2E_*
variables that the end-to-end tests use.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "e2e"))
import harness  # noqa: E402
import rigctld_helpers  # noqa: E402
import test_targets  # noqa: E402
import x11_helpers as xh  # noqa: E402

CASES = [
    ("keying, no fault", "press", None),
    ("keying, rigctld silent", "press", "silent"),
    ("keying, answer never ends", "press", "flood"),
    ("keying, 1 MiB answer line", "press", "long"),
    ("keying, answer trickles", "press", "trickle"),
    ("close while keyed, rigctld silent", "close", "silent"),
    ("close while keyed, answer trickles", "close", "trickle"),
]


def sample(ping, seconds):
    """Round trips (ms) of pings sent every 20 ms for `seconds`; a ping not answered within
    10 s counts as 10 s."""
    trips = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        rt = ping.round_trip(timeout=10.0)
        trips.append(10_000.0 if rt is None else rt * 1000)
        time.sleep(0.02)
    return trips


def run_case(display, program, action, fault, seconds):
    rig = rigctld_helpers.RigStandIn()
    session = harness.Session(display, audio=True)
    try:
        test_targets.write_settings(session, CommPort=f"rigctld:localhost:{rig.port}")
        app = harness.App(session, program)
        app.wait_window()
        ping = xh.Ping(display, app.wid)
        try:
            if action == "close":
                app.click("btnPTT")
                harness.wait_until(lambda: rig.transmitting, "the rig to transmit")
                rig.fault = fault
                app.close()
            else:
                rig.fault = fault
                app.click("btnPTT")
            return sample(ping, seconds)
        finally:
            ping.close()
    finally:
        session.cleanup()
        rig.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seconds", type=float, default=4.0)
    parser.add_argument("--rounds", type=int, default=2)
    args = parser.parse_args()
    program = os.environ["BRELVIA_E2E_PROGRAM"]
    display = harness.Display()
    try:
        print("| case | longest round trip | median | pings |")
        print("|---|---|---|---|")
        for name, action, fault in CASES:
            trips = []
            for _ in range(args.rounds):
                trips += run_case(display, program, action, fault, args.seconds)
            print(f"| {name} | {max(trips):.1f} ms | {statistics.median(trips):.1f} ms | "
                  f"{len(trips)} |", flush=True)
    finally:
        display.stop()


if __name__ == "__main__":
    main()
