"""What the Windows program costs while idle under wine: builds of BRELVIA.exe side by side,
alternating, each round a fresh start. Prints numbers only; nothing here passes or fails.

Run inside tests/win32/wine-env.sh, which gives a private prefix, an Xvfb display and the wine
loader and server (see bench_idle_wine.sh):

    tests/win32/wine-env.sh --display bench/win32/bench_idle_wine.sh NAME=EXE [NAME=EXE...]

The prefix gets one fixture serial port in the registry (never opened: the program stays
released), wine's pulse driver talking to a private PulseAudio server with a silent default
input, and a virtual desktop with a notification area. For each build and round:
- start-up: from the start of wine to the main window being mapped;
- three idle states, each measured over --seconds after a settling pause: shown with VOX off,
  shown with VOX on (silence), and hidden in the tray (VOX off);
- CPU time and wake-ups (voluntary context switches) per second of the program's own process
  and of the wine server, which does part of the work of every message and timer.
With --no-audio the prefix has no audio driver: the program reports the missing input device
at start (the box is confirmed) and runs without capture, which leaves its own timers and
drawing to be seen apart from wine's audio threads. --threads adds the program's figures by
thread name.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from benchlib import Usage, threads  # noqa: E402
import harness  # noqa: E402

CAPTION = "BRELVIA v1.5 - by ZORBUNE -"
STATES = ("shown, VOX off", "shown, VOX on", "hidden in tray")
SETTLE = 3.0
# Inside the frame: the client area starts 3, 22 from the window's corner.
CLIENT = (3, 22)
VOX_BOX = (8 + 8 + 44, 88 + 16 + 8)  # the middle of "Enabled VOX"
MINIMIZE_BOX = (272, 11)  # of the frame


def wine(*args, timeout=60):
    subprocess.run([os.environ["WINELOADER"], *args], check=True, timeout=timeout,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, timeout=30).stdout.decode()


def main_window():
    out = xdotool("search", "--onlyvisible", "--name", f"^{CAPTION}$").split()
    return int(out[0]) if out else None


def corner(wid):
    info = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True,
                          timeout=30).stdout.decode()
    values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]))


def click(wid, x, y):
    cx, cy = corner(wid)
    xdotool("mousemove", str(cx + x), str(cy + y), "click", "1", "mousemove", "1000", "700")


def processes(match):
    """Pids of processes whose command name and environment pass `match(comm, environ)`."""
    out = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as f:
                comm = f.read().strip()
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if match(comm, environ):
            out.append(int(pid))
    return out


def our_prefix(environ):
    return ("WINEPREFIX=" + os.environ["WINEPREFIX"]).encode() in environ


def usage(pids, seconds):
    before = {p: threads(p) for p in pids}
    t0 = time.monotonic()
    time.sleep(seconds)
    t1 = time.monotonic()
    return [Usage(before[p], threads(p), t1 - t0) for p in pids]


class Run:
    def __init__(self, name, exe, env, confirm_box):
        folder = os.path.join(os.environ["WINEPREFIX"], "drive_c", "bench-" + name)
        os.makedirs(folder, exist_ok=True)
        self.path = os.path.join(folder, "BRELVIA.exe")
        shutil.copy2(exe, self.path)
        t0 = time.monotonic_ns()
        self.proc = subprocess.Popen([os.environ["WINELOADER"], self.path], env=env,
                                     start_new_session=True, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        def shown():
            if confirm_box:
                for box in xdotool("search", "--onlyvisible", "--name", "^Brelvia$").split():
                    xdotool("key", "--window", box, "Return")
            return main_window()
        self.wid = harness.wait_until(shown, "the main window", timeout=120, interval=0.01)
        self.start_ms = (time.monotonic_ns() - t0) / 1e6
        self.pid = harness.wait_until(
            lambda: (processes(lambda c, e: c == "BRELVIA.exe" and our_prefix(e)) or [None])[0],
            "the program's process")

    def measure(self, server, seconds):
        out = {}
        time.sleep(SETTLE)
        out[STATES[0]] = usage([self.pid, server], seconds)
        click(self.wid, CLIENT[0] + VOX_BOX[0], CLIENT[1] + VOX_BOX[1])
        time.sleep(SETTLE)
        out[STATES[1]] = usage([self.pid, server], seconds)
        click(self.wid, CLIENT[0] + VOX_BOX[0], CLIENT[1] + VOX_BOX[1])
        time.sleep(1)
        click(self.wid, *MINIMIZE_BOX)
        harness.wait_until(lambda: main_window() is None, "the window hidden to the tray")
        time.sleep(SETTLE)
        out[STATES[2]] = usage([self.pid, server], seconds)
        return out

    def stop(self):
        harness.kill_group(self.proc, signal.SIGTERM)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("programs", nargs="+", metavar="NAME=EXE")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--no-audio", action="store_true", help="run without an audio driver")
    parser.add_argument("--threads", action="store_true", help="figures by thread as well")
    args = parser.parse_args()
    programs = dict(p.split("=", 1) for p in args.programs)
    for name, exe in programs.items():
        print(f"{name}: {exe}, {os.path.getsize(exe)} bytes")

    os.environ.setdefault("BRELVIA_E2E_PULSE_SCRIPT",
                          os.path.join(HERE, "..", "..", "scripts", "pulse-test-server.sh"))
    work = subprocess.run(["mktemp", "-d"], capture_output=True).stdout.decode().strip()
    audio = harness.Audio(os.path.join(work, "pulse"))
    server_proc = subprocess.Popen([os.environ["WINESERVER"], "-p"], start_new_session=True)
    try:
        wine("reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Audio", "/d",
             "" if args.no_audio else "pulse", "/f")
        wine("reg", "add", r"HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", "/v", r"\Device\Fixture12",
             "/d", "COM12", "/f")
        wine("reg", "add", r"HKCU\Software\Wine\Explorer", "/v", "Desktop", "/d", "brelvia",
             "/f")
        wine("reg", "add", r"HKCU\Software\Wine\Explorer\Desktops", "/v", "brelvia", "/d",
             "640x480", "/f")
        server = processes(lambda c, e: c.startswith("wineserver") and our_prefix(e))[0]
        env = dict(os.environ, PULSE_SERVER=audio.server)
        names = list(programs)
        results = {n: [] for n in names}
        for r in range(args.rounds):
            for name in (names if r % 2 == 0 else names[::-1]):
                run = Run(name, programs[name], env, args.no_audio)
                try:
                    results[name].append((run.start_ms, run.measure(server, args.seconds)))
                finally:
                    run.stop()
                ms, states = results[name][-1]
                print(f"round {r + 1}, {name}: start {ms:.0f} ms, " + ", ".join(
                    f"{s} {u[0].cpu_percent():.3f} % {u[0].wakeups_per_s():.1f}/s "
                    f"(server {u[1].cpu_percent():.3f} % {u[1].wakeups_per_s():.1f}/s)"
                    for s, u in states.items()), flush=True)
        report(names, results)
        if args.threads:
            by_thread(names, results)
    finally:
        server_proc.terminate()
        audio.stop()
        shutil.rmtree(work, ignore_errors=True)


def report(names, results):
    med = statistics.median
    first = names[0]
    print("\n| state | " + " | ".join(names) + " | " +
          " | ".join(f"{n} / {first}" for n in names[1:]) + " |")
    print("|---|" + "---|" * (2 * len(names) - 1))
    for state in STATES:
        for label, index, fn, unit in (
                ("CPU, program", 0, Usage.cpu_percent, "%"),
                ("wake-ups, program", 0, Usage.wakeups_per_s, "/s"),
                ("CPU, wine server", 1, Usage.cpu_percent, "%"),
                ("wake-ups, wine server", 1, Usage.wakeups_per_s, "/s")):
            values = {n: med([fn(s[state][index]) for _, s in results[n]]) for n in names}
            cells = [f"{values[n]:.3f} {unit}" for n in names]
            ratios = [f"{values[n] / values[first]:.2f}" if values[first] else "-"
                      for n in names[1:]]
            print(f"| {state}: {label} | " + " | ".join(cells + ratios) + " |")
    starts = {n: med([ms for ms, _ in results[n]]) for n in names}
    print("| start-up to mapped window | " + " | ".join(f"{starts[n]:.0f} ms" for n in names) +
          " | " + " | ".join(f"{starts[n] / starts[first]:.2f}" for n in names[1:]) + " |")


def by_thread(names, results):
    for state in STATES:
        print(f"\nBy thread of the program, {state} (median CPU % / wake-ups per s):")
        for n in names:
            by_name = {}
            for _, states in results[n]:
                for thread, figures in states[state][0].threads_per_s().items():
                    by_name.setdefault(thread, []).append(figures)
            print(f"  {n}: " + ", ".join(
                f"{t} {statistics.median(c for c, _ in v):.3f}/"
                f"{statistics.median(w for _, w in v):.1f}" for t, v in sorted(by_name.items())))


if __name__ == "__main__":
    main()
