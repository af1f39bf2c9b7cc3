"""Settings that survive real life, end to end: a save killed at any moment, a file an editor
wrote with a byte-order mark, files from elsewhere (lines ended by CR alone, UTF-16 without a
mark) and one that cannot be read, a settings name that leads to a device, a window stored off
every screen, an adapter that is unplugged or renumbered between two runs."""

import os
import signal
import stat
import time
import unittest

import harness
import settings_helpers as sh
from settings_helpers import FIRST_RUN
from test_settings import SettingsTestCase

# The fake adapter's stable name, as udev would name an FTDI cable.
RADIO_LINK = "usb-BRELVIA_Fake_Radio_0001-if00-port0"
RADIO = "/dev/serial/by-id/" + RADIO_LINK
SCREEN = (1024, 768)  # the Xvfb screen of harness.Display

# Run inside the namespace: adds the crash library to the preloaded ones, after them or in
# front of them (to see the requests a fake answers itself), then becomes the program (same
# pid).
_CRASH_SCRIPT = 'LD_PRELOAD="$LD_PRELOAD:$1" BRELVIA_CRASH_AT="$2" exec "$3"'
_CRASH_FIRST_SCRIPT = 'LD_PRELOAD="$1:$LD_PRELOAD" BRELVIA_CRASH_AT="$2" exec "$3"'


class CrashingApp(sh.SettingsApp):
    """The program with a crash injected at one step (crashpoint.c)."""

    def __init__(self, session, program, step, first=False):
        self.session = session
        self.display = session.display
        self.wid = None
        self.proc = session.start("/bin/sh", "-c", _CRASH_FIRST_SCRIPT if first else _CRASH_SCRIPT,
                                  "sh", harness.env_path("BRELVIA_E2E_CRASHPOINT"), step,
                                  session.copy_program(program))


class KilledSaveTest(SettingsTestCase):
    # A change that reaches keys near both ends of the file: torn saves would show.
    OLD = dict(FIRST_RUN, RTS="0", DTR="1", Position_X="40", Position_Y="60")
    NEW = dict(OLD, RTS="1", DTR="0", Position_X="200", Position_Y="150")

    def start_and_change(self, app):
        app.wait_window()
        app.click("cbRTS")
        app.click("cbDTR")
        self.display.run("xdotool", "windowmove", "--sync", str(app.wid), "200", "150")

    def assert_whole(self, path):
        """The file parses and holds the old values or the new ones, nothing in between."""
        values = sh.stored(path)
        self.assertIn(values, [self.OLD, self.NEW], "a torn settings file")
        return values

    def assert_next_start_removes_the_leftover(self, session, path):
        app = self.start(session)
        self.assertFalse(os.path.exists(path + ".tmp"), "the leftover temporary file stays")
        self.assertEqual(app.terminate(), 0)

    def test_kill_at_each_step_of_a_save_leaves_all_old_or_all_new(self):
        # The crash at each step, and the file it must leave.
        steps = {"write": self.OLD, "fsync": self.OLD, "rename": self.OLD, "renamed": self.NEW}
        for step, expected in steps.items():
            with self.subTest(step=step):
                session = self.new_session()
                path = sh.config_file(session)
                sh.write_file(path, sh.settings_text(self.OLD))
                app = CrashingApp(session, self.program, step)
                self.start_and_change(app)
                app.close()
                self.assertEqual(app.wait_exit(), -signal.SIGKILL)
                self.assertEqual(self.assert_whole(path), expected)
                self.assertEqual(os.path.exists(path + ".tmp"), step != "renamed")
                self.assert_next_start_removes_the_leftover(session, path)

    def test_kill_nine_during_repeated_saves(self):
        # Kills at moments spread over the close; whatever each one hits, the file is whole.
        session = self.new_session()
        path = sh.config_file(session)
        for run in range(12):
            with self.subTest(run=run):
                sh.write_file(path, sh.settings_text(self.OLD))
                app = self.start(session, show=False)
                self.start_and_change(app)
                leftover = os.path.exists(path + ".tmp")
                app.close()
                time.sleep(run * 0.003)  # where the kill lands; no result depends on it
                os.kill(app.proc.pid, signal.SIGKILL)
                app.wait_exit()
                self.assertFalse(leftover, "a temporary file survived the start")
                self.assert_whole(path)
        self.assert_next_start_removes_the_leftover(session, path)


def assert_stored_values_in_use(test, app, session):
    """The window at (40, 60) and a press that keys the stored port with RTS only, then a
    release."""
    test.assertEqual(app.origin(), (40, 60))
    test.key_and_wait(app, session)
    test.assertEqual(session.trace.last_state(), (1, 0))
    app.click("btnPTT")
    harness.wait_until(lambda: session.trace.states()[-1][0] == "CLOSE", "the release")


class EditedFileTest(SettingsTestCase):

    def test_file_with_a_byte_order_mark_reads_and_keeps_it(self):
        values = dict(FIRST_RUN, CommPort="ttyBRV1", RTS="1", DTR="0", HotKey="20",
                      Position_X="40", Position_Y="60")
        session = self.new_session(ttys="ttyBRV0 ttyBRV1", node="ttyBRV1")
        path = sh.config_file(session)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"\xef\xbb\xbf" + sh.settings_text(values).replace("\n", "\r\n").encode())
        before = sh.read_bytes(path)
        app = self.start(session)
        assert_stored_values_in_use(self, app, session)
        self.close(app)
        self.assertEqual(sh.read_bytes(path), before)


def utf16(text, order, mark):
    data = text.encode("utf-16-le" if order == "le" else "utf-16-be")
    return ((b"\xff\xfe" if order == "le" else b"\xfe\xff") if mark else b"") + data


# How other programs write the file: each is read, and written back the same way.
FOREIGN_FORMS = {
    "LF": lambda text: text.encode(),
    "CR": lambda text: text.replace("\n", "\r").encode(),
    "CRLF": lambda text: text.replace("\n", "\r\n").encode(),
    "UTF-16LE": lambda text: utf16(text.replace("\n", "\r\n"), "le", True),
    "UTF-16LE without a mark": lambda text: utf16(text.replace("\n", "\r\n"), "le", False),
    "UTF-16BE without a mark": lambda text: utf16(text.replace("\n", "\r\n"), "be", False),
    "UTF-16LE without a mark, CR": lambda text: utf16(text.replace("\n", "\r"), "le", False),
}

UNREADABLE_RU = "Файл настроек не удалось прочитать; он оставлен как есть, настройки не сохраняются"


class ForeignFileTest(SettingsTestCase):
    VALUES = dict(FIRST_RUN, CommPort="ttyBRV1", RTS="1", DTR="0", Position_X="40",
                  Position_Y="60")

    def start_with(self, data):
        session = self.new_session(ttys="ttyBRV0 ttyBRV1", node="ttyBRV1")
        path = sh.config_file(session)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return session, path, self.start(session)

    def move_and_close(self, app):
        self.display.run("xdotool", "windowmove", "--sync", str(app.wid), "200", "150")
        harness.wait_until(lambda: app.origin() == (200, 150), "the window to move")
        self.close(app)

    def test_each_form_is_read_and_written_back_in_it(self):
        for name, form in FOREIGN_FORMS.items():
            with self.subTest(form=name):
                session, path, app = self.start_with(form(sh.settings_text(self.VALUES)))
                assert_stored_values_in_use(self, app, session)
                self.move_and_close(app)
                moved = dict(self.VALUES, Position_X="200", Position_Y="150")
                self.assertEqual(sh.read_bytes(path), form(sh.settings_text(moved)))

    def test_a_file_that_cannot_be_read_is_left_as_it_is_and_said_once(self):
        text = sh.settings_text(self.VALUES).replace("\n", "\r\n")
        cases = {
            "UTF-16 cut by a byte": utf16(text, "le", True)[:-1],
            "UTF-16 without a mark, cut by a byte": utf16(text, "le", False)[:-1],
        }
        for name, data in cases.items():
            with self.subTest(case=name):
                session, path, app = self.start_with(data)
                harness.wait_until(lambda: UNREADABLE_RU in session.stderr_text(),
                                   "the note that the file cannot be read")
                self.assertIn(path, session.stderr_text())
                self.assertEqual(app.origin(), (5, 5))  # every key took its default
                self.move_and_close(app)
                self.assertEqual(sh.read_bytes(path), data)
                self.assertEqual(session.stderr_text().count(UNREADABLE_RU), 1)


class NotAFileTest(SettingsTestCase):
    def test_settings_name_leading_to_the_fake_device_is_never_opened(self):
        for kind in ("link to the device", "fifo"):
            with self.subTest(kind=kind):
                session = self.new_session()
                path = sh.config_file(session)
                os.makedirs(os.path.dirname(path))
                if kind == "fifo":
                    os.mkfifo(path)
                else:
                    # Leads to the fake port's node inside the namespace.
                    os.symlink("/dev/ttyBRV0", path)
                app = self.start(session)
                self.assertEqual(app.origin(), (5, 5))  # the first-run values
                app.close()
                self.assert_box_says(app, f"Unable to write to {path}.")
                self.assertIsNone(app.proc.poll())
                self.assertEqual(app.terminate(), 0)
                self.assertEqual(session.trace.states(), [], "the device was opened")
                mode = os.lstat(path).st_mode
                self.assertTrue(stat.S_ISFIFO(mode) if kind == "fifo" else stat.S_ISLNK(mode))
                self.assertEqual(os.listdir(os.path.dirname(path)), ["ptt.ini"])


class OffScreenTest(SettingsTestCase):
    def test_window_stored_off_every_screen_comes_up_centred(self):
        for x, y in ((3000, 2000), (-30000, -30000), (2147483647, 2147483647), (-5000, 100)):
            with self.subTest(position=(x, y)):
                session = self.new_session()
                path = sh.config_file(session)
                sh.write_file(path, sh.settings_text(dict(FIRST_RUN, Position_X=str(x),
                                                          Position_Y=str(y))))
                app = self.start(session)
                left, top, width, height = self.display.geometry(app.wid)
                self.assertEqual(left, (SCREEN[0] - width) // 2)
                self.assertGreaterEqual(top, 0)
                self.assertLessEqual(top + height, SCREEN[1])
                self.close(app)
                saved = sh.stored(path)
                self.assertEqual((saved["Position_X"], saved["Position_Y"]),
                                 (str(left), str(top)))


class StoredPortTest(SettingsTestCase):
    def test_stored_port_is_kept_while_its_adapter_is_absent(self):
        cases = {
            "other ports listed": dict(ttys="ttyBRV0"),
            "no port listed": dict(sysfs="empty"),
        }
        for name, session_args in cases.items():
            for stored in ("ttyUSB3", RADIO):
                with self.subTest(case=name, stored=stored):
                    session = self.new_session(**session_args)
                    path = sh.config_file(session)
                    values = dict(FIRST_RUN, CommPort=stored)
                    sh.write_file(path, sh.settings_text(values))
                    app = self.start(session)
                    self.close(app)
                    self.assert_keys(path, values)

    def test_a_port_the_operator_picks_replaces_the_kept_one(self):
        session = self.new_session()
        path = sh.config_file(session)
        sh.write_file(path, sh.settings_text(dict(FIRST_RUN, CommPort="ttyUSB3")))
        app = self.start(session)
        # None is chosen: a press keys nothing until the operator picks one.
        app.click("btnPTT")
        self.assertIn("Порт не выбран.", harness.read_box(app, "Порт не выбран."))
        self.assertEqual(session.trace.states(), [])
        before = app.popups()
        app.click("cbCommPort_List")
        popup = app.wait_popup(before)
        self.display.run("xdotool", "key", "Down", "Return")  # the first port, chosen
        harness.wait_until(lambda: popup not in app.popups(), "the list to close")
        self.key_and_wait(app, session)
        self.assertTrue(sh.no_box(app))
        app.click("btnPTT")
        harness.wait_until(lambda: session.trace.states()[-1][0] == "CLOSE", "the release")
        self.close(app)
        self.assert_keys(path, dict(FIRST_RUN, CommPort="ttyBRV0"))

    def test_renumbered_adapter_is_found_by_its_stable_name(self):
        # First run: the adapter is ttyBRV0; the file gets its stable name.
        session = self.new_session(ttys="ttyBRV0 ttyBRV1", node="ttyBRV0",
                                   byid=f"{RADIO_LINK}:ttyBRV0")
        path = sh.config_file(session)
        app = self.start(session)
        self.close(app)
        self.assert_keys(path, dict(FIRST_RUN, CommPort=RADIO))

        # Replugged: the same adapter is now ttyBRV1, and ttyBRV0 is some other port (with no
        # node here, so keying it would fail with a box).
        session.node = "ttyBRV1"
        session.byid = f"{RADIO_LINK}:ttyBRV1"
        app = self.start(session)
        # The list shows the stable name beside the kernel name: its popup is made wide for it.
        before = app.popups()
        app.click("cbCommPort_List")
        popup = app.wait_popup(before)
        self.assertGreater(self.display.geometry(popup)[2],
                           2 * harness.LAYOUT["cbCommPort_List"][2])
        self.display.click(app.wid, 12, 14)  # beside the list: closed without a choice
        harness.wait_until(lambda: popup not in app.popups(), "the list to close")
        self.key_and_wait(app, session)
        self.assertEqual(session.trace.last_state(), (0, 1))
        self.assertTrue(sh.no_box(app))
        app.click("btnPTT")
        harness.wait_until(lambda: session.trace.states()[-1][0] == "CLOSE", "the release")
        self.close(app)
        self.assert_keys(path, dict(FIRST_RUN, CommPort=RADIO))


class HotPlugTest(SettingsTestCase):
    def plug(self, app, name, present):
        """Adds or removes a port in the program's own /sys/class/tty (its mount namespace)."""
        entry = f"/sys/class/tty/{name}"
        script = (f"mkdir {entry} && ln -s /sys/devices/none {entry}/device" if present
                  else f"rm {entry}/device && rmdir {entry}")
        # -r: the program's own root, which differs from the namespace's in a chroot.
        sh.run_quiet("nsenter", "-t", str(app.proc.pid), "-m", "-r", "--", "sh", "-c", script)

    def drop_down(self, app):
        """Opens the port list and closes it again without choosing: a click beside it (Escape
        is the hot key)."""
        before = app.popups()
        app.click("cbCommPort_List")
        popup = app.wait_popup(before)
        self.display.click(app.wid, 12, 14)  # the label "Port:"
        harness.wait_until(lambda: popup not in app.popups(), "the list to close")

    def test_list_read_again_as_it_drops_down_follows_the_adapter(self):
        # The fake adapter's node is there, but it is not listed at start: unplugged.
        session = self.new_session(ttys="ttyBRV9", node="ttyBRV1")
        path = sh.config_file(session)
        values = dict(FIRST_RUN, CommPort="ttyBRV1")
        sh.write_file(path, sh.settings_text(values))
        app = self.start(session)

        self.plug(app, "ttyBRV1", True)
        self.drop_down(app)
        # The stored adapter is back and selected again: keying opens it.
        self.key_and_wait(app, session)
        self.assertTrue(sh.no_box(app))
        app.click("btnPTT")
        harness.wait_until(lambda: session.trace.states()[-1][0] == "CLOSE", "the release")

        # Pulled out: no other port takes its place, and the file keeps it.
        self.plug(app, "ttyBRV1", False)
        self.drop_down(app)
        self.close(app)
        self.assert_keys(path, values)
        self.assertEqual([op for op, *_ in session.trace.states()].count("OPEN"), 1)


if __name__ == "__main__":
    unittest.main()
