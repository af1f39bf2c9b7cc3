"""The command line of the real program, started without a display or a sound server (in the
fake-port namespace all the same): --help and --version print and end with 0, an argument it
does not know prints the usage on stderr and ends with 2, and a start that cannot open a display
says so on stderr and ends with 1 instead of aborting."""

import subprocess
import unittest

import harness


class NoDisplay:
    """Stands in for harness.Display: an environment without DISPLAY or WAYLAND_DISPLAY."""

    def env(self, base=None):
        return dict(base if base is not None else harness.minimal_env())


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.session = harness.Session(NoDisplay())
        self.addCleanup(self.session.cleanup)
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


if __name__ == "__main__":
    unittest.main()
