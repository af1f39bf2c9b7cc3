"""Remembered settings, end to end: the real program reads "ptt.ini" at start, shows what it read,
and writes it back at the window's close, and only there."""

import os
import unittest

import harness
import settings_helpers as sh
import x11_helpers as xh
from settings_helpers import FIRST_RUN, KEYS

# The fake port as the second of two listed ports: only its node exists in the namespace, so
# keying any other listed port fails to open.
TWO_PORTS = dict(ttys="ttyBRV0 ttyBRV1", node="ttyBRV1")

# Control centres, relative to the window; the VOX group's children sit inside GroupBox1.
GROUP_LEFT, GROUP_TOP = harness.LAYOUT["GroupBox1"][:2]
SENSITIVITY_UP = (GROUP_LEFT + 235 + 54 - 6, GROUP_TOP + 16 + 5)


class SettingsTestCase(unittest.TestCase):
    def setUp(self):
        self.program = harness.program()
        self.display = harness.Display(tray=True)
        self.addCleanup(self.display.stop)

    def new_session(self, **session_args):
        session = harness.Session(self.display, audio=True, **session_args)
        self.addCleanup(session.cleanup)
        return session

    def start(self, session, show=True, **app_args):
        app = sh.SettingsApp(session, self.program, **app_args)
        if show:
            app.wait_window()
        return app

    def close(self, app):
        self.assertEqual(app.close_and_wait(), 0)

    def assert_keys(self, path, expected):
        """The settings section holds exactly the nine keys, in the order they are written."""
        self.assertEqual(sh.section_entries(path), [(k, expected[k]) for k in KEYS])

    def key_and_wait(self, app, session):
        """Presses Push to talk and waits for the whole keying: the open and three line steps."""
        before = len(session.trace.states())
        app.click("btnPTT")
        harness.wait_until(lambda: len(session.trace.states()) >= before + 4 and app.on_air(),
                           "the line to be keyed")

    def assert_box_says(self, app, text):
        self.assertIn(text, harness.read_box(app, text))


class FirstRunTest(SettingsTestCase):
    def test_no_file_then_close_writes_the_nine_first_run_values(self):
        session = self.new_session()
        app = self.start(session)
        self.assertEqual(app.origin(), (5, 5))
        path = sh.config_file(session)
        self.assertFalse(os.path.exists(path), "nothing is written at start")
        self.close(app)
        self.assert_keys(path, FIRST_RUN)
        self.assertEqual(os.listdir(os.path.dirname(path)), ["ptt.ini"])

    def test_portable_file_beside_the_program_is_used_and_kept_there(self):
        session = self.new_session()
        beside = sh.beside_file(session, self.program)
        values = dict(FIRST_RUN, Position_X="40", Position_Y="60", HotKey="20")
        sh.write_file(beside, sh.settings_text(values))
        app = self.start(session)
        self.assertEqual(app.origin(), (40, 60))
        self.close(app)
        self.assert_keys(beside, values)
        self.assertFalse(os.path.exists(sh.config_file(session)))


class ChangedSettingsTest(SettingsTestCase):
    def change_everything(self, app):
        # The button has the focus; two steps back is the hot key selector: one row down.
        self.display.focus(app.wid)
        app.key_press("shift+Tab", "shift+Tab", "Down")
        app.click("cbRTS")
        app.click("cbDTR")
        app.click("cbMinimizeOnStart")
        # The port selector's list: the row below the selected one.
        before = app.popups()
        app.click("cbCommPort_List")
        popup = app.wait_popup(before)
        self.display.run("xdotool", "key", "Down", "Return")
        harness.wait_until(lambda: popup not in app.popups(), "the list to close")
        # The sensitivity arrows work only while VOX is on.
        app.click("cbEnabledVOX")
        for _ in range(3):
            self.display.click(app.wid, *SENSITIVITY_UP)

    def test_changes_are_written_at_close_and_come_back_at_the_next_start(self):
        session = self.new_session(**TWO_PORTS)
        path = sh.config_file(session)
        app = self.start(session)
        self.change_everything(app)
        self.close(app)
        changed = dict(FIRST_RUN, CommPort="ttyBRV1", RTS="1", DTR="0", HotKey="14",
                       MinimizeOnStart="1", VOX_Sensitivity="28")
        self.assert_keys(path, changed)

        # Started minimized with a tray host there: into the tray, no window shown; a double
        # click on the icon brings the window back.
        app = self.start(session, show=False)
        icon = harness.wait_until(lambda: xh.tray_icon(self.display, app.proc.pid),
                                  "the icon in the tray host")
        self.assertFalse(app.visible())
        self.display.run("xdotool", "mousemove", "--window", str(icon), "11", "11",
                         "click", "--repeat", "2", "--delay", "80", "1")
        app.wait_window()
        # VOX starts off, so the button works; it keys the second port, RTS only.
        self.key_and_wait(app, session)
        self.assertEqual(session.trace.last_state(), (1, 0))
        self.assertTrue(sh.no_box(app))
        app.click("btnPTT")
        harness.wait_until(lambda: session.trace.states()[-1][0] == "CLOSE", "the release")
        self.close(app)
        self.assert_keys(path, changed)


class MinimizedStartWithoutTrayTest(SettingsTestCase):
    def setUp(self):
        self.program = harness.program()
        self.display = harness.Display(tray=False)
        self.addCleanup(self.display.stop)

    def test_without_a_tray_the_window_starts_iconic(self):
        session = self.new_session()
        sh.write_file(sh.config_file(session),
                      sh.settings_text(dict(FIRST_RUN, MinimizeOnStart="1")))
        # The window asks for the iconic state (no window manager here to take it away from
        # the screen), so it keeps its taskbar entry.
        app = self.start(session)
        props = self.display.run("xprop", "-id", str(app.wid), "WM_HINTS",
                                 "_NET_WM_STATE").decode()
        self.assertIn("Iconic", props)
        self.assertIn("_NET_WM_STATE_HIDDEN", props)
        self.close(app)


class StoredPortTest(SettingsTestCase):
    def test_unlisted_or_hostile_port_selects_nothing_and_a_press_keys_nothing(self):
        cases = {
            "not listed": "ttyUSB7",
            "case differs": "TTYBRV9",
            "relative path": "../../../dev/ttyUSB0",
            "absolute path": "/dev/ttyUSB0",
            "device path of a listed port": "/dev/ttyBRV9",
            "rigctld target that cannot be used": "rigctld:shack:99999",
            "gpio target not present": "gpio:hidraw7",
        }
        for name, stored in cases.items():
            with self.subTest(case=name):
                session = self.new_session(ttys="ttyBRV0 ttyBRV9")
                path = sh.config_file(session)
                values = dict(FIRST_RUN, CommPort="ttyBRV9", RTS="1")
                sh.write_file(path, sh.settings_text(dict(values, CommPort=stored)))
                app = self.start(session)
                # Push to talk opens no port, the fake one least of all, and says why.
                app.click("btnPTT")
                self.assert_box_says(app, "Порт не выбран.")
                self.assertFalse(app.on_air())
                self.assertEqual(session.trace.states(), [])
                # The stored port stays in the file: the operator did not choose another.
                self.close(app)
                self.assert_keys(path, dict(values, CommPort=stored))

    def test_a_file_that_stores_no_port_selects_the_first_and_a_press_keys_it(self):
        cases = {
            "empty file": "",
            "no settings section": "[Other]\nCommPort=ttyBRV1\n",
            "CommPort=": "[BRELVIA_SETUP]\nCommPort=\nRTS=0\n",
        }
        for name, text in cases.items():
            with self.subTest(case=name):
                session = self.new_session(ttys="ttyBRV0 ttyBRV1", node="ttyBRV0")
                path = sh.config_file(session)
                sh.write_file(path, text)
                app = self.start(session)
                self.key_and_wait(app, session)
                self.assertTrue(sh.no_box(app))
                app.click("btnPTT")
                harness.wait_until(lambda: session.trace.states()[-1][0] == "CLOSE",
                                   "the release")
                self.close(app)
                self.assertEqual(sh.stored(path)["CommPort"], "ttyBRV0")

    def test_listed_port_matching_exactly_is_selected(self):
        session = self.new_session(**TWO_PORTS)
        path = sh.config_file(session)
        values = dict(FIRST_RUN, CommPort="ttyBRV1")
        sh.write_file(path, sh.settings_text(values))
        app = self.start(session)
        self.key_and_wait(app, session)
        self.close(app)
        self.assert_keys(path, values)


class FileContentsTest(SettingsTestCase):
    FOREIGN = ("; kept by hand\n"
               "[Other]\n"
               "CommPort=ttyXYZ\n"
               "\n"
               "[brelvia_setup]\n"
               "# a comment inside the section\n"
               "Extra=keep me\n"
               "commport=ttyUSB7\n"
               "RTS=yes\n"
               "HotKey=$E\n"
               "VOX_Sensitivity=99\n"
               "VOX_Delay_Level=1234\n"
               "Position_X=40\n"
               "Position_Y=60\n"
               "\n"
               "[Tail]\n"
               "x=1\n")

    def test_foreign_lines_survive_a_close(self):
        session = self.new_session()
        path = sh.config_file(session)
        sh.write_file(path, self.FOREIGN)
        app = self.start(session)
        self.assertEqual(app.origin(), (40, 60))
        self.close(app)
        text = sh.read_bytes(path).decode()
        for line in ("; kept by hand", "[Other]\nCommPort=ttyXYZ\n", "[brelvia_setup]",
                     "# a comment inside the section", "Extra=keep me", "[Tail]\nx=1\n"):
            self.assertIn(line, text)
        self.assertEqual(sh.stored(path), {
            "Extra": "keep me", "commport": "ttyUSB7", "RTS": "0", "HotKey": "14",
            "VOX_Sensitivity": "80", "VOX_Delay_Level": "1234", "Position_X": "40",
            "Position_Y": "60", "DTR": "1", "MinimizeOnStart": "0"})

    def test_crlf_file_reads_the_same_and_keeps_its_line_endings(self):
        values = dict(FIRST_RUN, CommPort="ttyBRV1", RTS="1", DTR="0", HotKey="20",
                      VOX_Sensitivity="33", VOX_Delay_Level="250", Position_X="40",
                      Position_Y="60")
        for newline in ("\n", "\r\n"):
            with self.subTest(newline=repr(newline)):
                session = self.new_session(**TWO_PORTS)
                path = sh.config_file(session)
                sh.write_file(path, sh.settings_text(values), newline)
                before = sh.read_bytes(path)
                app = self.start(session)
                self.assertEqual(app.origin(), (40, 60))
                # The stored port, read without its line ending, is the one keyed: RTS only.
                self.key_and_wait(app, session)
                self.assertEqual(session.trace.last_state(), (1, 0))
                self.close(app)
                self.assertEqual(sh.read_bytes(path), before)


class UnwritableFileTest(SettingsTestCase):
    def test_read_only_folder_reports_once_and_the_second_close_ends_without_saving(self):
        session = self.new_session()
        path = sh.config_file(session)
        sh.write_file(path, sh.settings_text(FIRST_RUN))
        before = sh.read_bytes(path)
        app = self.start(session, read_only=os.path.dirname(path))
        self.key_and_wait(app, session)

        app.close()
        self.assert_box_says(app, f"Unable to write to {path}.")
        self.assertIsNone(app.proc.poll())
        self.assertTrue(app.visible())
        # The port was closed: the lines dropped, the device closed, and the window says so.
        ops = [op for op, *_ in session.trace.states()]
        self.assertEqual(ops.count("CLOSE"), 1)
        self.assertEqual(ops[-1], "CLOSE")
        self.assertEqual(session.trace.last_state(), (0, 0))
        harness.wait_until(lambda: not app.on_air(), "the indicator to show Released")

        # The second close in a row ends the program, without a word and without saving.
        self.close(app)
        self.assertTrue(sh.no_box(app))
        self.assertEqual(sh.read_bytes(path), before)
        self.assertEqual(ops, [op for op, *_ in session.trace.states()])


class NoLoadNoSaveTest(SettingsTestCase):
    def test_failed_port_listing_leaves_the_file_untouched(self):
        session = self.new_session(sysfs="missing")
        path = sh.config_file(session)
        # Hand-made: odd spacing, a comment and a foreign section, none of it the writer's form.
        sh.write_file(path, "# mine\n[BRELVIA_SETUP]\nRTS = 1\nHotKey=0x0D\n\n[x]\ny=2\n",
                      "\r\n")
        before = sh.read_bytes(path)
        app = self.start(session, show=False)
        self.assert_box_says(app, "Ошибка обращения к системному реестру.")
        app.wait_window()
        app.click("cbRTS")
        self.close(app)
        self.assertEqual(sh.read_bytes(path), before)
        self.assertEqual(os.listdir(os.path.dirname(path)), ["ptt.ini"])


class SessionEndTest(SettingsTestCase):
    def test_sigterm_saves_nothing(self):
        for existing in (True, False):
            with self.subTest(existing_file=existing):
                session = self.new_session()
                path = sh.config_file(session)
                if existing:
                    sh.write_file(path, sh.settings_text(FIRST_RUN))
                app = self.start(session)
                app.click("cbRTS")
                app.click("cbMinimizeOnStart")
                # The change has reached the program: it keys with RTS raised.
                self.key_and_wait(app, session)
                self.assertEqual(session.trace.last_state(), (1, 1))
                self.assertEqual(app.terminate(), 0)
                if existing:
                    self.assert_keys(path, FIRST_RUN)
                else:
                    self.assertFalse(os.path.exists(path))


if __name__ == "__main__":
    unittest.main()
