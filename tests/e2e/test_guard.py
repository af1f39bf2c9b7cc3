"""The release guard, end to end: the real program keys a radio behind the real rigctld (through
a proxy of the test's own that records every line each connection sends) or a USB sound
interface's GPIO pin (the fake hidraw node's trace), and then dies: killed, crashed or aborted.
The guard it started releases the target within a second and ends; it sends nothing but the
release. A guard killed itself while the program keys is replaced at once by one that takes the
keying over, or the window says it cannot be. A clean close, keyed or not, leaves no guard
behind. A sequence of outputs (serial ports handed to the guard, the rig last) killed while
keyed is released in reverse, each after its tail, never all at once."""

import os
import signal
import subprocess
import sys
import time

import harness
import rigctld_helpers
from test_ptt import PttTestCase
from test_targets import INTERFACE, KEYED, RELEASED, write_settings

# How the program dies: a signal to it alone, or SIGKILL to its whole process group, as a
# desktop ends a program that hangs.
DEATHS = (
    ("SIGKILL", lambda pid: os.kill(pid, signal.SIGKILL)),
    ("SIGSEGV", lambda pid: os.kill(pid, signal.SIGSEGV)),
    ("SIGABRT", lambda pid: os.kill(pid, signal.SIGABRT)),
    ("SIGKILL to the group", lambda pid: os.killpg(pid, signal.SIGKILL)),
)
# Generous: the guard's own bound is 1 s; a loaded machine must not fail the test.
RELEASE_WAIT = 10.0


def report(what, seconds):
    print(f"\n    {what}: {seconds * 1000:.0f} ms", file=sys.stderr, end="")


class GuardTestCase(PttTestCase):
    def start_with(self, hidraw="", syslog=False, **settings):
        if getattr(self, "session", None):
            self.session.cleanup()
        self.session = harness.Session(self.display, audio=True, hidraw=hidraw, syslog=syslog)
        self.addCleanup(self.session.cleanup)
        write_settings(self.session, **settings)
        app = harness.App(self.session, self.program)
        app.wait_window()
        # One guard, started by the program at its start.
        self.guard = harness.wait_until(lambda: self.session.guards(), "the release guard")
        self.assertEqual(len(self.guard), 1)
        return app

    def assert_guard_ends(self):
        harness.wait_until(lambda: self.session.guards() == [], "the guard to end")

    def rig_behind_proxy(self):
        return rigctld_helpers.rig_behind_proxy(self)


class GuardReleasesAfterDeathTest(GuardTestCase):
    def test_rigctld_reads_released_within_a_second_of_each_death(self):
        rig, proxy = self.rig_behind_proxy()
        for name, kill in DEATHS:
            with self.subTest(death=name):
                app = self.start_with(CommPort=f"rigctld:127.0.0.1:{proxy.port}")
                app.click("btnPTT")
                harness.wait_until(lambda: app.on_air() and rig.ptt() == "1", "the rig to transmit")
                died = time.monotonic()
                kill(app.proc.pid)
                harness.wait_until(lambda: rig.ptt() == "0", "the rig to receive",
                                   timeout=RELEASE_WAIT, interval=0.02)
                report(f"rigctld, {name}: the rig read 0 (polled)", time.monotonic() - died)
                # The guard's one connection after the death carried "T 0" and nothing else.
                after = harness.wait_until(lambda: proxy.lines_since(died), "the guard's line")
                self.assertEqual([[line for _, line in c] for c in after], [["T 0"]])
                took = after[0][0][0] - died
                report(f"rigctld, {name}: the guard's T 0", took)
                self.assertLess(took, 1.0)
                self.assertNotEqual(app.proc.wait(timeout=harness.DEFAULT_TIMEOUT), 0)
                self.assert_guard_ends()
                self.assertIn(f"released rigctld 127.0.0.1:{proxy.port}",
                              self.session.stderr_text())
        # Keyings only ever came from the program: one "T 1" per death.
        self.assertEqual(proxy.all_lines().count("T 1"), len(DEATHS))

    def test_gpio_pin_drops_within_a_second_of_each_death(self):
        for name, kill in DEATHS:
            with self.subTest(death=name):
                app = self.start_with(hidraw=INTERFACE, CommPort="gpio:hidraw0")
                app.click("btnPTT")
                harness.wait_until(lambda: KEYED in self.session.hid_events() and app.on_air(),
                                   "the keyed pin")
                keyed = len(self.session.hid_events())
                died = time.monotonic_ns()
                kill(app.proc.pid)
                # The killed program's descriptor closes unseen; the guard opens the node
                # anew, drops the pin with the program's own report, and closes it.
                expected = [("OPEN", "hidraw0", ""), RELEASED, ("CLOSE", "hidraw0", "")]
                harness.wait_until(lambda: self.session.hid_events()[keyed:] == expected,
                                   "the guard's release", timeout=RELEASE_WAIT, interval=0.02)
                took = (self.released_at(keyed) - died) / 1e9
                report(f"GPIO, {name}: the guard's report", took)
                self.assertLess(took, 1.0)
                self.assertNotEqual(app.proc.wait(timeout=harness.DEFAULT_TIMEOUT), 0)
                self.assert_guard_ends()
                self.assertEqual(self.session.hid_events()[keyed:], expected)

    def released_at(self, keyed):
        """The monotonic time (ns) of the first release the trace holds after `keyed` events."""
        with open(self.session.hid_trace) as f:
            lines = f.read().splitlines()[keyed:]
        return next(int(line.split()[0]) for line in lines if "WRITE" in line)


class GuardRetriesTest(GuardTestCase):
    def test_a_rig_out_of_reach_is_reported_and_released_once_back(self):
        rig, proxy = self.rig_behind_proxy()
        address = f"127.0.0.1:{proxy.port}"
        app = self.start_with(syslog=True, CommPort=f"rigctld:{address}")
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.ptt() == "1", "the rig to transmit")
        proxy.pause()
        app.proc.kill()
        failure = f"cannot release rigctld {address}: no connection; trying again for 20 s"
        harness.wait_until(lambda: failure in self.session.stderr_text(), "the failure's report")
        self.assertEqual(rig.ptt(), "1")
        self.assertEqual(len(self.session.guards()), 1, "the guard tries on")
        proxy.resume()
        harness.wait_until(lambda: rig.ptt() == "0", "the rig to receive", timeout=RELEASE_WAIT)
        self.assert_guard_ends()
        self.assertIn(f"released rigctld {address}", self.session.stderr_text())
        # The same reports in the system log: the failure as an error, the release as a notice
        # (facility user: 8 + 3 and 8 + 5).
        entries = self.session.syslog_entries()
        self.assertTrue(any(e.startswith("<11>") and "brelvia-guard[" in e and failure in e
                            for e in entries), entries)
        self.assertTrue(any(e.startswith("<13>") and f"released rigctld {address}" in e
                            for e in entries), entries)


class GuardReplacedTest(GuardTestCase):
    """The guard itself killed while the program keys: the program starts a new one at once,
    told what is keyed, so a death of the program that follows still releases the target."""

    def kill_guard(self):
        """Kills the program's guard by its pid; returns the pid of the one started after it."""
        killed = self.guard[0]
        died = time.monotonic()
        os.kill(killed, signal.SIGKILL)
        new = harness.wait_until(lambda: [p for p in self.session.guards() if p != killed],
                                 "a new guard")
        report("a new guard after the guard's death", time.monotonic() - died)
        self.assertEqual(len(new), 1)
        return new

    def test_rigctld_is_released_after_the_guard_and_then_the_program_are_killed(self):
        rig, proxy = self.rig_behind_proxy()
        app = self.start_with(CommPort=f"rigctld:127.0.0.1:{proxy.port}")
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.ptt() == "1", "the rig to transmit")
        self.kill_guard()
        died = time.monotonic()
        os.kill(app.proc.pid, signal.SIGKILL)
        harness.wait_until(lambda: rig.ptt() == "0", "the rig to receive",
                           timeout=RELEASE_WAIT, interval=0.02)
        report("rigctld, guard then program killed: the rig read 0 (polled)",
               time.monotonic() - died)
        after = harness.wait_until(lambda: proxy.lines_since(died), "the new guard's line")
        self.assertEqual([[line for _, line in c] for c in after], [["T 0"]])
        self.assertNotEqual(app.proc.wait(timeout=harness.DEFAULT_TIMEOUT), 0)
        self.assert_guard_ends()
        self.assertEqual(proxy.all_lines().count("T 1"), 1)

    def test_gpio_pin_drops_after_the_guard_and_then_the_program_are_killed(self):
        app = self.start_with(hidraw=INTERFACE, CommPort="gpio:hidraw0")
        app.click("btnPTT")
        harness.wait_until(lambda: KEYED in self.session.hid_events() and app.on_air(),
                           "the keyed pin")
        self.kill_guard()
        keyed = len(self.session.hid_events())
        os.kill(app.proc.pid, signal.SIGKILL)
        expected = [("OPEN", "hidraw0", ""), RELEASED, ("CLOSE", "hidraw0", "")]
        harness.wait_until(lambda: self.session.hid_events()[keyed:] == expected,
                           "the new guard's release", timeout=RELEASE_WAIT, interval=0.02)
        self.assertNotEqual(app.proc.wait(timeout=harness.DEFAULT_TIMEOUT), 0)
        self.assert_guard_ends()

    def test_after_a_guard_killed_the_release_and_close_are_the_programs_alone(self):
        rig, proxy = self.rig_behind_proxy()
        app = self.start_with(CommPort=f"rigctld:127.0.0.1:{proxy.port}")
        for keying in range(2):
            with self.subTest(keying=keying):
                app.click("btnPTT")
                harness.wait_until(lambda: app.on_air() and rig.ptt() == "1",
                                   "the rig to transmit")
                self.guard = self.kill_guard()
                sent = len(proxy.all_lines())
                app.click("btnPTT")
                harness.wait_until(lambda: not app.on_air() and rig.ptt() == "0",
                                   "the rig to receive")
                self.assertEqual(proxy.all_lines()[sent:], ["T 0"])
        sent = len(proxy.all_lines())
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.session.guards(), [], "a guard left behind")
        self.assertEqual(proxy.all_lines()[sent:], [])
        self.assertEqual(rig.ptt(), "0")
        # No guard had anything to release, nor anything to say.
        self.assertNotIn("brelvia-guard", self.session.stderr_text())

    def test_a_guard_that_cannot_start_again_is_reported_in_the_window(self):
        rig, proxy = self.rig_behind_proxy()
        app = self.start_with(CommPort=f"rigctld:127.0.0.1:{proxy.port}")
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.ptt() == "1", "the rig to transmit")
        os.remove(os.path.join(os.path.dirname(self.session.copy_program(self.program)),
                               harness.GUARD))
        os.kill(self.guard[0], signal.SIGKILL)
        text = (f"Не удаётся запустить сторожевой процесс; при аварийном завершении программы "
                f"останется в передаче: rigctld 127.0.0.1:{proxy.port}.")
        harness.read_box(app, text)
        # The line stays keyed: the operator decides.
        self.assertTrue(app.on_air())
        self.assertEqual(rig.ptt(), "1")
        app.click("btnPTT")
        harness.wait_until(lambda: not app.on_air() and rig.ptt() == "0", "the rig to receive")
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.session.stderr_text().count("the release guard cannot start"), 1)


class GuardEndsWithTheProgramTest(GuardTestCase):
    def test_a_clean_close_keyed_or_released_leaves_no_guard_and_sends_nothing(self):
        rig, proxy = self.rig_behind_proxy()
        cases = (
            ("rigctld keyed", dict(CommPort=f"rigctld:127.0.0.1:{proxy.port}"), True),
            ("rigctld released", dict(CommPort=f"rigctld:127.0.0.1:{proxy.port}"), False),
            ("GPIO keyed", dict(hidraw=INTERFACE, CommPort="gpio:hidraw0"), True),
            ("GPIO released", dict(hidraw=INTERFACE, CommPort="gpio:hidraw0"), False),
        )
        for name, settings, keyed in cases:
            with self.subTest(case=name):
                app = self.start_with(**settings)
                if keyed:
                    app.click("btnPTT")
                    harness.wait_until(app.on_air, "the keyed window")
                sent = len(proxy.all_lines())
                hid = len(self.session.hid_events())
                app.close()
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(self.session.guards(), [], "a guard left behind")
                self.assertEqual(rig.ptt(), "0")
                # The program released what it had keyed; the guard sent nothing after it.
                self.assertEqual(proxy.all_lines()[sent:], ["T 0"] if keyed and "rig" in name
                                 else [])
                self.assertEqual(len(self.session.hid_events()) - hid,
                                 2 if keyed and "GPIO" in name else 0)
                self.assertNotIn("brelvia-guard", self.session.stderr_text())


class GuardSequenceTest(GuardTestCase):
    """A stand-in program keys a sequence (two serial adapters, then the rig behind rigctld),
    handing each port to the guard, and is killed: the guard releases the rig, waits the tail
    of the adapter keyed before it, drops that one, waits, and drops the first. The killed
    program's own descriptors closed at its death drop nothing: the guard's are the last."""

    TAILS = {"A": 40, "B": 25}

    def test_a_killed_sequence_is_released_in_reverse_with_its_tails(self):
        rig, proxy = self.rig_behind_proxy()
        self.session = harness.Session(self.display, adapters={"B": "ttyBRV1"})
        self.addCleanup(self.session.cleanup)
        first, second = self.session.adapters
        guard = os.path.join(os.path.dirname(self.program), harness.GUARD)
        standin = self.session.start(
            sys.executable, os.path.join(harness.HERE, "sequence_standin.py"), guard,
            f"serial:ttyBRV0:{self.TAILS['A']}", f"serial:ttyBRV1:{self.TAILS['B']}",
            f"rigctld:{proxy.port}:0", stdout=subprocess.PIPE)
        self.assertTrue(standin.stdout.readline().startswith(b"keyed"),
                        self.session.stderr_text())
        self.assertEqual(rig.ptt(), "1")
        for adapter in (first, second):
            self.assertEqual(adapter.trace.last_state(), (1, 0), adapter.trace.events())
        died = time.monotonic()
        os.kill(standin.pid, signal.SIGKILL)
        self.assertEqual(standin.wait(timeout=harness.DEFAULT_TIMEOUT), -signal.SIGKILL)
        harness.wait_until(lambda: self.session.guards() == [], "the guard to end",
                           timeout=RELEASE_WAIT)
        self.assertEqual(rig.ptt(), "0")
        after = proxy.lines_since(died)
        self.assertEqual([[line for _, line in c] for c in after], [["T 0"]])
        rig_released = after[0][0][0]
        # Each adapter: keyed by the program, handed to the guard, then nothing at the death
        # until the guard drops RTS and closes, the last close.
        dropped = {}
        for name, adapter in (("A", first), ("B", second)):
            events = adapter.trace.events()
            # The guard may take the port before or after its RTS rises.
            self.assertIn([(e["op"], e["rts"]) for e in events[1:3]],
                          ([("TIOCMBIS", 1), ("RECEIVED", 1)], [("RECEIVED", 0), ("TIOCMBIS", 1)]),
                          name)
            self.assertEqual([(e["op"], e["rts"]) for e in events[:1] + events[3:]],
                             [("OPEN", 0), ("EXITCLOSE", 1), ("TIOCMBIC", 0), ("CLOSE", 0)], name)
            self.assertEqual(events[3]["last"], 0, name)
            self.assertEqual((events[-1]["hupcl"], events[-1]["last"]), (1, 1), name)
            dropped[name] = events[4]["ns"] / 1e9
        report("sequence: the rig's T 0 after the kill", rig_released - died)
        report("sequence: the second adapter after the rig", dropped["B"] - rig_released)
        report("sequence: the first adapter after the second", dropped["A"] - dropped["B"])
        # In reverse, each one no sooner than its tail after the one keyed after it.
        self.assertGreaterEqual(dropped["B"] - rig_released, self.TAILS["B"] / 1000)
        self.assertGreaterEqual(dropped["A"] - dropped["B"], self.TAILS["A"] / 1000)
        self.assertIn("released serial port ttyBRV0", self.session.stderr_text())


if __name__ == "__main__":
    import unittest
    unittest.main()
