"""Sound for the voice tests: files made with sox and espeak-ng, played into the private PulseAudio
server's null sink (whose monitor is the program's default input), with the moments that matter
read from the files themselves.

The private server's path from the sink to the input loses some level (mono up-mixed and mixed
down again), never gains any: a sample of the file is at most as loud at the input. So the first
file sample that reaches the sensitivity is a lower bound of when the program can first hear it,
and the last file sample that is far above it is a lower bound of the last moment it hears it.
"""

import array
import os
import shutil
import subprocess
import time
import wave

import harness

# First-run sensitivity of the VOX, in percent of full scale.
SENSITIVITY = 0.25
# A sample this loud in the file (-6 dB on the way in, at most) is above the sensitivity for sure.
SURELY_LOUD = 0.8
# The level bar inside the VOX group: client rectangle (left, top, width, height).
LEVEL_BAR = (8 + 8, 88 + 40, 281, 17)
TOOLS = ("sox", "espeak-ng", "paplay")


def check_tools():
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        raise harness.HarnessError("missing programs for the voice tests: " + " ".join(missing))


class Sound:
    """A WAV file and the offsets (ns from its start) of its first sample that reaches the
    sensitivity and of its last sample that is surely loud."""

    def __init__(self, path):
        self.path = path
        with wave.open(path, "rb") as w:
            rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
            frames = w.readframes(w.getnframes())
        if width == 2:
            samples = [abs(s) / 32768 for s in array.array("h", frames)]
        elif width == 1:
            samples = [abs(s - 128) / 128 for s in frames]
        else:
            raise harness.HarnessError(f"{path}: {8 * width}-bit samples are not read here")
        samples = samples[::channels]
        self.duration_ns = len(samples) * 1_000_000_000 // rate
        first = next((i for i, s in enumerate(samples) if s >= SENSITIVITY), None)
        last = next((i for i in range(len(samples) - 1, -1, -1) if samples[i] >= SURELY_LOUD),
                    None)
        if first is None or last is None:
            raise harness.HarnessError(f"{path} holds no loud sound")
        self.first_loud_ns = first * 1_000_000_000 // rate
        self.last_loud_ns = last * 1_000_000_000 // rate


def tone(folder, seconds, lead=0.5, tail=0.5, name="tone.wav"):
    """A 440 Hz sine of `seconds`, normalised to -1 dB, between `lead` and `tail` of silence."""
    path = os.path.join(folder, name)
    subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", "-b", "16", path, "synth",
                    str(seconds), "sine", "440", "gain", "-n", "-1", "pad", str(lead), str(tail)],
                   check=True, capture_output=True, timeout=30)
    return Sound(path)


def speech(folder, text, tail=0.0, name="speech.wav"):
    """`text` spoken by espeak-ng, normalised to -1 dB so that its peaks are surely loud, and
    followed by `tail` seconds of silence."""
    raw = os.path.join(folder, "raw-" + name)
    path = os.path.join(folder, name)
    subprocess.run(["espeak-ng", "-w", raw, text], check=True, capture_output=True, timeout=30)
    subprocess.run(["sox", raw, path, "gain", "-n", "-1", "pad", "0", str(tail)], check=True,
                   capture_output=True, timeout=30)
    return Sound(path)


class Playback:
    """One paplay into the null sink (or `sink`). `start_ns` is CLOCK_MONOTONIC just before paplay starts, so
    a moment of the file happens no earlier than start_ns plus its offset."""

    def __init__(self, session, sound, sink="brelvia_null"):
        self.sound = sound
        env = harness.minimal_env()
        env["PULSE_SERVER"] = session.audio.server
        self.start_ns = time.monotonic_ns()
        self.proc = subprocess.Popen(["paplay", "--device=" + sink, sound.path], env=env,
                                     start_new_session=True, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
        self.end_ns = None

    def wait(self, timeout=harness.DEFAULT_TIMEOUT):
        """Waits for paplay to have played the whole file; returns the time it ended."""
        _, err = self.proc.communicate(timeout=timeout)
        if self.proc.returncode != 0:
            raise harness.HarnessError("paplay failed: " + err.decode(errors="replace"))
        self.end_ns = time.monotonic_ns()
        return self.end_ns

    def first_loud_ns(self):
        return self.start_ns + self.sound.first_loud_ns

    def last_loud_ns(self):
        return self.start_ns + self.sound.last_loud_ns

    def stop(self):
        harness.kill_group(self.proc)
        if self.proc.stderr:
            self.proc.stderr.close()


class SilentSession(harness.Session):
    """A session without a sound server: PULSE_SERVER names a socket that does not exist, so the
    program can neither find the user's server nor start one."""

    def env(self):
        env = super().env()
        env["PULSE_SERVER"] = "unix:" + os.path.join(self.dir, "no-pulse", "native")
        return env


def bar_pixels(app):
    left, top, width, height = LEVEL_BAR
    x, y = app.origin()
    return app.display.pixels(x + left, y + top, width, height)


def changed_columns(before, after):
    """Columns of the bar in which any pixel differs: the filled part shows as such columns."""
    return sum(1 for c in range(len(before[0]))
               if any(before[r][c] != after[r][c] for r in range(len(before))))


def cycles(events):
    """(open event, close event or None) for each keying in a list of trace events."""
    out = []
    for e in events:
        if e["op"] == "OPEN":
            out.append([e, None])
        elif e["op"] == "CLOSE" and out and out[-1][1] is None:
            out[-1][1] = e
    return [tuple(c) for c in out]


def keyed_ns(events):
    """The time of the last line change of the first keying (the DTR set): the line is keyed."""
    for e in events:
        if e["op"] == "TIOCMBIS" and e["arg"] == "DTR":
            return e["ns"]
    return None


def pactl(session, *args):
    """Runs pactl on the session's private server; returns what it prints."""
    env = dict(harness.minimal_env(), PULSE_SERVER=session.audio.server)
    done = subprocess.run(["pactl", *args], env=env, check=True, timeout=10,
                          capture_output=True)
    return done.stdout.decode().strip()


class SecondInput:
    """A second input on the private server, as a USB headset beside the radio's codec: a null
    sink `name`_sink whose monitor is remapped into the source `name`. Sound played into the
    sink is heard on that source only."""

    def __init__(self, session, name="brelvia_headset", description="USBHeadset"):
        self.session = session
        self.name = name
        self.sink = name + "_sink"
        self.description = description
        self.sink_module = pactl(session, "load-module", "module-null-sink",
                                 "sink_name=" + self.sink)
        self.source_module = None
        self.plug()

    def plug(self):
        self.source_module = pactl(
            self.session, "load-module", "module-remap-source",
            f"master={self.sink}.monitor", "source_name=" + self.name,
            "source_properties=device.description=" + self.description)

    def unplug(self):
        pactl(self.session, "unload-module", self.source_module)
        self.source_module = None
