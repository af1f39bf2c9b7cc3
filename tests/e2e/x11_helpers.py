"""X11 pieces for the hot key and tray suites: a window that holds the keyboard focus and records
the keys it receives, a late tray host, a small window manager for minimizing, window lookups
with xwininfo, the tray icon's colour, and the ping a window manager sends to learn whether a
window's program still answers.

Standard library only; every process started here runs in its own session and is ended by
killing its group, as the harness does.
"""

import ctypes
import ctypes.util
import os
import re
import select
import shutil
import subprocess
import tempfile
import time

import harness

# A window manager is needed only to turn the minimize request into an iconic window: without
# one the request goes to the root window and nobody answers it. twm is small and places new
# windows by itself with RandomPlacement; unmapping instead of drawing icons keeps the screen
# clear for the pixel checks.
TWM_RC = "RandomPlacement\nIconifyByUnmapping\nNoTitle\n"


def start_client(display, args, stdout=subprocess.DEVNULL):
    return subprocess.Popen(list(args), env=display.env(), start_new_session=True,
                            stdout=stdout, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)


def tap(display, key):
    """Presses and releases a key at once (one xdotool call: a few ms apart)."""
    display.run("xdotool", "keydown", key, "keyup", key)


def key_down(display, key):
    display.run("xdotool", "keydown", key)


def key_up(display, key):
    display.run("xdotool", "keyup", key)


def _xlib():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
    return x11, xtst


def exact_key(display, keysym, down):
    """Presses or releases exactly the key that carries `keysym`, through XTest. xdotool adds
    a Shift_L press of its own around some keys (Shift_R among them), which a test of one-sided
    keys cannot have."""
    _fake_key(display, lambda x11, dpy: x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(
        keysym.encode())), keysym, down)


def keycode(display, code, down):
    """Presses or releases the key with this X keycode, whatever keysym it carries (and
    whichever other keys carry the same one)."""
    _fake_key(display, lambda x11, dpy: code, f"keycode {code}", down)


def _fake_key(display, find_code, what, down):
    x11, xtst = _xlib()
    dpy = x11.XOpenDisplay(display.name.encode())
    if not dpy:
        raise harness.HarnessError("cannot open display " + display.name)
    try:
        code = find_code(x11, dpy)
        if not code:
            raise harness.HarnessError(f"no key carries {what}")
        xtst.XTestFakeKeyEvent(dpy, code, 1 if down else 0, 0)
        x11.XSync(dpy, 0)
    finally:
        x11.XCloseDisplay(dpy)


def window_info(display, wid):
    """xwininfo's facts about a window: absolute x, y, width, height and map state."""
    out = display.run("xwininfo", "-id", str(wid)).decode()

    def field(name):
        return re.search(rf"^\s*{name}:\s*(.+)$", out, re.M).group(1).strip()
    return {"x": int(field("Absolute upper-left X")), "y": int(field("Absolute upper-left Y")),
            "width": int(field("Width")), "height": int(field("Height")),
            "map_state": field("Map State")}


def viewable(display, wid):
    """Whether the window is mapped and all its ancestors too (False once it is gone)."""
    out = display.run("xwininfo", "-id", str(wid), check=False).decode()
    return "Map State: IsViewable" in out


def wm_state(display, wid):
    """The ICCCM WM_STATE a window manager gave the window: "Normal", "Iconic", "Withdrawn", or
    None while it has none."""
    out = display.run("xprop", "-id", str(wid), "WM_STATE", check=False).decode()
    match = re.search(r"window state:\s*(\w+)", out)
    return match.group(1) if match else None


def descendants(display, wid):
    """Ids of every window below `wid`, from xwininfo -tree."""
    out = display.run("xwininfo", "-children", "-tree", "-id", str(wid)).decode()
    ids = [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M)]
    return [w for w in ids if w != wid]


def program_windows(display, pid):
    out = display.run("xdotool", "search", "--all", "--pid", str(pid), check=False).decode()
    return [int(w) for w in out.split()]


def tray_panels(display):
    """trayer's panel windows (class "trayer", name "panel")."""
    out = display.run("xdotool", "search", "--classname", "^panel$", check=False).decode()
    panels = [int(w) for w in out.split()]
    return [w for w in panels if descendants(display, w)]


def tray_icon(display, pid):
    """The program's window embedded in a tray host, or None while there is none."""
    mine = set(program_windows(display, pid))
    for panel in tray_panels(display):
        for wid in descendants(display, panel):
            if wid in mine and viewable(display, wid):
                return wid
    return None


def popup(display, pid, icon):
    """The program's viewable override-redirect window (an open menu), or None. The embedded
    tray icon is such a window too, so it is passed to be left out."""
    for wid in program_windows(display, pid):
        if wid == icon:
            continue
        out = display.run("xwininfo", "-id", str(wid), check=False).decode()
        if "Map State: IsViewable" in out and "Override Redirect State: yes" in out:
            return wid
    return None


def colour_counts(display, wid):
    """How many of the window's pixels are clearly blue and clearly red."""
    info = window_info(display, wid)
    rows = display.pixels(info["x"], info["y"], info["width"], info["height"])
    blue = red = 0
    for row in rows:
        for r, g, b in row:
            if b >= 150 and b - r >= 60:
                blue += 1
            elif r >= 150 and r - b >= 60 and r - g >= 60:
                red += 1
    return blue, red


def icon_colour(display, wid):
    """"blue" or "red" when the icon shows clearly one of them, else None."""
    blue, red = colour_counts(display, wid)
    if blue >= 8 and red == 0:
        return "blue"
    if red >= 8 and blue == 0:
        return "red"
    return None


class FocusHolder:
    """Another X client holding the keyboard focus: xev's window, whose keyboard events are
    written to a file as they come."""

    NAME = "brelvia-e2e-focus"

    def __init__(self, display):
        self.display = display
        self.log = tempfile.NamedTemporaryFile(prefix="brelvia-xev-", suffix=".log", delete=False)
        self.proc = start_client(display, ["xev", "-event", "keyboard", "-name", self.NAME,
                                  "-geometry", "200x100+600+300"],
                                 stdout=self.log)
        self.wid = harness.wait_until(lambda: self._find(), "the focus holder's window")

    def _find(self):
        out = self.display.run("xdotool", "search", "--onlyvisible", "--name",
                               f"^{self.NAME}$", check=False).decode().split()
        return int(out[0]) if out else None

    def focus(self):
        self.display.focus(self.wid)
        harness.wait_until(lambda: self.has_focus(), "the focus on the holder's window")

    def has_focus(self):
        out = self.display.run("xdotool", "getwindowfocus", check=False).decode().strip()
        return out == str(self.wid)

    def keys(self):
        """[(event, keysym name)] of the KeyPress and KeyRelease events received so far."""
        with open(self.log.name, errors="replace") as f:
            text = f.read()
        return re.findall(r"^(KeyPress|KeyRelease) event.*?keysym 0x[0-9a-f]+, (\w+)\)", text,
                          re.M | re.S)

    def stop(self):
        harness.kill_group(self.proc)
        self.log.close()
        os.unlink(self.log.name)


class TrayHost:
    """trayer started on demand, for a tray host that appears after the program."""

    def __init__(self, display):
        self.proc = start_client(display, [
            "trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
            "--width", "120", "--height", "24"])

    def stop(self):
        harness.kill_group(self.proc)


class WindowManager:
    """twm with a configuration that needs no user to place windows."""

    def __init__(self, display):
        if not shutil.which("twm"):
            raise harness.HarnessError("twm is not installed (scripts/install-deps.sh)")
        fd, self.rc = tempfile.mkstemp(prefix="brelvia-twmrc-")
        with os.fdopen(fd, "w") as f:
            f.write(TWM_RC)
        self.proc = start_client(display, ["twm", "-f", self.rc])
        harness.wait_until(lambda: self._running(display), "twm to manage the screen")

    def _running(self, display):
        if self.proc.poll() is not None:
            raise harness.HarnessError("twm exited at start")
        # Its icon manager window exists once it has taken the screen.
        out = display.run("xdotool", "search", "--name", "^TWM Icon Manager$",
                          check=False).decode()
        return bool(out.split())

    def stop(self):
        harness.kill_group(self.proc)
        os.unlink(self.rc)


class LineHistory:
    """The keyings and releases in a fake modem trace: each OPEN is a keying and each CLOSE a
    release (the port is opened to key and closed to release)."""

    def __init__(self, trace):
        self.trace = trace

    def toggles(self):
        return [e["op"] for e in self.trace.events() if e["op"] in ("OPEN", "CLOSE")]

    def settled(self, quiet=0.6, timeout=harness.DEFAULT_TIMEOUT):
        """Waits until no new event arrived for `quiet` seconds (a few timer ticks) and returns
        the toggles then."""
        last = [len(self.trace.events()), time.monotonic()]

        def still():
            n = len(self.trace.events())
            if n != last[0]:
                last[0], last[1] = n, time.monotonic()
                return False
            return time.monotonic() - last[1] >= quiet
        harness.wait_until(still, "the line to settle", timeout)
        return self.toggles()


class Ping:
    """Asks a window whether its program still answers, as a window manager does with
    _NET_WM_PING: the toolkit answers from its event loop, so the answer comes only while the
    GUI thread is free. The answer goes to the root window, where this connection listens."""

    CLIENT_MESSAGE = 33
    STRUCTURE_NOTIFY = 1 << 17

    def __init__(self, display, wid):
        x11, _ = _xlib()
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.dpy = x11.XOpenDisplay(display.name.encode())
        if not self.dpy:
            raise harness.HarnessError("cannot open display " + display.name)
        self.wid = wid
        self.root = x11.XDefaultRootWindow(self.dpy)
        x11.XSelectInput(self.dpy, self.root, self.STRUCTURE_NOTIFY)
        self.protocols = x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping = x11.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        self.stamp = 0

    def round_trip(self, timeout=10.0):
        """Seconds until the window answered one ping, or None when it did not in `timeout`."""
        self.stamp += 1
        event = harness._XEvent()
        event.xclient.type = self.CLIENT_MESSAGE
        event.xclient.window = self.wid
        event.xclient.message_type = self.protocols
        event.xclient.format = 32
        event.xclient.data[0] = self.ping
        event.xclient.data[1] = self.stamp
        event.xclient.data[2] = self.wid
        start = time.monotonic()
        self.x11.XSendEvent(self.dpy, self.wid, 0, 0, ctypes.byref(event))
        self.x11.XFlush(self.dpy)
        deadline = start + timeout
        answer = harness._XEvent()
        while True:
            while self.x11.XPending(self.dpy):
                self.x11.XNextEvent(self.dpy, ctypes.byref(answer))
                c = answer.xclient
                if (c.type == self.CLIENT_MESSAGE and c.message_type == self.protocols
                        and c.data[0] == self.ping and c.data[1] == self.stamp):
                    return time.monotonic() - start
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.x11.XConnectionNumber(self.dpy)], [], [], left)

    def close(self):
        if self.dpy:
            self.x11.XCloseDisplay(self.dpy)
            self.dpy = None
