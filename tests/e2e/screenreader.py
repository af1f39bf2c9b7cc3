"""Orca, the real screen reader, on a test's private session and accessibility bus: what it
speaks is read from its debug log, whose lines Orca 43 writes as

    HH:MM:SS.ffffff - SPEECH OUTPUT: 'text'{voice}

Its speech goes to a speech-dispatcher of the test's own, through the dummy output module into
libao's null driver: nothing is played, so no utterance reaches the microphone that VOX hears.

Orca writes its debug log through a buffered file: a log on disk would hold back the last lines
until more come. The log is a pseudo-terminal here, which Python writes line by line, and a
thread drains it as it comes (Orca would stall on a full terminal).
"""

import os
import re
import shutil
import subprocess
import threading
import tty
import unittest

import harness

ORCA = "/usr/bin/orca"
DUMMY_MODULE = "/usr/lib/speech-dispatcher-modules/sd_dummy"
# Orca's event loop runs from this line of its log on: what happens later is heard.
READY = "ORCA: Starting registry"
SPOKEN = re.compile(r" - SPEECH OUTPUT: '(.*?)'(?: voice=\w+)?\s*(?:\{.*\})?$")
SPEECHD_CONF = """AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
"""


def check_tools():
    for path in (ORCA, DUMMY_MODULE):
        if not os.path.exists(path):
            raise unittest.SkipTest(f"{path} is not installed (scripts/install-deps.sh)")
    if not shutil.which("speech-dispatcher"):
        raise unittest.SkipTest("speech-dispatcher is not installed")


class ScreenReader:
    """Orca started on the session bus of `env` (with its DISPLAY and HOME), with its files in
    `folder`. It starts in the background: wait_ready() waits for it, so a test can start the
    program meanwhile."""

    def __init__(self, env, folder):
        check_tools()
        os.makedirs(folder)
        self.env = dict(env, XDG_RUNTIME_DIR=folder,
                        XDG_CONFIG_HOME=os.path.join(folder, "config"),
                        XDG_DATA_HOME=os.path.join(folder, "data"),
                        XDG_CACHE_HOME=os.path.join(folder, "cache"))
        self.lines = []
        self.speechd = self.orca = None
        self._start_speech(folder)
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()
        self.output = open(os.path.join(folder, "orca.out"), "wb")
        # Killed with the test, should the test be killed: a second Orca would not start.
        self.orca = subprocess.Popen(
            ["setpriv", "--pdeathsig", "KILL", "--", ORCA, "--debug-file",
             os.ttyname(self.slave), "-u", os.path.join(folder, "prefs")],
            env=self.env, start_new_session=True, stdin=subprocess.DEVNULL,
            stdout=self.output, stderr=subprocess.STDOUT)
        self.output_path = self.output.name

    def _start_speech(self, folder):
        config = os.path.join(folder, "speechd")
        os.makedirs(config)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        with open(os.path.join(self.env["HOME"], ".libao"), "w") as f:
            f.write("default_driver=null\n")
        socket_path = os.path.join(folder, "speechd.sock")
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + socket_path
        # In the foreground (-s), so that it ends with its process group; never on its own
        # for want of clients (-t 0).
        self.speechd = subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "0", "-C", config, "-c", "unix_socket",
             "-S", socket_path, "-L", folder],
            env=self.env, start_new_session=True, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        # Orca started before the socket is there would ask speech-dispatcher to start one of
        # its own, outside the test's process groups.
        def listening():
            if self.speechd.poll() is not None:
                raise harness.HarnessError("speech-dispatcher ended at its start")
            return os.path.exists(socket_path)
        try:
            harness.wait_until(listening, "speech-dispatcher's socket")
        except BaseException:
            harness.kill_group(self.speechd)
            raise

    def _drain(self):
        pending = b""
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            pending += data
            *done, pending = pending.split(b"\n")
            self.lines.extend(line.decode(errors="replace") for line in done)

    def wait_ready(self):
        """Waits for Orca's event loop. Orca ends at once, saying why, where another Orca of the
        same user runs (a desktop's own, say)."""
        def ready():
            if self.orca.poll() is not None:
                with open(self.output_path, errors="replace") as f:
                    said = f.read()
                raise harness.HarnessError(f"Orca ended at its start ({self.orca.returncode}): "
                                           f"{said.strip()}")
            return any(READY in line for line in list(self.lines))
        harness.wait_until(ready, "Orca to start", timeout=60)

    def spoken(self):
        """Everything Orca has spoken so far, one text per utterance."""
        return [m.group(1) for m in map(SPOKEN.search, list(self.lines)) if m]

    def wait_spoken(self, words, since):
        """Waits until an utterance after the first `since` ones holds `words`; returns the
        utterances after those `since`."""
        def heard():
            later = self.spoken()[since:]
            return later if any(words in text for text in later) else None
        try:
            return harness.wait_until(heard, f"Orca to say {words!r}")
        except harness.HarnessError as e:
            raise harness.HarnessError(f"{e}; it said {self.spoken()[since:]}") from None

    def stop(self):
        harness.kill_group(self.orca)
        harness.kill_group(self.speechd)
        self.output.close()
        # The drain ends once no end of the terminal is open on the other side.
        os.close(self.slave)
        self.reader.join(timeout=10)
        os.close(self.master)
