"""Helpers for the remembered-settings tests: the settings file's place and contents, the
program started in its own session, and a read-only config folder inside the namespace."""

import os
import re
import signal
import subprocess

import harness

SECTION = "BRELVIA_SETUP"
# The keys in the order the program writes them.
KEYS = ("CommPort", "RTS", "DTR", "HotKey", "MinimizeOnStart", "VOX_Sensitivity",
        "VOX_Delay_Level", "Position_X", "Position_Y")
FIRST_RUN = {"CommPort": "ttyBRV0", "RTS": "0", "DTR": "1", "HotKey": "13",
             "MinimizeOnStart": "0", "VOX_Sensitivity": "25", "VOX_Delay_Level": "100",
             "Position_X": "5", "Position_Y": "5"}

# Runs inside the fake-port namespace before the program: FOLDER becomes a read-only bind mount
# of itself, which even root cannot write through. The program is exec'd, so its pid is the
# one the session started.
_READ_ONLY_SCRIPT = ('set -eu; mount --bind "$1" "$1"; mount -o remount,bind,ro "$1"; '
                     'shift; exec "$@"')


def config_file(session):
    """Where the program keeps its settings when none lie beside the executable."""
    return os.path.join(session.config, "brelvia", "ptt.ini")


def beside_file(session, program):
    """The portable settings file next to the session's copy of the program."""
    return os.path.join(os.path.dirname(session.copy_program(program)), "ptt.ini")


def write_file(path, text, newline="\n"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.replace("\n", newline).encode())


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def settings_text(values):
    return "[" + SECTION + "]\n" + "".join(f"{k}={values[k]}\n" for k in KEYS)


def section_entries(path):
    """(key, value) of each entry of the settings section, in file order."""
    entries = []
    inside = False
    with open(path, "rb") as f:
        text = f.read().decode()
    for line in text.splitlines():
        stripped = line.strip()
        if not stripped or stripped[0] in ";#":
            continue
        header = re.fullmatch(r"\[(.*)\]", stripped)
        if header:
            inside = header.group(1).strip().lower() == SECTION.lower()
        elif inside and "=" in line:
            key, value = line.split("=", 1)
            entries.append((key.strip(), value.strip()))
    return entries


def stored(path):
    return dict(section_entries(path))


class SettingsApp(harness.App):
    """The program started from the session's copy, optionally with a read-only folder."""

    def __init__(self, session, program, read_only=None):
        self.session = session
        self.display = session.display
        self.wid = None
        copy = session.copy_program(program)
        if read_only:
            self.proc = session.start("/bin/sh", "-c", _READ_ONLY_SCRIPT, "sh", read_only, copy)
        else:
            self.proc = session.start(copy)

    def windows(self):
        """All main windows of this program, mapped or not."""
        out = self.display.run("xdotool", "search", "--all", "--pid", str(self.proc.pid),
                               "--name", "^" + re.escape(harness.WINDOW_TITLE) + "$",
                               check=False).decode()
        return [int(w) for w in out.split()]

    def wait_hidden_window(self):
        """The main window's id while it exists but is not shown (started minimized)."""
        self.wid = harness.wait_until(lambda: (self.windows() or [None])[0],
                                      "the main window to be created")
        return self.wid

    def visible(self):
        return bool(self.display.search(harness.WINDOW_TITLE, pid=self.proc.pid))

    def close_and_wait(self):
        """A close that saves: the program must then end with status 0."""
        self.close()
        return self.wait_exit()

    def terminate(self):
        self.proc.send_signal(signal.SIGTERM)
        return self.wait_exit()

    def key_press(self, *keys):
        """Types keys into the focused window (real key events, not sent ones)."""
        self.display.run("xdotool", "key", *keys)

    def popups(self):
        """Visible windows of the program other than the main window (a drop-down list)."""
        out = self.display.run("xdotool", "search", "--onlyvisible", "--pid",
                               str(self.proc.pid), check=False).decode()
        return [int(w) for w in out.split() if int(w) != self.wid]

    def wait_popup(self, before):
        """A window that was not there before (`before`: popups() then), such as the list a click
        opened; the tray icon is a visible window of the program too."""
        return harness.wait_until(lambda: next((w for w in self.popups() if w not in before), None),
                                  "a drop-down list")


def no_box(app):
    return app.display.search(harness.BOX_TITLE, pid=app.proc.pid) == []


def run_quiet(*args):
    return subprocess.run(list(args), capture_output=True, timeout=30)
