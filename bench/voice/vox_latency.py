"""VOX keying latency of the whole program, measured with the end-to-end harness: the real program
under Xvfb hears a private PulseAudio server's null sink and keys a fake serial port. Prints
numbers only; nothing here passes or fails.

Each run plays a tone with a lead of silence into the sink and times, on CLOCK_MONOTONIC:
- the tone's start: paplay's start plus the lead (the earliest the sound can exist at the sink);
- its arrival at the input as a second, low-latency client (parec on the same source) sees it;
- the line keyed (the DTR set in the fake modem's trace) and, after the tone, the port closed.

`--program NAME=PATH` adds another build of the program to the same run (an older one, to set
its rule beside this one's); each program runs in a fresh session, and the programs take turns,
--runs tones at a time, for --rounds rounds.

Run through `cmake --build B --target bench_vox_latency`, or by hand with the BRELVIA_E2E_*
variables that the end-to-end tests use.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchlib import ms  # noqa: E402
import harness  # noqa: E402
import voice_helpers as vh  # noqa: E402

# |sample - 128| at which a u8 sample reaches the first-run sensitivity (25 % of full scale).
LOUD_U8 = 32


class InputWatch:
    """parec on the default input, in 8-bit mono at 8000 Hz with a short latency: the monotonic
    times of the first and the last loud sample that it reads."""

    def __init__(self, server):
        env = harness.minimal_env()
        env["PULSE_SERVER"] = server
        self.proc = subprocess.Popen(
            ["parec", "--device=brelvia_mic", "--format=u8", "--rate=8000", "--channels=1",
             "--raw", "--latency-msec=5"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        self.first_ns = None
        self.last_ns = None
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 64)
            if not chunk:
                return
            if any(abs(b - 128) >= LOUD_U8 for b in chunk):
                now = time.monotonic_ns()
                self.first_ns = self.first_ns or now
                self.last_ns = now

    def stop(self):
        harness.kill_group(self.proc)
        self.thread.join(timeout=5)
        self.proc.stdout.close()


def one_run(session, app, sound, lead):
    before = len(session.trace.events())
    watch = InputWatch(session.audio.server)
    try:
        time.sleep(0.3)  # let parec's stream settle before the sound
        playback = vh.Playback(session, sound)
        playback.wait()

        def released():
            events = session.trace.events()[before:]
            keyings = vh.cycles(events)
            return events if keyings and keyings[-1][1] else None
        events = harness.wait_until(released, "the release", interval=0.005)
        time.sleep(0.2)
    finally:
        watch.stop()
        playback.stop()
    keyed = vh.keyed_ns(events)
    closed = vh.cycles(events)[-1][1]["ns"]
    tone_start = playback.start_ns + int(lead * 1e9)
    tone_end = playback.start_ns + sound.last_loud_ns
    return {
        "tone start in the file to line keyed": keyed - tone_start,
        "tone start in the file to parec seeing it": (watch.first_ns or keyed) - tone_start,
        "parec seeing the tone to line keyed": keyed - (watch.first_ns or keyed),
        "tone end in the file to port closed": closed - tone_end,
        "parec's last loud sample to port closed": closed - (watch.last_ns or closed),
        "keyings per tone": len(vh.cycles(events)),
    }


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def summary(name, values):
    print(f"  {name}: median {statistics.median(values):.1f} ms, 95th percentile "
          f"{percentile(values, 95):.1f} ms, min {min(values):.1f}, max {max(values):.1f} "
          f"(n={len(values)})")


def one_session(display, program, sound, lead, runs):
    session = harness.Session(display, audio=True)
    try:
        app = harness.App(session, program)
        app.wait_window()
        button = app.control_pixels("btnPTT")
        app.click("cbEnabledVOX")
        harness.wait_until(lambda: app.control_pixels("btnPTT") != button, "VOX to be on")
        results = [one_run(session, app, sound, lead) for _ in range(runs)]
        app.close()
        app.wait_exit()
        return results
    finally:
        session.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7, help="tones to time in each round")
    parser.add_argument("--rounds", type=int, default=1, help="turns of each program")
    parser.add_argument("--seconds", type=float, default=1.0, help="length of each tone")
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH",
                        help="another build of the program to time beside this one")
    args = parser.parse_args()
    programs = {"brelvia": harness.env_path("BRELVIA_E2E_PROGRAM")}
    for given in args.program:
        name, path = given.split("=", 1)
        programs[name] = os.path.abspath(path)
    lead = 0.5
    display = harness.Display(tray=True)
    results = {name: [] for name in programs}
    try:
        with tempfile.TemporaryDirectory() as sounds:
            sound = vh.tone(sounds, args.seconds, lead=lead, tail=0.5)
            for _ in range(args.rounds):
                for name, path in programs.items():
                    results[name] += one_session(display, path, sound, lead, args.runs)
    finally:
        display.stop()
    for name, runs in results.items():
        print(f"{name} ({programs[name]}):")
        for key in runs[0]:
            values = [r[key] for r in runs]
            if key.startswith("keyings"):
                print(f"  {key}: {values}")
                continue
            summary(key, [ms(v) for v in values])


if __name__ == "__main__":
    main()
