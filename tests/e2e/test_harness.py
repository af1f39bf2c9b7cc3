"""The end-to-end harness itself: the fake-port namespace, the fake modem trace and the display,
checked with a small stand-in program so that a fault in the harness is not blamed on the app."""

import os
import re
import signal
import subprocess
import unittest

import harness


# The trace of "probe key 0 1" ended by SIGTERM.
PROBE_KEYED_DTR = [
    ("OPEN", None, 0, 0), ("TIOCMBIS", "RTS+DTR", 1, 1), ("TIOCMBIC", "RTS", 0, 1),
    ("TIOCMBIS", "DTR", 0, 1), ("TIOCMBIC", "DTR", 0, 0), ("TIOCMBIC", "RTS", 0, 0),
    ("CLOSE", None, 0, 0)]


def probe():
    return harness.env_path("BRELVIA_E2E_PROBE")


class FakePortNamespaceTest(unittest.TestCase):
    def setUp(self):
        self.display = harness.Display()
        self.addCleanup(self.display.stop)

    def session(self, **kwargs):
        session = harness.Session(self.display, **kwargs)
        self.addCleanup(session.cleanup)
        return session

    def run_probe(self, session, *args):
        proc = session.start(probe(), *args, stdout=subprocess.PIPE)
        out, _ = proc.communicate(timeout=30)
        return proc.returncode, out.decode()

    def test_listing_shows_only_the_fake_entries_and_no_real_serial_node(self):
        cases = [
            ("list", "ttyBRV0 ttyBRV1 ttyBRV9:0", {"entry ttyBRV0", "entry ttyBRV1",
                                                   "entry ttyBRV9"}),
            ("empty", "ttyBRV0", set()),
            ("missing", "ttyBRV0", {"no-sysfs"}),
        ]
        for sysfs, ttys, expected in cases:
            with self.subTest(sysfs=sysfs):
                code, out = self.run_probe(self.session(sysfs=sysfs, ttys=ttys), "list")
                self.assertEqual(code, 0)
                lines = set(out.splitlines())
                listed = {l for l in lines if l.startswith("entry") or l == "no-sysfs"}
                self.assertEqual(listed, expected)
                self.assertIn("dev ttyBRV0", lines)
                self.assertIn("dev null", lines)
                # The fake port is the only serial device the program can reach.
                serial = [l for l in lines if re.match(r"dev tty(S|USB|ACM|AMA)\d", l)]
                self.assertEqual(serial, [])

    def test_trace_records_every_line_change_between_open_and_close(self):
        session = self.session()
        proc = session.start(probe(), "key", "0", "1", stdout=subprocess.PIPE)
        self.assertEqual(proc.stdout.readline().strip(), b"KEYED")
        self.assertTrue(session.port.hupcl())
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=30), 0)
        self.assertEqual(session.trace.states(), PROBE_KEYED_DTR)
        self.assertEqual(session.trace.events()[-1]["hupcl"], 1)
        times = [e["ns"] for e in session.trace.events()]
        self.assertEqual(times, sorted(times))

    def test_each_adapter_has_its_own_node_stable_name_and_trace(self):
        session = self.session(ttys="ttyBRV0", adapter_name="A",
                               adapters={"B": "ttyBRV1", "C": None})
        a, b, c = session.adapters
        code, out = self.run_probe(session, "list")
        self.assertEqual(code, 0)
        lines = set(out.splitlines())
        for line in ("entry ttyBRV0", "entry ttyBRV1", "dev ttyBRV0", "dev ttyBRV1",
                     f"byid {a.link} ../../ttyBRV0", f"byid {b.link} ../../ttyBRV1"):
            self.assertIn(line, lines)
        self.assertFalse([l for l in lines if c.link in l or "ttyBRV2" in l], "C is not in")
        # Keying B reaches B's trace alone.
        proc = session.start(probe(), "key", "0", "1", "ttyBRV1", stdout=subprocess.PIPE)
        self.assertEqual(proc.stdout.readline().strip(), b"KEYED")
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=30), 0)
        self.assertEqual(b.trace.states(), PROBE_KEYED_DTR)
        self.assertEqual((a.trace.states(), c.trace.states()), ([], []))

    def test_port_held_by_the_harness_is_busy_and_nothing_is_raised(self):
        session = self.session()
        session.port.hold_busy()
        code, out = self.run_probe(session, "key", "1", "1")
        self.assertEqual((code, out.strip()), (3, "BUSY"))
        self.assertEqual([s[0] for s in session.trace.states()], ["OPEN", "CLOSE"])

    def test_killed_program_leaves_nothing_running(self):
        session = self.session()
        proc = session.start(probe(), "key", "1", "1", stdout=subprocess.PIPE)
        self.assertEqual(proc.stdout.readline().strip(), b"KEYED")
        harness.kill_group(proc)
        self.assertEqual(proc.returncode, -signal.SIGKILL)
        with self.assertRaises(ProcessLookupError):
            os.killpg(proc.pid, 0)
        # The program closed nothing itself; the kernel's last close drops both (HUPCL).
        harness.wait_until(lambda: session.trace.states()[-1][0] == "EXITCLOSE",
                           "the dead program's last close")
        self.assertEqual(session.trace.last_state(), (1, 1))
        self.assertEqual(session.adapters[0].levels(), (0, 0))
        self.assertTrue(session.port.hupcl())


class DisplayTest(unittest.TestCase):
    def test_screen_pixels_can_be_read(self):
        display = harness.Display()
        self.addCleanup(display.stop)
        rows = display.pixels(0, 0, 4, 3)
        self.assertEqual((len(rows), len(rows[0]), len(rows[0][0])), (3, 4, 3))


if __name__ == "__main__":
    unittest.main()
