"""End-to-end harness: runs a program under Xvfb, in a mount namespace whose only serial port is
a pty with fake modem lines, and drives and observes it from outside.

Standard library only. Every process started here is started in its own session, and is ended
by killing that process group, so nothing outlives a test.
"""

import ctypes
import ctypes.util
import fcntl
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WINDOW_TITLE = "BRELVIA v1.5 - by ZORBUNE -"
# The message box's title, matched without regard to case as xdotool's search does.
BOX_TITLE = "Brelvia"
DEFAULT_TIMEOUT = 20.0

# Client-area rectangles (left, top, width, height) of the window's controls.
LAYOUT = {
    "cbCommPort_List": (40, 8, 89, 21),
    "cbRTS": (136, 8, 49, 17),
    "cbDTR": (184, 8, 49, 17),
    "OnAIR_Label": (232, 8, 73, 20),
    "cbHotKey": (56, 40, 137, 21),
    "cbMinimizeOnStart": (200, 40, 105, 17),
    "btnPTT": (8, 64, 297, 25),
    "GroupBox1": (8, 88, 297, 97),
    "cbEnabledVOX": (16, 104, 89, 17),
}
LIME = (0, 255, 0)
# The release guard's executable, beside the program.
GUARD = "brelvia-guard"


class HarnessError(AssertionError):
    pass


def env_path(name, required=True):
    value = os.environ.get(name, "")
    if required and not value:
        raise HarnessError(f"{name} is not set (run through ctest)")
    return value


def program():
    """The program under test, or a skip when it was not built."""
    path = os.environ.get("BRELVIA_E2E_PROGRAM", "")
    if not path or not os.path.exists(path):
        raise unittest.SkipTest("the brelvia program is not built")
    return path


def wait_until(predicate, what, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """Polls `predicate` until it returns a true value, which is returned; fails at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out waiting for {what}")
        time.sleep(interval)


def kill_group(proc, sig=signal.SIGKILL):
    """Ends a process started with start_new_session=True together with its whole group."""
    if proc is None:
        return
    try:
        os.killpg(proc.pid, sig)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


TOOLS = ("Xvfb", "xdotool", "xclip", "import", "unshare", "mount", "pulseaudio", "pactl")


def check_tools():
    """Fails with the names of the missing programs (scripts/install-deps.sh installs them)."""
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        raise HarnessError("missing programs for the end-to-end tests: " + " ".join(missing))
    if os.geteuid() != 0:
        raise HarnessError("the end-to-end tests need root for their mount namespace")


class Display:
    """A private Xvfb server, optionally with trayer as the tray host."""

    def __init__(self, tray=False, size="1024x768x24"):
        check_tools()
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), start_new_session=True,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            kill_group(self.xvfb)
            raise HarnessError("Xvfb did not start")
        self.name = ":" + number
        self.tray = None
        if tray and shutil.which("trayer"):
            self.tray = subprocess.Popen(
                ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                 "--width", "120", "--height", "24"],
                env=self.env(), start_new_session=True,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def env(self, base=None):
        env = dict(base if base is not None else minimal_env())
        env["DISPLAY"] = self.name
        return env

    def run(self, *args, check=True):
        """Runs an X client (xdotool, import, xclip) against this display; returns stdout."""
        done = subprocess.run(list(args), env=self.env(), capture_output=True, timeout=30)
        if check and done.returncode != 0:
            raise HarnessError(f"{args[0]} failed: {done.stderr.decode(errors='replace')}")
        return done.stdout

    def search(self, title, pid=None):
        """Visible windows whose name is exactly `title` (and of `pid` when given)."""
        args = ["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"]
        if pid is not None:
            args[2:2] = ["--all", "--pid", str(pid)]
        out = self.run(*args, check=False).decode()
        return [int(w) for w in out.split()]

    def geometry(self, wid):
        out = self.run("xdotool", "getwindowgeometry", "--shell", str(wid)).decode()
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, wid, x, y):
        """Clicks at a point of a window, then moves the pointer out of the way so that no
        hover highlight stays in later screenshots."""
        self.run("xdotool", "mousemove", "--window", str(wid), str(x), str(y), "click", "1",
                 "mousemove", "--sync", "1000", "700")

    def focus(self, wid):
        self.run("xdotool", "windowfocus", "--sync", str(wid))

    def key(self, wid, keys):
        self.focus(wid)
        self.run("xdotool", "key", keys)

    def pixels(self, x, y, width, height):
        """The screen's pixels in a rectangle, as rows of (r, g, b)."""
        data = self.run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                        "+repage", "-depth", "8", "ppm:-")
        return parse_ppm(data)

    def screenshot(self, path):
        self.run("import", "-window", "root", path)

    def close_window(self, wid):
        """Asks a window to close the way a window manager's close button does."""
        send_delete_window(self.name, wid)

    def stop_tray(self):
        kill_group(self.tray, signal.SIGTERM)
        self.tray = None

    def stop(self):
        self.stop_tray()
        kill_group(self.xvfb, signal.SIGTERM)


def parse_ppm(data):
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match:
        raise HarnessError("not a PPM image")
    width, height = int(match.group(1)), int(match.group(2))
    body = data[match.end():]
    return [[tuple(body[(r * width + c) * 3:(r * width + c) * 3 + 3]) for c in range(width)]
            for r in range(height)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_delete_window(display_name, wid):
    """Sends WM_DELETE_WINDOW to a window, as a window manager does for a close request."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display_name.encode())
    if not dpy:
        raise HarnessError("cannot open display " + display_name)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = wid
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(dpy, wid, 0, 0, ctypes.byref(event))
    finally:
        x11.XCloseDisplay(dpy)


class FakePort:
    """A pty pair whose slave plays the serial port. Both ends stay open here, so the slave's
    line settings can be read back after the program has gone.

    `speed` is the line speed the port starts at, which decides whether its first open raises
    DTR and RTS (the fake modem follows the kernel's rules): 0, as this program leaves a port
    it has used, or a real one (termios.B9600), as a USB adapter just plugged in is."""

    def __init__(self, speed=termios.B0):
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)
        self.rdev = os.fstat(self.slave).st_rdev
        self.set_speed(speed)

    def set_speed(self, speed):
        attrs = termios.tcgetattr(self.slave)
        attrs[4] = attrs[5] = speed
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)

    def speed(self):
        return termios.tcgetattr(self.master)[5]

    def hold_busy(self):
        """Takes the lock that tells another program the port is in use."""
        fcntl.flock(self.slave, fcntl.LOCK_EX | fcntl.LOCK_NB)

    def cflag(self):
        return termios.tcgetattr(self.master)[2]

    def hupcl(self):
        return bool(self.cflag() & termios.HUPCL)

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


class Adapter:
    """One USB serial adapter of the fake: a pty of its own (`port`) with its own trace of RTS
    and DTR and its own fault, the kernel name it has while plugged in (`node`, None while it is
    out) and, when it has a `name`, udev's stable name for it in /dev/serial/by-id (`link`)."""

    def __init__(self, folder, stem, name="", node=None, speed=termios.B0):
        self.port = FakePort(speed)
        self.trace = Trace(os.path.join(folder, stem + ".trace"))
        self.fault_file = os.path.join(folder, stem + ".fault")
        self.node = node
        self.link = f"usb-BRELVIA_Fake_Adapter_{name}-if00-port0" if name else ""
        self.stable_name = "/dev/serial/by-id/" + self.link if name else ""
        # Its status lines (CTS, DSR, DCD, RI), changed through a FIFO the fake modem reads.
        self.status_fifo = os.path.join(folder, stem + ".status")
        os.mkfifo(self.status_fifo)
        self._status_fd = os.open(self.status_fifo, os.O_RDWR | os.O_NONBLOCK)

    def status(self, *changes):
        """Changes the status lines, one change per string ("CTS=1", "DSR=0 after=300": 300 us
        after the change before it), all written at once: the fake modem times them itself."""
        os.write(self._status_fd, "".join(c + "\n" for c in changes).encode())

    # The device's state the fake modem shares between processes, beside the trace: its lines
    # first, as a native int of TIOCM_RTS and TIOCM_DTR bits.
    def levels(self):
        """(RTS, DTR) as the device holds them now, between processes as well; (0, 0) before
        any open."""
        try:
            with open(self.trace.path + ".state", "rb") as f:
                bits = int.from_bytes(f.read(4).ljust(4, b"\0"), sys.byteorder)
        except FileNotFoundError:
            bits = 0
        return (int(bool(bits & termios.TIOCM_RTS)), int(bool(bits & termios.TIOCM_DTR)))

    def set_levels(self, rts, dtr):
        """Leaves the device's lines at these levels, as a previous program's close would."""
        bits = (termios.TIOCM_RTS if rts else 0) | (termios.TIOCM_DTR if dtr else 0)
        with open(self.trace.path + ".state", "wb") as f:
            f.write(bits.to_bytes(4, sys.byteorder))

    def set_fault(self, fault):
        """Switches the adapter's fault while the program runs: "nomodem" (every line request
        fails with ENOTTY), "unplugged" (gone: EIO on every request, the open fails) or ""
        (none). The file is replaced in one step, so it is never read half written."""
        temp = self.fault_file + ".new"
        with open(temp, "w") as f:
            f.write(fault)
        os.replace(temp, self.fault_file)


# Run in a program's mount namespace by Session.unplug and Session.plug; they refuse to run
# anywhere else (the namespace's /dev is the tmpfs run-in-fakeport-ns.sh mounts), so a real
# device node or sysfs entry is never touched.
_IN_FAKE_NAMESPACE = "grep -q '^brelvia-dev /dev tmpfs ' /proc/self/mounts || exit 3; "


# The locale of a test that reads the program's English texts (every other test reads them in
# Russian, as a program started with no language chosen shows them).
ENGLISH = {"LANG": "en_US.UTF-8", "LC_ALL": "", "LC_MESSAGES": ""}


def minimal_env():
    """The environment a test program starts from: nothing of the developer's own session."""
    keep = ("PATH", "LANG", "LC_ALL", "TZ")
    env = {k: os.environ[k] for k in keep if k in os.environ}
    env.setdefault("LANG", "C.UTF-8")
    return env


class Trace:
    """The fake modem's trace: OPEN, TIOCMBIS/TIOCMBIC/TIOCMSET, RECEIVED and CLOSE events."""

    LINE = re.compile(
        r"(\d+) (\w+)(?: fd=\d+)?(?: arg=([A-Z+-]+))? RTS=([01]) DTR=([01])(?: HUPCL=([01]))?"
        r"(?: LAST=([01]))?")

    def __init__(self, path):
        self.path = path

    def events(self):
        try:
            with open(self.path) as f:
                text = f.read()
        except FileNotFoundError:
            return []
        out = []
        for line in text.splitlines():
            m = self.LINE.fullmatch(line)
            if m:
                out.append({"ns": int(m.group(1)), "op": m.group(2), "arg": m.group(3),
                            "rts": int(m.group(4)), "dtr": int(m.group(5)),
                            "hupcl": None if m.group(6) is None else int(m.group(6)),
                            "last": None if m.group(7) is None else int(m.group(7))})
        return out

    def states(self):
        """(op, arg, rts, dtr) for each event, without the time; arg is None for OPEN/CLOSE."""
        return [(e["op"], e["arg"], e["rts"], e["dtr"]) for e in self.events()]

    def last_state(self):
        events = self.events()
        return (events[-1]["rts"], events[-1]["dtr"]) if events else None


def _words(paths):
    """Paths as one environment value, separated by blanks (none of them holds one)."""
    paths = list(paths)
    if any(" " in p for p in paths):
        raise HarnessError(f"a path with a blank cannot be passed on: {paths}")
    return " ".join(paths)


# The private sound servers a session can have, by the variable naming the script that starts
# one: PulseAudio itself, or PipeWire with its PulseAudio service (as most desktops now run).
AUDIO_SCRIPTS = {"pulse": "BRELVIA_E2E_PULSE_SCRIPT", "pipewire": "BRELVIA_E2E_PIPEWIRE_SCRIPT"}


class Audio:
    """A private sound server whose default input is a silent remapped source, reached through
    the PulseAudio protocol. A server that cannot start fails the test with the script's own
    words: CI installs every server these tests use."""

    def __init__(self, folder, server="pulse"):
        script = env_path(AUDIO_SCRIPTS[server])
        self.kind = server
        self.proc = subprocess.Popen([script, folder], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                     start_new_session=True, env=minimal_env())
        try:
            out, err = self.proc.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            kill_group(self.proc)
            raise HarnessError(f"the private {server} server did not start in 60 s")
        values = dict(l.split("=", 1) for l in out.decode().splitlines() if "=" in l)
        if self.proc.returncode != 0 or "PULSE_SERVER" not in values:
            raise HarnessError(f"the private {server} server did not start: "
                               + err.decode(errors="replace").strip())
        self.server = values["PULSE_SERVER"]
        # Every process of the server; the last one serves the PulseAudio protocol.
        self.pids = [int(p) for p in values["PULSE_PID"].split()]
        self.pid = self.pids[-1]

    def stop(self):
        for pid in self.pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        kill_group(self.proc)


class Session:
    """One test's private world: a temp dir with HOME, XDG dirs, a fake port and a trace."""

    def __init__(self, display, ttys="ttyBRV0", sysfs="list", audio=False, node="ttyBRV0",
                 input_devices=False, byid="", hidraw="", port_speed=termios.B0,
                 syslog=False, adapter_name="", adapters=None):
        self.display = display
        self.dir = tempfile.mkdtemp(prefix="brelvia-e2e-")
        self.home = os.path.join(self.dir, "home")
        self.config = os.path.join(self.home, ".config")
        self.runtime = os.path.join(self.dir, "runtime")
        for path in (self.home, self.config, self.runtime):
            os.makedirs(path, mode=0o700, exist_ok=True)
        # The fake port is the first USB adapter, shown as /dev/`node` (listed when `ttys`
        # names it); with an `adapter_name` it has a stable name in /dev/serial/by-id too. The
        # further `adapters` (name -> node, None for one not plugged in at the start) each have
        # their own stable name and are listed while plugged in.
        self.adapters = [Adapter(self.dir, "modem", adapter_name, node, port_speed)]
        self.adapters += [Adapter(self.dir, "modem-" + name, name, at)
                          for name, at in (adapters or {}).items()]
        self.port = self.adapters[0].port
        self.trace = self.adapters[0].trace
        self.fault_file = self.adapters[0].fault_file
        self.ttys = ttys
        self.sysfs = sysfs
        self.node = node
        self.byid = byid  # "link:tty ..." shown in /dev/serial/by-id
        # "hidraw0:0d8c:013c ...": USB sound interfaces shown as hidraw nodes, with the reports
        # written to them in hid_trace and their fault switched by set_hid_fault.
        self.hidraw = hidraw
        self.hid_trace = os.path.join(self.dir, "hid.trace")
        self.hid_fault_file = os.path.join(self.dir, "hid.fault")
        self.procs = []
        self._stages = 0
        # `audio`: True (PulseAudio) or the name of a server in AUDIO_SCRIPTS.
        server = "pulse" if audio is True else audio
        self.audio = Audio(os.path.join(self.dir, "pulse"), server) if audio else None
        # The folder shown as /dev/input, and the descriptions of its devices (evdev_helpers).
        self.input = os.path.join(self.dir, "input") if input_devices else None
        self.input_descriptions = os.path.join(self.dir, "input-desc")
        if self.input:
            os.makedirs(self.input)
            os.makedirs(self.input_descriptions)
        self.extra_env = {}
        # With syslog, the namespace's /dev/log is a socket of the test's own: syslog_entries
        # reads what the programs logged.
        self.devlog = None
        if syslog:
            self.devlog = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
            self.devlog.bind(os.path.join(self.dir, "devlog"))
            self.devlog.setblocking(False)
            self.logged = []

    def syslog_entries(self):
        """Every entry logged so far, as sent: "<priority>time tag[pid]: text"."""
        while True:
            try:
                self.logged.append(self.devlog.recv(65536).decode(errors="replace"))
            except BlockingIOError:
                return list(self.logged)

    def set_fault(self, fault):
        """Switches the first adapter's fault while the program runs (Adapter.set_fault)."""
        self.adapters[0].set_fault(fault)

    def unplug(self, proc, adapter):
        """Pulls `adapter` out while the program `proc` runs: what is open on it fails as on a
        hung-up terminal, then its /sys/class/tty entry, its /dev node and its stable name go,
        in the program's own mount namespace."""
        adapter.set_fault("unplugged")
        node = adapter.node
        script = (f"rm /sys/class/tty/{node}/device && rmdir /sys/class/tty/{node} && "
                  f"umount -l /dev/{node} && rm /dev/{node}")
        if adapter.link:
            script += f" && rm /dev/serial/by-id/{adapter.link}"
        self._in_namespace(proc, script)
        adapter.node = None

    def plug(self, proc, adapter, node):
        """Plugs `adapter` in as `node` while the program `proc` runs: its /sys/class/tty entry,
        its /dev node, then its stable name leading there, as udev makes it."""
        script = (f"mkdir /sys/class/tty/{node} && "
                  f"ln -s /sys/devices/none /sys/class/tty/{node}/device && "
                  f"touch /dev/{node} && mount --bind {adapter.port.path} /dev/{node}")
        if adapter.link:
            script += (f" && mkdir -p /dev/serial/by-id && "
                       f"ln -s ../../{node} /dev/serial/by-id/{adapter.link}")
        self._in_namespace(proc, script)
        adapter.node = node
        adapter.set_fault("")

    @staticmethod
    def _in_namespace(proc, script):
        # -r: the program's own root, which differs from the namespace's in a chroot.
        done = subprocess.run(
            ["nsenter", "-t", str(proc.pid), "-m", "-r", "--", "sh", "-c",
             "set -e; " + _IN_FAKE_NAMESPACE + script],
            capture_output=True, timeout=30)
        if done.returncode != 0:
            raise HarnessError(f"{script!r} in the program's namespace failed "
                               f"({done.returncode}): {done.stderr.decode(errors='replace')}")

    def set_hid_fault(self, fault):
        """Switches the fake USB sound interfaces' fault while the program runs: "unplugged"
        (gone: the open fails with ENOENT, the ids and writes with ENODEV), "eio" (writes fail
        with EIO) or "" (none)."""
        temp = self.hid_fault_file + ".new"
        with open(temp, "w") as f:
            f.write(fault)
        os.replace(temp, self.hid_fault_file)

    def hid_events(self):
        """(op, node, report bytes) of each event of the fake hidraw trace."""
        return [event[1:] for event in self.hid_timed_events()]

    def hid_timed_events(self):
        """(CLOCK_MONOTONIC ns, op, node, report bytes) of each event of the fake hidraw
        trace."""
        try:
            with open(self.hid_trace) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        out = []
        for line in lines:
            parts = line.split()
            out.append((int(parts[0]), parts[1], parts[2], " ".join(parts[3:])))
        return out

    def env(self):
        more = self.adapters[1:]
        env = self.display.env()
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_RUNTIME_DIR": self.runtime,
            "QT_QPA_PLATFORM": "xcb",
            "BRELVIA_FAKEMODEM_RDEV": " ".join(str(a.port.rdev) for a in self.adapters),
            "BRELVIA_FAKEMODEM_TRACE": _words(a.trace.path for a in self.adapters),
            "BRELVIA_FAKEMODEM_FAULT": _words(a.fault_file for a in self.adapters),
            "BRELVIA_FAKEMODEM_STATUS": _words(a.status_fifo for a in self.adapters),
            "FAKEPORT_PTY": self.port.path,
            "FAKEPORT_TTYS": " ".join([self.ttys] + [a.node for a in more if a.node]),
            "FAKEPORT_SYSFS": self.sysfs,
            "FAKEPORT_NODE": self.node,
            "FAKEPORT_NODES": " ".join(f"{a.node}:{a.port.path}" for a in more if a.node),
            "FAKEPORT_BYID": " ".join([self.byid] + [f"{a.link}:{a.node}"
                                                     for a in self.adapters
                                                     if a.link and a.node]).strip(),
            "FAKEPORT_HIDRAW": self.hidraw,
            "BRELVIA_FAKEHID_NODES": " ".join(
                e.split(":", 1)[0] + "=" + e.split(":", 1)[1] for e in self.hidraw.split()),
            "BRELVIA_FAKEHID_TRACE": self.hid_trace,
            "BRELVIA_FAKEHID_FAULT": self.hid_fault_file,
            "FAKEPORT_PRELOAD": env_path("BRELVIA_E2E_PRELOAD"),
        })
        if self.audio:
            env["PULSE_SERVER"] = self.audio.server
        if self.devlog:
            env["FAKEPORT_DEVLOG"] = self.devlog.getsockname()
        if self.input:
            env["FAKEPORT_INPUT"] = self.input
            env["BRELVIA_FAKEEVDEV_DIR"] = self.input_descriptions
        env.update(self.extra_env)
        return env

    def start(self, program, *args, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL):
        """Starts `program` inside the fake-port namespace. The returned Popen's pid is the
        program's own (the wrapper execs it)."""
        self._stages += 1
        stage = os.path.join(self.dir, f"stage{self._stages}")
        os.makedirs(stage)
        cmd = [env_path("BRELVIA_E2E_NS_SCRIPT"), stage, "--", program, *args]
        with open(os.path.join(self.dir, "stderr.log"), "ab") as err:
            proc = subprocess.Popen(cmd, env=self.env(), start_new_session=True, stdout=stdout,
                                    stdin=stdin, stderr=err)
        self.procs.append(proc)
        return proc

    def copy_program(self, program):
        """A copy of the program in a folder of its own, so no settings file lies beside it;
        its release guard, built beside it, goes along, as the program looks for it there."""
        folder = os.path.join(self.dir, "bin")
        os.makedirs(folder, exist_ok=True)
        for source in (program, os.path.join(os.path.dirname(program), GUARD)):
            target = os.path.join(folder, os.path.basename(source))
            if os.path.exists(source) and not os.path.exists(target):
                shutil.copy2(source, target)
        return os.path.join(folder, os.path.basename(program))

    def guards(self):
        """The pids of the release guards this session's programs started, running or not yet
        reaped: brelvia-guard processes that carry this session's runtime folder."""
        mark = f"XDG_RUNTIME_DIR={self.runtime}".encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/comm", "rb") as f:
                    if f.read().strip() != GUARD.encode():
                        continue
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if mark in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                pass
        return found

    def stderr_text(self):
        try:
            with open(os.path.join(self.dir, "stderr.log"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def cleanup(self):
        for proc in self.procs:
            kill_group(proc)
            if proc.stdout:
                proc.stdout.close()
        # A guard has a session of its own: it outlives its program's group by design.
        for pid in self.guards():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for adapter in self.adapters:
            adapter.port.close()
        if self.devlog:
            self.devlog.close()
        if self.audio:
            self.audio.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


class App:
    """The real program running in a Session, seen through its main window."""

    def __init__(self, session, program, *args):
        self.session = session
        self.display = session.display
        self.proc = session.start(session.copy_program(program), *args)
        self.wid = None

    def wait_window(self, timeout=DEFAULT_TIMEOUT):
        def found():
            if self.proc.poll() is not None:
                raise HarnessError(f"program exited with {self.proc.returncode} before its "
                                   f"window showed:\n{self.session.stderr_text()}")
            wins = self.display.search(WINDOW_TITLE, pid=self.proc.pid)
            return wins[0] if wins else None
        self.wid = wait_until(found, "the main window", timeout)
        return self.wid

    def origin(self):
        x, y, _, _ = self.display.geometry(self.wid)
        return x, y

    def click(self, control):
        left, top, width, height = LAYOUT[control]
        self.display.click(self.wid, left + width // 2, top + height // 2)

    def control_pixels(self, control):
        left, top, width, height = LAYOUT[control]
        x, y = self.origin()
        return self.display.pixels(x + left, y + top, width, height)

    def has_colour(self, control, colour):
        return any(p == colour for row in self.control_pixels(control) for p in row)

    def on_air(self):
        return self.has_colour("OnAIR_Label", LIME)

    def message_box(self, timeout=DEFAULT_TIMEOUT):
        """The window id of the program's message box, once it shows."""
        def found():
            wins = self.display.search(BOX_TITLE, pid=self.proc.pid)
            return wins[0] if wins else None
        return wait_until(found, "the message box", timeout)

    def message_text(self, box):
        """The box's text, selected with a triple click on its label (the box's text can be
        selected with the mouse) and read back from the primary selection."""
        _, _, width, height = self.display.geometry(box)
        points = [(width * 2 // 5, y) for y in range(12, max(13, height - 30), 6)]

        def selected():
            for x, y in points:
                self.display.run("xdotool", "mousemove", "--window", str(box), str(x), str(y),
                                 "click", "--repeat", "3", "1")
                text = self.display.run("xclip", "-o", "-selection", "primary",
                                        check=False).decode()
                if text.strip():
                    return text
            return None
        return wait_until(selected, "the message box text in the primary selection",
                          timeout=10, interval=0.3)

    def dismiss(self, box):
        self.display.key(box, "Return")
        wait_until(lambda: box not in self.display.search(BOX_TITLE, pid=self.proc.pid),
                   "the message box to close")

    def close(self):
        self.display.close_window(self.wid)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("program did not exit") from None


def clear_primary(display):
    """Makes the primary selection empty: an xclip in the foreground owns it, empty, until the
    next owner takes over (it then ends by itself) or the returned process is ended."""
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "primary", "-i", "/dev/null"],
                             env=display.env(), stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    try:
        wait_until(
            lambda: display.run("xclip", "-o", "-selection", "primary", check=False) == b"",
            "the primary selection to be empty")
    except BaseException:
        kill_group(owner)
        raise
    return owner


def read_box(app, expected, timeout=60.0):
    """Waits for the program's message box and reads it until its text holds `expected`, then
    dismisses it."""
    box = app.message_box()
    text = box_text(app, box, expected, timeout)
    app.dismiss(box)
    return text


def box_text(app, box, expected, timeout=60.0):
    """Reads the open message box `box` until its text holds `expected`, and leaves it open.
    The primary selection is emptied before each reading, so a text left there by an earlier
    box is never taken for this one's; a triple click that a busy machine splits into a double
    click (one word) is simply read again."""
    deadline = time.monotonic() + timeout
    text = ""
    while expected not in text:
        if time.monotonic() >= deadline:
            raise HarnessError(f"the box says {text!r}, not {expected!r}")
        owner = clear_primary(app.display)
        try:
            text = app.message_text(box)
        except HarnessError:
            text = ""
        finally:
            kill_group(owner)
    return text


# A private session bus that anyone on the machine may use, with nothing started on demand.
BARE_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


SYSTEM_SERVICES = "/usr/share/dbus-1/services"


def start_session_bus(config=None, env=None, services=()):
    """A private dbus-daemon; returns the process and its address. Without a `config`, the bus
    starts on demand only the `services` named (the names of the machine's D-Bus service files),
    so that nothing a test did not ask for, such as the desktop portals with their file system
    mounted in the runtime folder, starts behind its back. The bus's folder goes with the
    process (its `config_dir`)."""
    config_dir = None
    if config is None:
        config_dir = tempfile.TemporaryDirectory(prefix="brelvia-bus-")
        folder = os.path.join(config_dir.name, "services")
        os.makedirs(folder)
        for name in services:
            os.symlink(os.path.join(SYSTEM_SERVICES, name + ".service"),
                       os.path.join(folder, name + ".service"))
        config = os.path.join(config_dir.name, "bus.conf")
        with open(config, "w") as f:
            f.write(BARE_BUS_CONFIG.replace(
                "</busconfig>", f"  <servicedir>{folder}</servicedir>\n</busconfig>"))
    bus = subprocess.Popen(
        ["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True, env=env or minimal_env())
    bus.config_dir = config_dir
    return bus, bus.stdout.readline().decode().strip()
