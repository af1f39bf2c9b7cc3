"""A radio behind the real rigctld whose link fails while it is keyed, end to end. The program
talks to rigctld through a proxy of the test's own (rigctld_proxy.py) that drops the connection
a while after each "T 1", or drops it and refuses new ones for a while; or rigctld itself is
killed and started again on its port. rigctld keeps the rig transmitting when its client goes
(a new client still reads "t" = 1), so a link lost while keyed leaves a rig that may transmit:
the program releases it as soon as rigctld answers, shows it keyed until then, says so once,
and keys again only at a new press."""

import time

import harness
import x11_helpers as xh
from rigctld_helpers import Rigctld
from rigctld_proxy import RecordingProxy
from test_faults import watch
from test_guard import RELEASE_WAIT, GuardTestCase

# How long after each "T 1" the proxy drops the connection.
DROP_DELAY = 0.5
# How long a press is watched for keyings nobody asked for.
WATCH = 10.0
# How long rigctld stays out of reach.
OUTAGE = 2.5
# Where a report box is moved while it stays open, clear of the window and the tray.
BOX_PLACE = ("450", "250")


class LinkTestCase(GuardTestCase):
    def start_rig(self, port):
        self.address = f"127.0.0.1:{port}"
        return self.start_with(CommPort=f"rigctld:{self.address}")

    def rigctld(self, port=None):
        rig = Rigctld(port)
        self.addCleanup(rig.stop)
        return rig

    def boxes(self, app):
        return self.display.search(harness.BOX_TITLE, pid=app.proc.pid)

    def answer_boxes(self, app, seconds):
        """For `seconds`, reads and answers each report box the program opens, as an operator
        would; returns their texts."""
        texts = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            for box in self.boxes(app):
                texts.append(harness.box_text(app, box, "rigctld"))
                app.dismiss(box)
            time.sleep(0.1)
        return texts

    def report_box(self, app):
        """The report box once it shows, left open and moved clear of the window."""
        box = app.message_box()
        self.display.run("xdotool", "windowmove", str(box), *BOX_PLACE)
        return box


class LinkLostWhileKeyedTest(LinkTestCase):
    # The drop is noticed while keyed and the release goes over a new connection, which the
    # proxy takes: the press asked for one keying, and gets no other.
    def test_a_lost_link_is_released_with_one_report_and_keys_again_only_at_a_press(self):
        for name, drops in (("dropped once", 1), ("dropped after each T 1", None)):
            with self.subTest(link=name):
                rig, proxy = self.rig_behind_proxy()
                proxy.drop_after_key(DROP_DELAY, drops)
                app = self.start_rig(proxy.port)
                app.click("btnPTT")
                texts = self.answer_boxes(app, WATCH)
                keyings = proxy.all_lines().count("T 1")
                self.assertEqual(keyings, 1, f"one press sent {keyings} T 1 in {WATCH:.0f} s "
                                 f"({proxy.drops} connections dropped)")
                self.assertEqual(rig.ptt(), "0", "the rig is left transmitting")
                self.assertFalse(app.on_air(), "the window shows the rig keyed")
                self.assertEqual(len(texts), 1, texts)
                self.assertIn(f"Связь с rigctld потеряна: {self.address}.", texts[0])
                app.close()
                self.assertEqual(app.wait_exit(), 0)


class OutOfReachWhileKeyedTest(LinkTestCase):
    def keyed_out_of_reach(self, variant):
        """A rig keyed by a press, then out of reach in the way `variant` says; returns the
        program, its tray icon, and a function that brings rigctld back and returns the rig
        and the proxy (None without one)."""
        rig = self.rigctld()
        proxy = None
        if variant == "the proxy refuses":
            proxy = RecordingProxy(rig.port)
            self.addCleanup(proxy.stop)
        app = self.start_rig(proxy.port if proxy else rig.port)
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.ptt() == "1", "the rig to transmit")
        icon = harness.wait_until(lambda: xh.tray_icon(self.display, app.proc.pid),
                                  "the tray icon")
        if proxy:
            proxy.cut()
        else:
            rig.stop()

        def back():
            if proxy:
                proxy.resume()
                return rig, proxy
            return self.rigctld(rig.port), None
        return app, icon, back

    # The report stays open while rigctld comes back: it keeps nothing from being retried.
    def test_shown_keyed_while_out_of_reach_and_released_once_back_without_a_press(self):
        for variant in ("the proxy refuses", "rigctld restarted"):
            with self.subTest(variant=variant):
                app, icon, back = self.keyed_out_of_reach(variant)
                lost_at = time.monotonic()
                box = self.report_box(app)
                # Out of reach, the rig may transmit: the window and the tray say so all along.
                while time.monotonic() < lost_at + OUTAGE:
                    self.assertTrue(app.on_air(),
                                    "the window shows Released while the rig may transmit")
                    self.assertEqual(xh.icon_colour(self.display, icon), "red")
                self.assertEqual(self.boxes(app), [box])
                rig, proxy = back()
                # Back, the rig is released without a press. rigctld started again has
                # forgotten the keying: the rig reads 0 from the start, and must never be
                # keyed again.
                states = []

                def released():
                    states.append(rig.ptt())
                    return states[-1] == "0" and not app.on_air()
                harness.wait_until(released, "the release once rigctld answers again")
                if not proxy:
                    self.assertEqual(set(states), {"0"}, "the rig was keyed again")
                watch(1.0)
                self.assertFalse(app.on_air())
                self.assertEqual(rig.ptt(), "0")
                self.assertEqual(xh.icon_colour(self.display, icon), "blue")
                if proxy:
                    self.assertEqual(proxy.all_lines().count("T 1"), 1)
                # The one report, still open.
                self.assertEqual(self.boxes(app), [box])
                self.assertIn("rigctld", harness.box_text(app, box, self.address))
                app.dismiss(box)
                app.close()
                self.assertEqual(app.wait_exit(), 0)

    def test_out_of_reach_the_first_close_is_abandoned_the_second_ends_and_the_guard_releases(
            self):
        app, _, back = self.keyed_out_of_reach("the proxy refuses")
        harness.read_box(app, self.address)  # the loss
        app.close()
        harness.wait_until(lambda: app.proc.poll() is not None or self.boxes(app),
                           "the close to end the program or be reported")
        self.assertIsNone(app.proc.poll(), "the first close ended the program")
        self.assertIn("rigctld", harness.read_box(app, self.address))
        self.assertTrue(app.on_air(), "the abandoned close shows the rig released")
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(len(self.session.guards()), 1, "no guard goes on trying")
        rig, _ = back()
        self.assertEqual(rig.ptt(), "1")
        harness.wait_until(lambda: rig.ptt() == "0", "the guard to release the rig",
                           timeout=RELEASE_WAIT)
        self.assert_guard_ends()


if __name__ == "__main__":
    import unittest
    unittest.main()
