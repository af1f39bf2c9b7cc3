"""The window's decorations on the desktops it meets. weston offers none (no xdg-decoration):
there the window draws its own title bar, with the whole caption, a minimize and a close button
and no maximize, as its size is fixed; read as a screen reader reads it (AT-SPI). Under openbox (X11) the window manager offers no maximize either."""

import os
import shutil
import tempfile
import unittest

import harness
import test_accessibility
import test_wayland
import x11_helpers as xh


class WestonTitleBarTest(unittest.TestCase):
    def test_own_title_bar_with_the_whole_caption_and_no_maximize(self):
        program = harness.program()
        display = harness.Display()
        self.addCleanup(display.stop)
        session = harness.Session(display, audio=True)
        self.addCleanup(session.cleanup)
        session.extra_env.update(harness.ENGLISH)  # the buttons' names below are English
        weston = test_wayland.Weston(session.runtime)
        self.addCleanup(weston.stop)
        atspi = test_accessibility.AtSpi(harness.minimal_env())
        self.addCleanup(atspi.stop)
        session.extra_env.update(QT_QPA_PLATFORM="wayland", DISPLAY="",
                                 WAYLAND_DISPLAY=weston.socket, **atspi.program_env)
        app = harness.App(session, program)
        nodes = atspi.wait_tree()
        named = [(n["role"], n["name"]) for n in nodes]
        self.assertIn(("label", harness.WINDOW_TITLE), named)
        buttons = [name for role, name in named if role == "push button"]
        self.assertIn("Minimize", buttons)
        self.assertIn("Close", buttons)
        self.assertFalse([n for n in nodes if "aximi" in n["name"]])

        self.assertIsNone(app.proc.poll())
        self.assertNotIn("Could not", session.stderr_text())
        app.proc.terminate()
        self.assertEqual(app.proc.wait(timeout=harness.DEFAULT_TIMEOUT), 0)


class OpenboxTest(unittest.TestCase):
    def test_the_window_manager_offers_no_maximize(self):
        if not shutil.which("openbox"):
            raise unittest.SkipTest("openbox is not installed (scripts/install-deps.sh)")
        display = harness.Display()
        self.addCleanup(display.stop)
        home = tempfile.TemporaryDirectory(prefix="brelvia-openbox-")
        self.addCleanup(home.cleanup)
        wm = xh.start_client(display, ["openbox", "--sm-disable"])
        self.addCleanup(lambda: harness.kill_group(wm))
        session = harness.Session(display, audio=True)
        self.addCleanup(session.cleanup)
        app = harness.App(session, harness.program())
        app.wait_window()

        def allowed():
            out = display.run("xprop", "-id", str(app.wid), "_NET_WM_ALLOWED_ACTIONS",
                              check=False).decode()
            return out if "_NET_WM_ACTION_CLOSE" in out else None
        actions = harness.wait_until(allowed, "openbox to manage the window")
        self.assertIn("_NET_WM_ACTION_MINIMIZE", actions)
        self.assertNotIn("MAXIMIZE", actions)
        self.assertNotIn("RESIZE", actions)
        print(os.linesep + actions.strip())


if __name__ == "__main__":
    unittest.main()
