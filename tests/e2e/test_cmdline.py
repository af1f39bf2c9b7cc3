"""The command line of the real program, started without a display or a sound server (in the
fake-port namespace all the same): --help and --version print and end with 0, an argument it
does not know prints the usage on stderr and ends with 2, and a start that cannot open a display
says so on stderr and ends with 1 instead of aborting. Qt's own options (-style, -platform,
-display, -reverse, ...) reach the toolkit and do there what they do in every Qt program."""

import subprocess
import unittest

import harness


class UnnamedDisplay:
    """An Xvfb display the program is not told of by DISPLAY: only a -display option can lead it
    there. The harness's own X clients still find it."""

    def __init__(self):
        self.x = harness.Display()

    def env(self, base=None):
        return dict(base if base is not None else harness.minimal_env())

    def __getattr__(self, name):
        return getattr(self.x, name)


class NoDisplay:
    """Stands in for harness.Display: an environment without DISPLAY or WAYLAND_DISPLAY."""

    def env(self, base=None):
        return dict(base if base is not None else harness.minimal_env())


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(NoDisplay())
        self.addCleanup(self.session.cleanup)
        self.session.extra_env.update(harness.ENGLISH)
        self.program = self.session.copy_program(harness.program())

    def run_program(self, *args):
        """(exit status, stdout, stderr) of one run."""
        before = len(self.session.stderr_text())
        proc = self.session.start(self.program, *args, stdout=subprocess.PIPE)
        out, _ = proc.communicate(timeout=harness.DEFAULT_TIMEOUT)
        return proc.returncode, out.decode(), self.session.stderr_text()[before:]

    def test_options_that_print_and_end(self):
        cases = [
            (("--help",), "Usage: brelvia [OPTION]\n"),
            (("-h",), "Usage: brelvia [OPTION]\n"),
            (("--version",), "brelvia 1.3.0.38\n"),
        ]
        for args, start in cases:
            with self.subTest(args=args):
                status, out, err = self.run_program(*args)
                self.assertEqual(status, 0)
                self.assertTrue(out.startswith(start), out)
                self.assertEqual(err, "")

    def test_arguments_it_does_not_know_print_the_usage_on_stderr(self):
        cases = [
            (("--frobnicate",), "brelvia: unknown option '--frobnicate'\nUsage: brelvia"),
            (("ttyUSB0",), "brelvia: unexpected argument 'ttyUSB0'\nUsage: brelvia"),
            (("--version", "-x"), "brelvia: unknown option '-x'\nUsage: brelvia"),
        ]
        for args, start in cases:
            with self.subTest(args=args):
                status, out, err = self.run_program(*args)
                self.assertEqual(status, 2)
                self.assertEqual(out, "")
                self.assertTrue(err.startswith(start), err)

    def test_a_start_without_a_display_says_so_and_ends_with_1(self):
        status, out, err = self.run_program()
        self.assertEqual(status, 1)
        self.assertEqual(out, "")
        self.assertIn("brelvia: cannot start: ", err)
        self.assertEqual(self.session.trace.events(), [])


class ToolkitOptionsTest(unittest.TestCase):
    """Each start shows the window, keys the port by its button and ends with 0 at the close:
    the options went to Qt, and only there."""

    def run_with(self, display, *args, env=None):
        session = harness.Session(display, audio=True)
        self.addCleanup(session.cleanup)
        session.extra_env.update(env or {})
        app = harness.App(session, harness.program(), *args)
        app.wait_window()
        app.click("btnPTT")
        harness.wait_until(app.on_air, "the keyed window")
        self.assertEqual(session.trace.events()[0]["op"], "OPEN")
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertNotIn("unknown option", session.stderr_text())

    def test_the_toolkits_standard_options_are_taken(self):
        display = harness.Display()
        self.addCleanup(display.stop)
        cases = [
            ("-style", "Fusion"),
            ("--style=Fusion", "-reverse"),
            ("-qwindowgeometry", "+40+60", "--hotkey-source=none"),
            ("-stylesheet", "/dev/null", "-widgetcount"),
        ]
        for args in cases:
            with self.subTest(args=args):
                self.run_with(display, *args)

    def test_the_display_comes_from_the_option(self):
        display = UnnamedDisplay()
        self.addCleanup(display.stop)
        self.run_with(display, "-display", display.name)

    def test_the_platform_option_wins_over_the_environment(self):
        # Offscreen, the window would show on no display.
        display = harness.Display()
        self.addCleanup(display.stop)
        self.run_with(display, "-platform", "xcb", env={"QT_QPA_PLATFORM": "offscreen"})

    def test_a_toolkit_option_without_its_value_ends_with_2(self):
        session = harness.Session(NoDisplay())
        self.addCleanup(session.cleanup)
        session.extra_env.update(harness.ENGLISH)
        proc = session.start(session.copy_program(harness.program()), "-platform")
        self.assertEqual(proc.wait(timeout=harness.DEFAULT_TIMEOUT), 2)
        self.assertTrue(session.stderr_text().startswith(
            "brelvia: option '-platform' needs a value\nUsage: brelvia"), session.stderr_text())


if __name__ == "__main__":
    unittest.main()
