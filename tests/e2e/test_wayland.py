"""The real program on Qt's Wayland platform, under weston's headless backend: it runs natively
(no X server is reachable), its window shows, and the hot key works through the input devices.
Without an input device it says once that the hot key works only inside its window."""

import os
import shutil
import subprocess
import time
import unittest

import evdev_helpers as ev
import harness
import x11_helpers as xh



class Weston:
    """weston with the headless backend and the pixman renderer (so that its screenshots hold
    pixels), its socket in `runtime`."""

    def __init__(self, runtime):
        if not shutil.which("weston"):
            raise unittest.SkipTest("weston is not installed (scripts/install-deps.sh)")
        self.runtime = runtime
        self.socket = "wayland-brelvia"
        env = harness.minimal_env()
        env["XDG_RUNTIME_DIR"] = runtime
        self.proc = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             f"--socket={self.socket}", "--width=1024", "--height=768", "--idle-time=0"],
            env=env, start_new_session=True, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        harness.wait_until(lambda: os.path.exists(os.path.join(runtime, self.socket)),
                           "weston's socket")

    def screenshot(self, folder):
        """The screen's pixels as rows of (r, g, b), through weston-screenshooter."""
        env = harness.minimal_env()
        env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)
        for f in os.listdir(folder):
            if f.startswith("wayland-screenshot"):
                os.unlink(os.path.join(folder, f))
        subprocess.run(["weston-screenshooter"], cwd=folder, env=env, timeout=30,
                       capture_output=True)
        shots = [f for f in os.listdir(folder) if f.startswith("wayland-screenshot")]
        if not shots:
            return []
        ppm = subprocess.run(["convert", os.path.join(folder, shots[0]), "-depth", "8", "ppm:-"],
                             capture_output=True, timeout=30).stdout
        return harness.parse_ppm(ppm)

    def stop(self):
        harness.kill_group(self.proc)


class WaylandTest(unittest.TestCase):
    def setUp(self):
        self.program = harness.program()
        # The harness's sessions start from a display; this one is never given to the program.
        self.display = harness.Display()
        self.addCleanup(self.display.stop)
        self.session = harness.Session(self.display, audio=True, input_devices=True)
        self.session.extra_env.update(harness.ENGLISH)
        self.addCleanup(self.session.cleanup)
        self.weston = Weston(self.session.runtime)
        self.addCleanup(self.weston.stop)
        self.session.extra_env.update(QT_QPA_PLATFORM="wayland", DISPLAY="",
                                      WAYLAND_DISPLAY=self.weston.socket)
        self.inputs = ev.InputDevices(self.session)
        self.addCleanup(self.inputs.close)
        self.history = xh.LineHistory(self.session.trace)

    def said(self, text):
        harness.wait_until(lambda: text in self.session.stderr_text(), f"stderr to say {text!r}")

    def lime_pixels(self):
        """Pixels of the indicator's lime text (smoothed at its edges)."""
        rows = self.weston.screenshot(self.session.dir)
        return sum(1 for row in rows for r, g, b in row if g >= 200 and r < 60 and b < 60)

    def test_native_window_and_hot_key_through_input_devices(self):
        keyboard = self.inputs.plug(ev.KEYBOARD)
        app = harness.App(self.session, self.program)
        self.said("hot key: input devices (keyboards: 1")
        # The window is drawn: the button and the level bar in their frame, the dark indicator.
        harness.wait_until(lambda: len(self.weston.screenshot(self.session.dir)) > 0,
                           "a screenshot of the Wayland screen")
        self.assertEqual(self.lime_pixels(), 0)
        keyboard.tap(ev.KEY_ESC)
        harness.wait_until(lambda: self.history.toggles() == ["OPEN"], "the line keyed")
        harness.wait_until(lambda: self.lime_pixels() >= 10, "the lime indicator on screen")
        keyboard.tap(ev.KEY_ESC)
        harness.wait_until(lambda: self.history.toggles() == ["OPEN", "CLOSE"], "the release")
        self.assertIsNone(app.proc.poll())
        self.assertNotIn("Could not", self.session.stderr_text())

    def test_without_input_devices_it_says_the_hot_key_works_inside_the_window(self):
        app = harness.App(self.session, self.program)
        self.said("works only inside this window")
        time.sleep(1)
        self.assertEqual(self.session.stderr_text().count("works only inside this window"), 1)
        self.assertIsNone(app.proc.poll())


if __name__ == "__main__":
    unittest.main()
