"""The transmit time-out of the real program: with a time-out of one second from ptt.ini, a line
keyed by the button is released by itself, the window shows Released, and a message beside the
tray icon says why (seen as the desktop notification that the StatusNotifierItem host receives);
the tray's submenu shows the time-out in force. A new press keys again. A time-out chosen in the
submenu is kept in ptt.ini. With VOX, a tone that goes on after the time-out does not key the
line again; the next sound after a quiet moment does."""

import os
import unittest

import harness
import settings_helpers as sh
import test_ptt
import test_tray
import voice_helpers as vh

# Headed by the application title, as the error boxes are (the file name "brelvia").
MESSAGE = "brelvia: Transmit time-out: the line was keyed for 1 second and has been released."
TIMEOUT_ITEMS = "Off|1 minute|2 minutes|3 minutes|5 minutes|10 minutes|1 second*"


class TimeoutTestCase(test_tray.TrayTestCase):
    """The program with a StatusNotifierItem host that shows its menu and its messages."""
    TRAY_HOST = False
    last_item = None

    def start_with_timeout(self, settings="TransmitTimeout=1\n", notifications=True,
                           locale=harness.ENGLISH):
        """Starts the program with a StatusNotifierItem host; `settings` (None: no file) are
        added to a settings file of first-run values; `notifications` says whether a
        notification server is on the bus; `locale` is the program's."""
        if not self.session:
            sni = test_tray.StatusNotifierHost(notifications)
            self.addCleanup(sni.stop)
            self.sni = sni
            self.session = harness.Session(self.display, audio=True)
            self.session.extra_env.update(locale)
            self.session.extra_env["DBUS_SESSION_BUS_ADDRESS"] = self.sni.address
            if settings is not None:
                sh.write_file(sh.config_file(self.session),
                              sh.settings_text(sh.FIRST_RUN) + settings)
        app = harness.App(self.session, harness.program())
        app.wait_window()
        harness.wait_until(lambda: self.sni.ask("item") not in ("-", self.last_item),
                           "the item to register")
        self.last_item = self.sni.ask("item")
        return app

    def submenu(self):
        """The index of the submenu "Transmit time-out" in the tray menu, after "Hold to talk"
        and before the close item, which stays the last."""
        items = self.sni.ask("menu").split("|")
        self.assertEqual(items[0], "Hold to talk")
        self.assertEqual(items[-1], test_tray.MenuTest.CLOSE_CAPTION)
        self.assertIn("Transmit time-out", items)
        return items.index("Transmit time-out")

    def wait_released(self, app, keyings):
        states = self.session.trace.states
        expected = (test_ptt.KEYED_DTR_ONLY + test_ptt.RELEASED) * keyings
        harness.wait_until(lambda: states() == expected and not app.on_air(),
                           "the line and the window released by the time-out")


class TxTimeoutTest(TimeoutTestCase):
    def test_a_line_keyed_longer_than_the_timeout_is_released_with_a_message(self):
        app = self.start_with_timeout()
        self.assertEqual(self.sni.ask(f"submenu {self.submenu()}"), TIMEOUT_ITEMS)
        released_button = app.control_pixels("btnPTT")
        self.assertEqual(self.sni.ask("notes"), "")

        for keyings in (1, 2):
            with self.subTest(keying=keyings):
                app.click("btnPTT")
                self.wait_released(app, keyings)
                harness.wait_until(lambda: app.control_pixels("btnPTT") == released_button,
                                   "the button to show its released caption")
                self.wait_sni_colour("blue")
                harness.wait_until(lambda: self.sni.ask("notes") == "|".join([MESSAGE] * keyings),
                                   f"the tray message, not {self.sni.ask('notes')!r}")
                # Keyed for the time-out, not less.
                events = self.session.trace.events()
                opened = [e["ns"] for e in events if e["op"] == "OPEN"][-1]
                closed = [e["ns"] for e in events if e["op"] == "CLOSE"][-1]
                self.assertGreaterEqual(closed - opened, 1_000_000_000)
                print(f"keyed for {(closed - opened) / 1e6:.0f} ms with a 1 s time-out")
        self.assertIn("Transmit time-out", self.session.stderr_text())

        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(sh.stored(sh.config_file(self.session)).get("TransmitTimeout"), "1")

    def test_the_item_stays_the_on_air_indicator_while_the_message_is_up(self):
        # Qt's tray would set the item to NeedsAttention with an information picture for ten
        # seconds after each message; each check below comes well within those seconds of one.
        # Three seconds of time-out leave the second keying long enough to be seen.
        app = self.start_with_timeout("TransmitTimeout=3\n")
        message = MESSAGE.replace("1 second", "3 seconds")
        app.click("btnPTT")
        self.wait_released(app, 1)
        harness.wait_until(lambda: self.sni.ask("notes") == message, "the tray message")
        for keyed, colour in ((False, "blue"), (True, "red"), (False, "blue")):
            with self.subTest(keyed=keyed):
                if keyed:
                    app.click("btnPTT")
                    harness.wait_until(app.on_air, "the window on air")
                self.wait_sni_colour(colour)
                self.assertEqual(self.sni.ask("status"), "Active -")
                state = "on air" if keyed else "released"
                self.assertEqual(self.sni.ask("tooltip"), f"BRELVIA for PowerSDR ({state})")
        # The second keying was released by the time-out too, with its own message.
        self.wait_released(app, 2)
        harness.wait_until(lambda: self.sni.ask("notes") == "|".join([message] * 2),
                           "the second tray message")
        self.assertEqual(self.sni.ask("status"), "Active -")
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_without_a_notification_server_the_tray_item_carries_the_message(self):
        # Qt's own StatusNotifierItem message: the item asks for attention and its tooltip says
        # the message for a while.
        app = self.start_with_timeout(notifications=False)
        app.click("btnPTT")
        self.wait_released(app, 1)
        harness.wait_until(lambda: self.sni.ask("status") == "NeedsAttention dialog-information",
                           "the item to carry the message")
        self.assertEqual(self.sni.ask("tooltip"), "brelvia")
        self.assertEqual(self.sni.ask("notes"), "")
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_the_submenu_chooses_a_timeout_that_is_kept(self):
        app = self.start_with_timeout(settings=None)
        submenu = self.submenu()
        self.assertEqual(self.sni.ask(f"submenu {submenu}"),
                         "Off*|1 minute|2 minutes|3 minutes|5 minutes|10 minutes")
        self.assertEqual(self.sni.ask(f"click {submenu} 1"), "ok")
        harness.wait_until(lambda: self.sni.ask(f"submenu {submenu}") ==
                           "Off|1 minute*|2 minutes|3 minutes|5 minutes|10 minutes",
                           "the chosen item checked")
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(sh.stored(sh.config_file(self.session)).get("TransmitTimeout"), "60")

        app = self.start_with_timeout()
        self.assertEqual(self.sni.ask(f"submenu {self.submenu()}"),
                         "Off|1 minute*|2 minutes|3 minutes|5 minutes|10 minutes")
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_a_timeout_that_cannot_be_read_is_said_once_and_kept_as_written(self):
        for value in ("2.5", "1e1", "99999999999"):
            with self.subTest(value=value):
                self.session = None
                self.last_item = None
                settings = f"TransmitTimeout={value}\nGpioPin=9\n"
                app = self.start_with_timeout(settings)
                path = sh.config_file(self.session)
                said = (f"brelvia: Transmit time-out is off: \"TransmitTimeout={value}\" in "
                        f"{path} cannot be read as a number of seconds.")
                harness.wait_until(lambda: self.sni.ask("notes") == said,
                                   f"the tray message, not {self.sni.ask('notes')!r}")
                # Off, as the menu shows; said once.
                self.assertEqual(self.sni.ask(f"submenu {self.submenu()}"),
                                 "Off*|1 minute|2 minutes|3 minutes|5 minutes|10 minutes")
                self.assertEqual(self.session.stderr_text().count("Transmit time-out is off"), 1)
                app.close()
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(self.sni.ask("notes"), said)
                # Nobody chose another time-out: both values stay as the operator wrote them.
                stored = sh.stored(path)
                self.assertEqual((stored.get("TransmitTimeout"), stored.get("GpioPin")),
                                 (value, "9"))
                self.session.cleanup()

    def wait_sni_colour(self, colour):
        harness.wait_until(lambda: self.sni.ask("colour") == colour, f"a {colour} item")


class XfcePanelTest(test_tray.TrayTestCase):
    """Under xfce4-panel's own notification area, with xfce4-notifyd showing the messages: the
    panel's picture of the item is blue while released and red while keyed, also while the
    time-out's message is up."""
    TRAY_HOST = False
    WINDOW_MANAGER = False

    def test_the_panel_shows_the_on_air_indicator_while_a_message_is_up(self):
        panel = test_tray.XfcePanel(self.display)
        self.addCleanup(panel.stop)
        self.session = harness.Session(self.display, audio=True)
        self.session.extra_env.update(harness.ENGLISH)
        self.session.extra_env["DBUS_SESSION_BUS_ADDRESS"] = panel.address
        sh.write_file(sh.config_file(self.session),
                      sh.settings_text(sh.FIRST_RUN) + "TransmitTimeout=3\n")
        app = harness.App(self.session, harness.program())
        app.wait_window()
        harness.wait_until(lambda: panel.colour() == "blue", "a blue item in the panel")
        states = self.session.trace.states
        for keyings in (1, 2):
            with self.subTest(keying=keyings):
                app.click("btnPTT")
                harness.wait_until(lambda: panel.colour() == "red", "a red item in the panel")
                # The first keying's message may still be up: the picture is red all the same.
                expected = (test_ptt.KEYED_DTR_ONLY + test_ptt.RELEASED) * keyings
                harness.wait_until(lambda: states() == expected, "the time-out's release")
                harness.wait_until(panel.notifications, "the message's bubble")
                harness.wait_until(lambda: panel.colour() == "blue", "a blue item in the panel")
                self.assertTrue(panel.notifications(), "the bubble went before the picture")
        app.close()
        self.assertEqual(app.wait_exit(), 0)


class VoxTxTimeoutTest(unittest.TestCase):
    def test_a_sound_that_goes_on_does_not_key_again_after_the_timeout(self):
        program = harness.program()
        vh.check_tools()
        display = harness.Display(tray=True)
        self.addCleanup(display.stop)
        session = harness.Session(display, audio=True)
        session.extra_env.update(harness.ENGLISH)
        self.addCleanup(session.cleanup)
        sh.write_file(sh.config_file(session),
                      sh.settings_text(sh.FIRST_RUN) + "TransmitTimeout=1\n")
        sounds = os.path.join(session.dir, "sounds")
        os.makedirs(sounds)
        app = harness.App(session, program)
        app.wait_window()
        button = app.control_pixels("btnPTT")
        app.click("cbEnabledVOX")
        harness.wait_until(lambda: app.control_pixels("btnPTT") != button,
                           "the push-to-talk button to be disabled by VOX")

        # Six seconds of tone: keyed at its start, released by the time-out while it sounds on,
        # and not keyed again before it ends.
        playback = vh.Playback(session, vh.tone(sounds, 6))
        self.addCleanup(playback.stop)
        playback.wait()
        events = session.trace.events()
        keyings = vh.cycles(events)
        self.assertEqual(len(keyings), 1, session.trace.states())
        opened, closed = keyings[0]
        self.assertIsNotNone(closed)
        self.assertLess(closed["ns"], playback.last_loud_ns())
        self.assertIn("VOX keys again after a pause", session.stderr_text())

        # After the quiet end of that tone, the next one keys again.
        again = vh.Playback(session, vh.tone(sounds, 1, name="again.wav"))
        self.addCleanup(again.stop)
        harness.wait_until(lambda: len(vh.cycles(session.trace.events())) == 2,
                           "VOX to key again at the next sound")
        app.close()
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
