"""The station end to end: an amplifier on a second serial adapter's RTS, a coax relay on a USB
sound interface's GPIO pin and the radio behind the real rigctld (through a recording proxy)
keyed in that order with their leads, released in reverse with their tails, as the timestamped
traces of the stand-ins show (one monotonic clock for all three); a failure part-way; the
push-to-talk tail and a press during it."""

import os
import signal
import time
import unittest

import harness
from rigctld_helpers import rig_behind_proxy
from test_ptt import PttTestCase
from test_targets import INTERFACE, write_settings

MS = 1_000_000  # ns
RELAY_UP = "00 00 04 04 00"
RELAY_DOWN = "00 00 00 04 00"


class StationTest(PttTestCase):
    def start_station(self, rig_port, **values):
        self.session = harness.Session(self.display, audio=True, hidraw=INTERFACE,
                                       adapters={"AMP": "ttyBRV1"})
        self.addCleanup(self.session.cleanup)
        write_settings(self.session, CommPort=f"rigctld:localhost:{rig_port}", **values)
        app = harness.App(self.session, self.program)
        app.wait_window()
        return app

    def rig(self):
        return rig_behind_proxy(self)

    def amp_changes(self):
        """(ns, RTS) of each change of the amplifier adapter's RTS."""
        out, last = [], 0
        for e in self.session.adapters[1].trace.events():
            if e["rts"] != last:
                out.append((e["ns"], e["rts"]))
                last = e["rts"]
        return out

    def relay_writes(self):
        return [(ns, data) for ns, op, _, data in self.session.hid_timed_events() if op == "WRITE"]

    @staticmethod
    def ptt_commands(proxy):
        return [(int(t * 1e9), line.strip()) for _, lines in proxy.connections
                for t, line in lines if line.strip() in ("T 1", "T 0")]

    def test_keys_in_order_with_the_leads_and_releases_in_reverse_with_the_tails(self):
        rig, proxy = self.rig()
        app = self.start_station(proxy.port, Output1="ttyBRV1 RTS lead 25 tail 40",
                                 Output2="gpio:hidraw0 lead 30 tail 15")
        for _ in range(3):
            start = len(self.amp_changes())
            app.click("btnPTT")
            harness.wait_until(lambda: rig.ptt() == "1" and app.on_air(), "the radio keyed")
            app.click("btnPTT")
            harness.wait_until(lambda: len(self.amp_changes()) == start + 2, "the amplifier")
            harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")
            self.assertEqual(rig.ptt(), "0")
        amp, relay, radio = self.amp_changes(), self.relay_writes(), self.ptt_commands(proxy)
        self.assertEqual([v for _, v in amp], [1, 0] * 3)
        self.assertEqual([d for _, d in relay], [RELAY_UP, RELAY_DOWN] * 3)
        self.assertEqual([c for _, c in radio], ["T 1", "T 0"] * 3)
        for i in range(3):
            amp_up, amp_down = amp[2 * i][0], amp[2 * i + 1][0]
            relay_up, relay_down = relay[2 * i][0], relay[2 * i + 1][0]
            radio_up, radio_down = radio[2 * i][0], radio[2 * i + 1][0]
            # Each output waits its lead after the one before it, and its tail after the one
            # after it: the order and the gaps of the traces.
            self.assertGreaterEqual(relay_up - amp_up, 25 * MS)
            self.assertGreaterEqual(radio_up - relay_up, 30 * MS)
            self.assertGreaterEqual(relay_down - radio_down, 15 * MS)
            self.assertGreaterEqual(amp_down - relay_down, 40 * MS)
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_an_output_that_cannot_be_keyed_releases_the_ones_before_and_reports_once(self):
        rig, proxy = self.rig()
        app = self.start_station(proxy.port, Output1="ttyBRV1 RTS lead 25 tail 40",
                                 Output2="gpio:hidraw0 lead 30")
        self.session.set_hid_fault("unplugged")
        app.click("btnPTT")
        box = app.message_box()
        harness.wait_until(lambda: [v for _, v in self.amp_changes()] == [1, 0],
                           "the amplifier released again")
        self.assertIn("hidraw0", app.message_text(box))
        app.dismiss(box)
        time.sleep(0.5)  # anything keyed by mistake would show by now
        self.assertEqual(self.ptt_commands(proxy), [])
        self.assertEqual(rig.ptt(), "0")
        self.assertFalse(app.on_air())
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        # Back: the next press keys the whole station.
        self.session.set_hid_fault("")
        app.click("btnPTT")
        harness.wait_until(lambda: rig.ptt() == "1", "the radio keyed")
        app.click("btnPTT")
        harness.wait_until(lambda: rig.ptt() == "0" and not app.on_air(), "the release")
        app.close()
        self.assertEqual(app.wait_exit(), 0)


    def test_a_killed_program_leaves_the_guard_to_release_it_all_in_reverse_with_the_tails(self):
        rig, proxy = self.rig()
        app = self.start_station(proxy.port, Output1="ttyBRV1 RTS lead 25 tail 40",
                                 Output2="gpio:hidraw0 tail 30")
        app.click("btnPTT")
        harness.wait_until(lambda: rig.ptt() == "1" and app.on_air(), "the radio keyed")
        died = time.monotonic()
        os.kill(app.proc.pid, signal.SIGKILL)
        app.proc.wait(timeout=harness.DEFAULT_TIMEOUT)
        harness.wait_until(lambda: self.session.guards() == [], "the guard to end", timeout=20)
        self.assertEqual(rig.ptt(), "0")
        released = [t for c in proxy.lines_since(died) for t, line in c if line.strip() == "T 0"]
        self.assertEqual(len(released), 1)
        relay = self.relay_writes()
        self.assertEqual([d for _, d in relay], [RELAY_UP, RELAY_DOWN])
        amp = self.amp_changes()
        self.assertEqual([v for _, v in amp], [1, 0])
        # The kill itself dropped nothing: the guard's close of the amplifier is the last one.
        self.assertEqual(self.session.adapters[1].trace.events()[-1]["last"], 1)
        radio_down, relay_down, amp_down = released[0] * 1e9, relay[1][0], amp[1][0]
        self.assertGreaterEqual(relay_down - radio_down, 30 * MS)
        self.assertGreaterEqual(amp_down - relay_down, 40 * MS)
        print(f"\n    after the kill: the radio {(radio_down / 1e9 - died) * 1000:.0f} ms, the "
              f"relay {(relay_down - radio_down) / MS:.0f} ms after it, the amplifier "
              f"{(amp_down - relay_down) / MS:.0f} ms after that", end="")


class PttTailTest(PttTestCase):
    def test_the_tail_holds_the_release_and_a_press_during_it_keeps_the_line(self):
        self.session = harness.Session(self.display, audio=True)
        self.addCleanup(self.session.cleanup)
        write_settings(self.session, CommPort="ttyBRV0", PttTail="400")
        app = harness.App(self.session, self.program)
        app.wait_window()
        trace = self.session.trace

        def dtr_changes():
            out, last = [], 0
            for e in trace.events():
                if e["dtr"] != last:
                    out.append((e["ns"], e["dtr"]))
                    last = e["dtr"]
            return out

        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and len(dtr_changes()) == 1, "keyed")
        pressed = time.monotonic_ns()
        app.click("btnPTT")
        harness.wait_until(lambda: len(dtr_changes()) == 2, "the release after the tail")
        self.assertGreaterEqual(dtr_changes()[1][0] - pressed, 400 * MS)
        harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")

        # A press during the tail cancels the release.
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and len(dtr_changes()) == 3, "keyed again")
        app.click("btnPTT")
        app.click("btnPTT")
        time.sleep(1.0)  # past the tail
        self.assertEqual(len(dtr_changes()), 3)
        self.assertTrue(app.on_air())
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(trace.last_state(), (0, 0))


if __name__ == "__main__":
    unittest.main()
