"""Faults an operator meets, end to end: an adapter without modem control, an adapter unplugged
while keyed and plugged back, and a display that goes away. Whatever happens the line ends
dropped, the window tells the truth, and the program can always be ended."""

import signal
import time
import unittest

import harness
from test_ptt import KEYED_DTR_ONLY, RELEASED, PttTestCase

CLOSED_WITH_DTR_UP = [("CLOSE", None, 0, 1)]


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
        # Every drop request failed on the vanished device; the descriptor was closed with
        # HUPCL set, so the driver drops what is left of the lines.
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + CLOSED_WITH_DTR_UP)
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
