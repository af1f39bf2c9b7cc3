"""The hot key through the desktop's GlobalShortcuts portal, end to end: the real program on a
private session bus with the test's own portal stand-in (or Debian's xdg-desktop-portal in
front of the stand-in as its backend), in a session that says it is Wayland. The stand-in binds
what the program asks for and sends the presses and releases the test asks for; the fake
modem's trace shows what the hot key did. Also the choice of this source at start."""

import os
import shutil
import tempfile
import time
import unittest

import evdev_helpers as ev
import harness
import portal_helpers as ph
import x11_helpers as xh
from test_hotkey import OBSERVE_SECONDS, ROW_ESC, ROW_LEFT_MOUSE
from test_hotkey_evdev import EvdevTestCase
from test_wayland import Weston

WAYLAND = {"XDG_SESSION_TYPE": "wayland"}
CHOSEN = "hot key: desktop portal (GlobalShortcuts)"


class PortalTestCase(EvdevTestCase):
    def setUp(self):
        super().setUp()
        self.bus = ph.Bus()
        self.addCleanup(self.bus.stop)
        self.portal = None
        self.addCleanup(self.stop_portal)

    def start_portal(self):
        self.portal = ph.StandIn(self.bus)
        return self.portal

    def stop_portal(self):
        if self.portal:
            self.portal.stop()
        self.portal = None

    def start_with(self, hot_key_row=ROW_ESC, hold=False, env=WAYLAND, args=(), devices=()):
        """Starts the program on the private bus (with input devices plugged in when given)."""
        return super().start_with(devices=devices, hot_key_row=hot_key_row, hold=hold,
                                  env=dict(env, DBUS_SESSION_BUS_ADDRESS=self.bus.address),
                                  args=args)

    def assert_settled(self, toggles):
        self.assertEqual(self.history.settled(), toggles)


class PortalPressTest(PortalTestCase):
    def test_bound_shortcut_toggles_at_each_press_and_x11_keys_do_nothing(self):
        portal = self.start_portal()
        self.start_with()
        self.said(CHOSEN)
        shortcut = portal.wait_bound("Escape")
        self.assertEqual(shortcut[0], "push-to-talk")
        self.assertIn("ESC key", shortcut[1])
        self.said('bound "ESC key" to Escape')
        # The key itself reaches the program through no other source.
        xh.tap(self.display, "Escape")
        time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.history.toggles(), [])
        portal.ask("press")
        self.wait_line(["OPEN"])
        portal.ask("release")
        self.assert_settled(["OPEN"])
        portal.ask("press")
        portal.ask("release")
        self.wait_line(["OPEN", "CLOSE"])
        self.assert_settled(["OPEN", "CLOSE"])

    def test_hold_to_talk_keys_while_the_shortcut_is_held(self):
        portal = self.start_portal()
        self.start_with(hold=True)
        portal.wait_bound("Escape")
        portal.ask("press")
        self.wait_line(["OPEN"])
        time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.history.toggles(), ["OPEN"])
        portal.ask("release")
        self.wait_line(["OPEN", "CLOSE"])
        self.assert_released()

    def test_a_shortcut_the_desktop_changes_is_followed(self):
        portal = self.start_portal()
        self.start_with()
        portal.wait_bound("Escape")
        portal.ask("change CTRL+F9")
        self.said("the desktop changed the shortcut: CTRL+F9")
        portal.ask("press")
        self.wait_line(["OPEN"])
        self.assertEqual(portal.ask("binds"), "1")

    def test_a_row_changed_in_the_window_is_bound_again(self):
        portal = self.start_portal()
        self.start_with()
        portal.wait_bound("Escape")
        # The selector's next row is "SPACEBAR": chosen with the arrow key, its popup closed.
        self.app.click("cbHotKey")
        time.sleep(0.5)
        self.display.run("xdotool", "key", "Escape")
        self.display.key(self.app.wid, "Down")
        shortcut = portal.wait_bound("space")
        self.assertIn("SPACEBAR", shortcut[1])
        # The old session is closed: one is open, for the new row.
        harness.wait_until(lambda: portal.ask("sessions") == "1", "one open session")
        portal.ask("press")
        self.wait_line(["OPEN"])


class PortalGoneTest(PortalTestCase):
    def test_a_portal_gone_releases_hold_to_talk_and_a_new_one_is_bound(self):
        portal = self.start_portal()
        self.start_with(hold=True)
        portal.wait_bound("Escape")
        portal.ask("press")
        self.wait_line(["OPEN"])
        # The desktop's portal ends while the shortcut is held: the line is released, and no
        # press is made up while it is gone.
        self.stop_portal()
        self.wait_line(["OPEN", "CLOSE"])
        self.said("the desktop portal has gone")
        time.sleep(OBSERVE_SECONDS)
        self.assert_settled(["OPEN", "CLOSE"])
        # The desktop starts a new one: the program finds it and binds again.
        portal = self.start_portal()
        portal.wait_bound("Escape")
        self.said("the desktop portal is back")
        portal.ask("press")
        self.wait_line(["OPEN", "CLOSE", "OPEN"])
        portal.ask("release")
        self.wait_line(["OPEN", "CLOSE", "OPEN", "CLOSE"])


class PortalChoiceTest(PortalTestCase):
    def test_the_portal_is_chosen_only_in_a_wayland_session_where_it_is_offered(self):
        cases = [
            # (case, portal there, environment, arguments, what is said)
            ("not Wayland", True, {}, (), "hot key: input devices (1 keyboard"),
            ("Wayland without portal", False, WAYLAND, (), "hot key: input devices (1 keyboard"),
            ("Wayland by its display", True, {"WAYLAND_DISPLAY": "wayland-brelvia-test"}, (),
             CHOSEN),
            ("forced outside Wayland", True, {}, ("--hotkey-source=portal",),
             CHOSEN + " (chosen)"),
        ]
        for name, there, env, args, said in cases:
            with self.subTest(case=name):
                self.stop_portal()
                if there:
                    self.start_portal()
                self.start_with(env=env, args=args, devices=(ev.KEYBOARD,))
                self.said(said)
                bound = self.portal.bound() if self.portal else None
                self.assertEqual(bound is not None, said.startswith(CHOSEN))

    def test_forced_portal_that_comes_later_is_bound_when_it_comes(self):
        self.start_with(env={}, args=("--hotkey-source=portal",))
        self.said(CHOSEN + " (chosen), not there yet: waiting for it")
        portal = self.start_portal()
        portal.wait_bound("Escape")
        portal.ask("press")
        self.wait_line(["OPEN"])

    def test_a_mouse_button_row_is_read_from_the_input_devices_said_once(self):
        portal = self.start_portal()
        _, mouse = self.start_with(hot_key_row=ROW_LEFT_MOUSE, devices=(ev.KEYBOARD, ev.MOUSE))
        self.said(CHOSEN)
        self.said("mouse buttons are read from the input devices")
        mouse.key(ev.BTN_LEFT, True)
        mouse.key(ev.BTN_LEFT, False)
        self.wait_line(["OPEN"])
        self.assertIsNone(portal.bound())
        self.assertEqual(self.session.stderr_text().count("mouse buttons are read"), 1)


class RealFrontEndTest(PortalTestCase):
    """Debian's xdg-desktop-portal as the front end the program speaks to, with the stand-in as
    its GlobalShortcuts backend: the requests, sessions and signals are the real ones."""

    def start_portal(self):
        self.portal = ph.StandIn(self.bus, backend=True)
        self.folder = tempfile.mkdtemp(prefix="brelvia-portal-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.front = ph.FrontEnd(self.bus, self.folder)
        self.addCleanup(lambda: self.front.stop())
        return self.portal

    def test_bind_hold_and_a_restarted_front_end_through_xdg_desktop_portal(self):
        portal = self.start_portal()
        self.start_with(hold=True)
        self.said(CHOSEN)
        portal.wait_bound("Escape")
        portal.ask("press")
        self.wait_line(["OPEN"])
        portal.ask("release")
        self.wait_line(["OPEN", "CLOSE"])
        # The front end ends while the shortcut is held, and a new one starts.
        portal.ask("press")
        self.wait_line(["OPEN", "CLOSE", "OPEN"])
        self.front.stop()
        self.wait_line(["OPEN", "CLOSE", "OPEN", "CLOSE"])
        self.front = ph.FrontEnd(self.bus, self.folder)
        harness.wait_until(lambda: portal.ask("binds") == "2", "the shortcut bound again")
        portal.ask("press")
        self.wait_line(["OPEN", "CLOSE", "OPEN", "CLOSE", "OPEN"])


class NativeWaylandTest(PortalTestCase):
    """The program on Qt's Wayland platform under weston, with no input device at all: the hot
    key works through the portal alone, and nothing says it works only inside the window."""

    def test_hot_key_without_input_devices_through_the_portal(self):
        portal = self.start_portal()
        self.session = harness.Session(self.display, audio=True, input_devices=True)
        self.session.extra_env.update(harness.ENGLISH)
        weston = Weston(self.session.runtime)
        self.addCleanup(weston.stop)
        self.session.extra_env.update(QT_QPA_PLATFORM="wayland", DISPLAY="",
                                      WAYLAND_DISPLAY=weston.socket,
                                      DBUS_SESSION_BUS_ADDRESS=self.bus.address)
        folder = os.path.join(self.session.config, "brelvia")
        os.makedirs(folder)
        with open(os.path.join(folder, "ptt.ini"), "w") as f:
            f.write(f"[BRELVIA_SETUP]\nCommPort=ttyBRV0\nHotKey={ROW_ESC}\n")
        self.history = xh.LineHistory(self.session.trace)
        harness.App(self.session, harness.program())
        self.said(CHOSEN)
        portal.wait_bound("Escape")
        portal.ask("press")
        self.wait_line(["OPEN"])
        portal.ask("release")
        portal.ask("press")
        self.wait_line(["OPEN", "CLOSE"])
        self.assertNotIn("works only inside this window", self.session.stderr_text())


if __name__ == "__main__":
    unittest.main()
