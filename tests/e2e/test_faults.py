"""Faults an operator meets, end to end: an adapter without modem control, an adapter unplugged
while keyed and plugged back, adapters swapped under their kernel names, and a display that goes
away. Whatever happens the line ends dropped, the window tells the truth, and the program can
always be ended."""

import os
import signal
import time
import unittest

import harness
from test_ptt import KEYED_DTR_ONLY, RELEASED, PttTestCase

# Pulled out while keyed: the adapter's lines lose their power, then the port is closed.
CLOSED_UNPLUGGED = [("UNPLUG", None, 0, 0), ("CLOSE", None, 0, 0)]


def watch(seconds):
    """Lets the program run on for a while, so that something that should not happen has had
    every chance to (the port is watched every 150 ms)."""
    end = time.monotonic() + seconds
    harness.wait_until(lambda: time.monotonic() >= end, f"{seconds} s to pass", interval=0.1)


class FaultTestCase(PttTestCase):
    def boxes(self, app):
        return self.display.search(harness.BOX_TITLE, pid=app.proc.pid)

    def read_one_box(self, app, text):
        """Reads and dismisses the one box the fault brings, then checks no other follows."""
        self.assertIn(text, harness.read_box(app, text))
        watch(1.0)
        self.assertEqual(self.boxes(app), [], "a second report")


class NoModemControlTest(FaultTestCase):
    def test_each_press_reports_once_the_port_closes_and_the_window_closes(self):
        app = self.start()
        self.session.set_fault("nomodem")
        for attempt in (1, 2):
            with self.subTest(attempt=attempt):
                app.click("btnPTT")
                # Every press fails the same way: the port was closed after the first.
                self.read_one_box(app, "Ошибка функции EscapeCommFunction.")
                self.assertEqual(self.session.trace.states(),
                                 [("OPEN", None, 0, 0), ("CLOSE", None, 0, 0)] * attempt)
                self.assertFalse(app.on_air())
        self.assertEqual(self.session.trace.events()[-1]["hupcl"], 1)
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(len(self.session.trace.states()), 4)


class UnpluggedTest(FaultTestCase):
    def test_unplugged_while_keyed_is_closed_at_once_and_keys_again_when_back(self):
        app = self.start()
        self.key(app)
        self.session.set_fault("unplugged")
        # Nobody presses anything: the next watch of the port closes it.
        harness.wait_until(lambda: self.session.trace.states()[-1][0] == "CLOSE",
                           "the vanished port to be closed")
        # Every drop request failed on the vanished device, whose lines had lost their power;
        # the descriptor was closed with HUPCL set.
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + CLOSED_UNPLUGGED)
        self.assertEqual(self.session.trace.events()[-1]["hupcl"], 1)
        self.read_one_box(app, "Ошибка функции GetCommModemStatus.")
        self.assertFalse(app.on_air())

        # Still unplugged: a press finds no device, and says so.
        app.click("btnPTT")
        self.read_one_box(app, "Попытка открыть несуществующий COM-порт.")
        self.assertFalse(app.on_air())

        # Plugged back in: the next press keys again, and a release releases.
        self.session.set_fault("")
        before = len(self.session.trace.states())
        app.click("btnPTT")
        harness.wait_until(lambda: self.session.trace.states()[before:] == KEYED_DTR_ONLY and
                           app.on_air(), "the keying after the adapter came back")
        app.click("btnPTT")
        harness.wait_until(lambda: self.session.trace.states()[before:] ==
                           KEYED_DTR_ONLY + RELEASED, "the release")
        harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.boxes(app), [])


class SwappedAdaptersTest(FaultTestCase):
    """Adapter A is chosen by its stable name as ttyBRV0. It is pulled out, adapter B is plugged
    in and given ttyBRV0, and A comes back as ttyBRV1, all while the program runs and without
    the port list dropping down."""

    def start_with_a(self):
        self.session = harness.Session(self.display, audio=True, adapter_name="A",
                                       adapters={"B": None})
        self.addCleanup(self.session.cleanup)
        self.a, self.b = self.session.adapters
        self.ini = os.path.join(self.session.config, "brelvia", "ptt.ini")
        os.makedirs(os.path.dirname(self.ini))
        with open(self.ini, "w") as f:
            f.write(f"[BRELVIA_SETUP]\nCommPort={self.a.stable_name}\n")
        app = harness.App(self.session, self.program)
        app.wait_window()
        return app

    def swap(self, app, a_back=True):
        self.session.unplug(app.proc, self.a)
        self.session.plug(app.proc, self.b, "ttyBRV0")
        if a_back:
            self.session.plug(app.proc, self.a, "ttyBRV1")

    def assert_press_keys_a(self, app):
        before = len(self.a.trace.states())
        app.click("btnPTT")
        harness.wait_until(lambda: len(self.a.trace.states()) > before or self.b.trace.states(),
                           "the press to open a port")
        self.assertEqual(self.b.trace.states(), [], "the press opened adapter B")
        harness.wait_until(lambda: self.a.trace.states()[before:] == KEYED_DTR_ONLY and
                           app.on_air(), "adapter A keyed, and the window showing it")
        app.click("btnPTT")
        harness.wait_until(lambda: self.a.trace.states()[before:] == KEYED_DTR_ONLY + RELEASED,
                           "the release of adapter A")
        harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")

    def close_keeping_a(self, app):
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.boxes(app), [])
        self.assertEqual(self.b.trace.states(), [])
        with open(self.ini) as f:
            self.assertIn(f"CommPort={self.a.stable_name}\n", f.read())

    def test_after_the_swap_a_press_keys_a_under_its_new_name(self):
        app = self.start_with_a()
        self.swap(app)
        self.assert_press_keys_a(app)
        self.close_keeping_a(app)

    def test_with_a_away_a_press_keys_nothing_and_says_the_port_is_not_there(self):
        app = self.start_with_a()
        self.swap(app, a_back=False)
        app.click("btnPTT")
        harness.wait_until(lambda: self.boxes(app) or self.b.trace.states(),
                           "a report, or a port opened")
        self.assertEqual(self.b.trace.states(), [], "the press opened adapter B")
        self.read_one_box(app, "Попытка открыть несуществующий COM-порт.")
        self.assertFalse(app.on_air())
        self.assertEqual((self.a.trace.states(), self.b.trace.states()), ([], []))
        # A back: the next press keys it.
        self.session.plug(app.proc, self.a, "ttyBRV1")
        self.assert_press_keys_a(app)
        self.close_keeping_a(app)

    def test_pulled_out_while_keyed_then_swapped_a_press_keys_a(self):
        app = self.start_with_a()
        self.key(app)
        self.session.unplug(app.proc, self.a)
        harness.wait_until(lambda: self.a.trace.states()[-1][0] == "CLOSE",
                           "the vanished port to be closed")
        self.read_one_box(app, "Ошибка функции GetCommModemStatus.")
        self.assertFalse(app.on_air())
        self.session.plug(app.proc, self.b, "ttyBRV0")
        self.session.plug(app.proc, self.a, "ttyBRV1")
        self.assert_press_keys_a(app)
        self.close_keeping_a(app)


class DisplayGoneTest(FaultTestCase):
    def test_x_server_ending_while_keyed_drops_the_lines_and_exits_0(self):
        app = self.start()
        self.key(app)
        harness.kill_group(self.display.xvfb, signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0, self.session.stderr_text())
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + RELEASED)
        self.assertEqual(self.session.trace.events()[-1]["hupcl"], 1)


if __name__ == "__main__":
    unittest.main()
