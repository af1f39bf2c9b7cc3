"""The hot key through the desktop's GlobalShortcuts portal, end to end: the real program on a
private session bus with the test's own portal stand-in (or Debian's xdg-desktop-portal in
front of the stand-in as its backend), in a session that says it is Wayland. The stand-in binds
what the program asks for and sends the presses and releases the test asks for; the fake
modem's trace shows what the hot key did. Also the choice of this source at start, and Plasma
5.27's own portal stack (its backend and kglobalaccel5) bound to keys pressed on the X server."""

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
ROW_F9 = 56
FORCED = ("--hotkey-source=portal",)
QT_KEY_F9 = 0x01000038
HELD_UNKNOWN = "cannot tell a held key"
# The tray messages (also on stderr), in English as these tests run
RELEASE_FROM_X11_NOTE = "its release is read from the X server"
HOLD_TOGGLES_NOTE = "with Hold to talk each press toggles the transmitter"
NO_KEY_NOTE = "The desktop has bound no key to the hot key"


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

    def hold_twice(self, key, pressed=lambda: None):
        """Holds `key` down on the X server twice (`pressed` then tells the desktop's side):
        hold to talk keys the line while it is down, also after a while, and releases it when
        it comes up."""
        toggles = []
        for _ in range(2):
            xh.key_down(self.display, key)
            pressed()
            toggles.append("OPEN")
            self.wait_line(toggles)
            time.sleep(OBSERVE_SECONDS)
            self.assertEqual(self.history.toggles(), toggles)
            xh.key_up(self.display, key)
            toggles.append("CLOSE")
            self.wait_line(toggles)

    def assert_toggles_where_held_is_unknown(self, portal, key_down=lambda: None):
        """The desktop reports each release at its press and nothing else tells the release:
        said once, and each press toggles with hold to talk (the key held meanwhile, where
        `key_down` holds it, does not matter)."""
        key_down()
        portal.ask("press-at-once")
        self.wait_line(["OPEN"])
        time.sleep(OBSERVE_SECONDS)
        self.assert_settled(["OPEN"])
        portal.ask("press-at-once")
        self.wait_line(["OPEN", "CLOSE"])
        self.said(HOLD_TOGGLES_NOTE)
        text = self.session.stderr_text()
        self.assertEqual(text.count(HELD_UNKNOWN), 1, text)
        self.assertEqual(text.count(HOLD_TOGGLES_NOTE), 1, text)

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

    def test_hold_to_talk_where_the_desktop_releases_at_the_press_goes_by_the_x_server(self):
        # kglobalaccel on X11 sends Deactivated at its Activated's timestamp, the key held or
        # not: the program finds that out once, says it, and reads the release from the X
        # server (where the key is held here) in an X11 session.
        portal = self.start_portal()
        self.start_with(hold=True, env={}, args=FORCED)
        portal.wait_bound("Escape")
        self.hold_twice("Escape", lambda: portal.ask("press-at-once"))
        self.said(HELD_UNKNOWN + ": the release is read from the X server")
        text = self.session.stderr_text()
        self.assertEqual(text.count(HELD_UNKNOWN), 1)
        self.assertEqual(text.count(RELEASE_FROM_X11_NOTE), 1, text)

    def test_hold_to_talk_in_a_wayland_session_toggles_where_the_desktop_releases_at_the_press(
            self):
        # The X server of a Wayland session sees only the keys typed into X11 windows: it
        # cannot tell the release either.
        portal = self.start_portal()
        self.start_with(hold=True)
        portal.wait_bound("Escape")
        self.assert_toggles_where_held_is_unknown(
            portal, lambda: xh.key_down(self.display, "Escape"))
        xh.key_up(self.display, "Escape")

    def test_a_shortcut_bound_to_no_key_is_said_in_the_tray_and_again_when_it_comes_back(self):
        portal = self.start_portal()
        portal.ask("no-keys")
        self.start_with()
        portal.wait_bound("")
        self.said('bound "ESC key" to no key yet')
        self.said(NO_KEY_NOTE)
        # The operator gives it a key in the desktop's settings, and later takes it away.
        portal.ask("change F9")
        portal.ask("press")
        self.wait_line(["OPEN"])
        portal.ask("change ")
        self.said("the desktop changed the shortcut: no key")
        harness.wait_until(lambda: self.session.stderr_text().count(NO_KEY_NOTE) == 2,
                           "the tray message said again")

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
            ("not Wayland", True, {}, (), "hot key: input devices (keyboards: 1"),
            ("Wayland without portal", False, WAYLAND, (), "hot key: input devices (keyboards: 1"),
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


class KdePortalTest(PortalTestCase):
    """Plasma 5.27's portal stack as Debian 12 ships it (xdg-desktop-portal, its KDE backend,
    kglobalaccel5), on the test's bus and X display: the backend binds only what CreateSession
    names, kglobalaccel grabs the bound key on the X server, and it reports the release of a
    key at the very moment of its press."""

    def start_kde(self):
        folder = tempfile.mkdtemp(prefix="brelvia-kde-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.kde = ph.KdeStack(self.bus, self.display, folder)
        self.addCleanup(self.kde.stop)

    def test_the_key_is_bound_and_a_press_on_the_x_server_toggles(self):
        self.start_kde()
        self.start_with(hot_key_row=ROW_F9, env={}, args=FORCED)
        self.said('bound "F9 key" to F9')
        # What the portal answered is what the desktop grabbed.
        self.assertEqual(self.kde.keys_of("push-to-talk"), [QT_KEY_F9])
        xh.tap(self.display, "F9")
        self.wait_line(["OPEN"])
        xh.tap(self.display, "F9")
        self.wait_line(["OPEN", "CLOSE"])
        self.assert_settled(["OPEN", "CLOSE"])

    def test_a_row_chosen_for_a_later_run_is_bound_to_its_own_key(self):
        # The desktop keeps each shortcut's key for the next run (the operator may have
        # changed it): another row must not get the key the earlier row had.
        self.start_kde()
        self.start_with(hot_key_row=ROW_ESC, env={}, args=FORCED)
        self.said('bound "ESC key" to Esc')
        self.start_with(hot_key_row=ROW_F9, env={}, args=FORCED)
        self.said('bound "F9 key" to F9')
        xh.tap(self.display, "F9")
        self.wait_line(["OPEN"])

    def test_a_row_changed_in_the_window_and_back_is_bound_each_time(self):
        self.start_kde()
        self.start_with(hot_key_row=ROW_F9, env={}, args=FORCED)
        self.said('bound "F9 key" to F9')
        for key, said in (("Down", 'bound "F10 key" to F10'), ("Up", 'bound "F9 key" to F9')):
            before = self.session.stderr_text().count(said)
            # The selector's next (or previous) row, chosen with an arrow key, its popup closed.
            self.app.click("cbHotKey")
            time.sleep(0.5)
            self.display.run("xdotool", "key", "Escape")
            self.display.key(self.app.wid, key)
            harness.wait_until(lambda: self.session.stderr_text().count(said) > before,
                               f"stderr to say {said!r} again")
        self.holder.focus()
        xh.tap(self.display, "F10")
        xh.tap(self.display, "F9")
        self.wait_line(["OPEN"])

    def test_hold_to_talk_keys_while_the_key_is_down_on_the_x_server(self):
        self.start_kde()
        self.start_with(hot_key_row=ROW_F9, hold=True, env={}, args=FORCED)
        self.said('bound "F9 key" to F9')
        # Held twice: a desktop that cannot tell a held key is found out at the first hold
        # (and said once), the second goes by what was found. The X server's auto-repeat
        # sends Activated again while the key is held.
        self.hold_twice("F9")
        self.assertLessEqual(self.session.stderr_text().count(HELD_UNKNOWN), 1)


class NativeWaylandTest(PortalTestCase):
    """The program on Qt's Wayland platform under weston, with no input device at all: the hot
    key works through the portal alone, and nothing says it works only inside the window."""

    def start_on_weston(self, hold=False):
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
            if hold:
                f.write("HoldToTalk=1\n")
        self.history = xh.LineHistory(self.session.trace)
        harness.App(self.session, harness.program())
        self.said(CHOSEN)
        portal.wait_bound("Escape")
        return portal

    def test_hot_key_without_input_devices_through_the_portal(self):
        portal = self.start_on_weston()
        portal.ask("press")
        self.wait_line(["OPEN"])
        portal.ask("release")
        portal.ask("press")
        self.wait_line(["OPEN", "CLOSE"])
        self.assertNotIn("works only inside this window", self.session.stderr_text())


    def test_hold_to_talk_toggles_where_nothing_tells_the_release(self):
        # The desktop reports each release at its press, and no X server tells it instead:
        # said once, and each press toggles.
        self.assert_toggles_where_held_is_unknown(self.start_on_weston(hold=True))


if __name__ == "__main__":
    unittest.main()
