"""The desktop's GlobalShortcuts portal for the hot key suites, on a private session bus: the
test's own stand-in (tests/e2e/portal_standin.cpp) as the portal, or as a backend behind the
real front end, Debian's xdg-desktop-portal. Standard library only."""

import os
import re
import shutil
import subprocess
import unittest

import harness

FRONT_END = "/usr/libexec/xdg-desktop-portal"
BACKEND_NAME = "org.freedesktop.impl.portal.desktop.brelviatest"
DESKTOP = "brelviatest"


class Bus:
    """A private dbus-daemon; `address` goes into the program's environment."""

    def __init__(self):
        if not shutil.which("dbus-daemon"):
            raise unittest.SkipTest("dbus-daemon is not installed (scripts/install-deps.sh)")
        # Nothing is started on demand: the system's own xdg-desktop-portal must not answer in
        # place of the portal a test provides, or of none.
        self.proc, self.address = harness.start_session_bus()
        if not self.address:
            self.stop()
            raise harness.HarnessError("the private session bus did not start")

    def env(self, **extra):
        return dict(harness.minimal_env(), DBUS_SESSION_BUS_ADDRESS=self.address, **extra)

    def has_name(self, name):
        done = subprocess.run(
            ["dbus-send", "--bus=" + self.address, "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
            env=self.env(), capture_output=True, timeout=30)
        return b"boolean true" in done.stdout

    def stop(self):
        harness.kill_group(self.proc)
        self.proc.stdout.close()


class StandIn:
    """The stand-in portal (or, with `backend`, a backend under BACKEND_NAME), driven one
    command per line (see portal_standin.cpp)."""

    def __init__(self, bus, backend=False):
        program = os.environ.get("BRELVIA_E2E_PORTAL_STANDIN", "")
        if not program or not os.path.exists(program):
            raise unittest.SkipTest("the portal stand-in is not built")
        args = [program] + (["--backend", BACKEND_NAME] if backend else [])
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     start_new_session=True, env=bus.env())
        if self.proc.stdout.readline().decode().strip() != "ready":
            self.stop()
            raise harness.HarnessError("the portal stand-in did not start")

    def ask(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()
        return self.proc.stdout.readline().decode().rstrip("\n")

    def bound(self):
        """(id, description, preferred trigger) of the shortcut last bound, or None."""
        answer = self.ask("bound")
        return None if answer == "-" else tuple(answer.split("|"))

    def wait_bound(self, trigger):
        return harness.wait_until(
            lambda: (self.bound() or (None, None, None))[2] == trigger and self.bound(),
            f"the shortcut bound with the trigger {trigger!r}")

    def stop(self):
        harness.kill_group(self.proc)
        for pipe in (self.proc.stdin, self.proc.stdout):
            pipe.close()


class FrontEnd:
    """Debian's xdg-desktop-portal on the bus, with the stand-in backend as the only backend
    of GlobalShortcuts (a portal file of its own, for a desktop of its own)."""

    def __init__(self, bus, folder):
        if not os.path.exists(FRONT_END):
            raise unittest.SkipTest("xdg-desktop-portal is not installed (scripts/install-deps.sh)")
        portals = os.path.join(folder, "portals")
        os.makedirs(portals, exist_ok=True)
        with open(os.path.join(portals, "brelviatest.portal"), "w") as f:
            f.write(f"[portal]\nDBusName={BACKEND_NAME}\n"
                    "Interfaces=org.freedesktop.impl.portal.GlobalShortcuts\n"
                    f"UseIn={DESKTOP}\n")
        self.proc = subprocess.Popen(
            [FRONT_END, "--replace"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True,
            env=bus.env(XDG_DESKTOP_PORTAL_DIR=portals, XDG_CURRENT_DESKTOP=DESKTOP))
        harness.wait_until(lambda: bus.has_name("org.freedesktop.portal.Desktop"),
                           "xdg-desktop-portal on the bus")

    def stop(self):
        harness.kill_group(self.proc)


KDE_BACKEND = "/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde"
KGLOBALACCEL = "/usr/bin/kglobalaccel5"


class KdeStack:
    """Plasma 5.27's own portal stack on the test's bus and X display: kglobalaccel5 (which
    grabs the bound keys on the X server), xdg-desktop-portal-kde and xdg-desktop-portal in
    front of it, for a desktop that says it is KDE. Each is started by the test, waited for on
    the bus (bounded) and ended by its process id. Their configuration lives in `folder`, so
    that no shortcut of another run is remembered."""

    def __init__(self, bus, display, folder):
        for path in (FRONT_END, KDE_BACKEND, KGLOBALACCEL):
            if not os.path.exists(path):
                raise unittest.SkipTest(f"{path} is not installed (scripts/install-deps.sh)")
        self.bus = bus
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = display.env(bus.env(
            XDG_CURRENT_DESKTOP="KDE", HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
            XDG_DATA_HOME=os.path.join(folder, "data"), XDG_RUNTIME_DIR=runtime,
            QT_QPA_PLATFORM="xcb"))
        self.procs = []
        try:
            for program, name in ((KGLOBALACCEL, "org.kde.kglobalaccel"),
                                  (KDE_BACKEND, "org.freedesktop.impl.portal.desktop.kde"),
                                  (FRONT_END, "org.freedesktop.portal.Desktop")):
                self.start(program, name)
        except BaseException:
            self.stop()
            raise

    def start(self, program, name):
        self.procs.append(subprocess.Popen(
            [program] + (["--replace"] if program == FRONT_END else []),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True, env=self.env))
        harness.wait_until(lambda: self.bus.has_name(name), f"{name} on the bus")

    def ask(self, path, method):
        done = subprocess.run(
            ["dbus-send", "--bus=" + self.bus.address, "--print-reply",
             "--dest=org.kde.kglobalaccel", path, method],
            env=self.bus.env(), capture_output=True, timeout=30)
        return done.stdout.decode(errors="replace")

    def keys_of(self, shortcut):
        """The keys (Qt key codes) kglobalaccel holds for `shortcut`, in whichever component
        the portal made for the program's session."""
        keys = []
        listed = self.ask("/kglobalaccel", "org.kde.KGlobalAccel.allComponents")
        for component in re.findall(r'object path "([^"]+)"', listed):
            infos = self.ask(component, "org.kde.kglobalaccel.Component.allShortcutInfos")
            # (name, five texts, keys, default keys) for each shortcut
            for found in re.findall(r'string "' + re.escape(shortcut) +
                                    r'"\s+(?:string "[^"]*"\s+){5}array \[([^\]]*)\]', infos):
                keys += [int(k) for k in re.findall(r"int32 (-?\d+)", found)]
        return keys

    def stop(self):
        for proc in reversed(self.procs):
            harness.kill_group(proc)
        self.procs = []
