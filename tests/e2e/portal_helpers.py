"""The desktop's GlobalShortcuts portal for the hot key suites, on a private session bus: the
test's own stand-in (tests/e2e/portal_standin.cpp) as the portal, or as a backend behind the
real front end, Debian's xdg-desktop-portal. Standard library only."""

import os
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
