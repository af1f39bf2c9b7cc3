"""Push to talk by hand, end to end: the real program under Xvfb keys a fake serial port whose
RTS and DTR changes land in a trace, and the window shows the state."""

import os
import shutil
import signal
import termios
import unittest

import harness

# The fake modem's view of one keying with the first-run lines (RTS unticked, DTR ticked): the
# line settings follow the ticks (RTS dropped first, then DTR raised), then RTS is set as chosen
# (dropped), then DTR (kept up). RTS is never raised, not even for a moment.
KEYED_DTR_ONLY = [
    ("OPEN", None, 0, 0),
    ("TIOCMBIC", "RTS", 0, 0),
    ("TIOCMBIS", "DTR", 0, 1),
    ("TIOCMBIC", "RTS", 0, 1),
    ("TIOCMBIS", "DTR", 0, 1),
]
# A release: DTR first, then RTS, then the device is closed with HUPCL set.
RELEASED = [
    ("TIOCMBIC", "DTR", 0, 0),
    ("TIOCMBIC", "RTS", 0, 0),
    ("CLOSE", None, 0, 0),
]


class PttTestCase(unittest.TestCase):
    def setUp(self):
        self.program = harness.program()
        self.display = harness.Display(tray=True)
        self.addCleanup(self.display.stop)

    def start(self, show=True, **session_args):
        """Starts the program in a fresh session; a previous one of this test is ended first."""
        if getattr(self, "session", None):
            self.session.cleanup()
        self.session = harness.Session(self.display, audio=True, **session_args)
        self.addCleanup(self.session.cleanup)
        app = harness.App(self.session, self.program)
        if show:
            app.wait_window()
        return app

    def key(self, app):
        self.released_button = app.control_pixels("btnPTT")
        app.click("btnPTT")
        harness.wait_until(lambda: self.session.trace.states() == KEYED_DTR_ONLY and
                           app.on_air(), "the keyed state on the port and the window")

    def assert_released_by_program(self):
        harness.wait_until(lambda: len(self.session.trace.states()) >= len(KEYED_DTR_ONLY + RELEASED),
                           "the release")
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + RELEASED)
        self.assertEqual(self.session.trace.events()[-1]["hupcl"], 1)


class ButtonTest(PttTestCase):
    def test_click_keys_dtr_only_and_second_click_releases(self):
        app = self.start()
        self.assertFalse(app.on_air())
        self.key(app)
        self.assertTrue(self.session.port.hupcl())
        self.assertNotEqual(app.control_pixels("btnPTT"), self.released_button)

        app.click("btnPTT")
        self.assert_released_by_program()
        self.assertFalse(any(rts for _, _, rts, _ in self.session.trace.states()),
                         "RTS, unticked, was raised")
        harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")
        harness.wait_until(lambda: app.control_pixels("btnPTT") == self.released_button,
                           "the button to show its released caption again")

    def test_pressing_again_after_release_keys_again(self):
        app = self.start()
        self.key(app)
        app.click("btnPTT")
        self.assert_released_by_program()
        app.click("btnPTT")
        once = len(KEYED_DTR_ONLY + RELEASED)
        harness.wait_until(lambda: self.session.trace.states()[once:] == KEYED_DTR_ONLY and
                           app.on_air(), "the second keying")
        self.assertFalse(any(rts for _, _, rts, _ in self.session.trace.states()),
                         "RTS, unticked, was raised")


class LineSpeedTest(PttTestCase):
    """The kernel raises both lines at an open of a port whose line speed is not 0, and again at
    a change of the speed away from 0; the program leaves its port at speed 0."""

    def test_a_new_adapter_raises_its_lines_at_the_first_open_only(self):
        app = self.start(port_speed=termios.B9600)
        states = self.session.trace.states
        # The first open: the kernel raises both, the line settings (speed 0) drop both, and
        # only DTR, ticked, rises again.
        first = [("OPEN", None, 1, 1), ("SPEED0", None, 0, 0)] + KEYED_DTR_ONLY[1:]
        app.click("btnPTT")
        harness.wait_until(lambda: states() == first and app.on_air(), "the first keying")
        app.click("btnPTT")
        harness.wait_until(lambda: states() == first + RELEASED, "the first release")
        self.assertEqual(self.session.port.speed(), termios.B0)
        # From then on the port opens at speed 0: RTS, unticked, never rises again.
        expected = first + RELEASED
        for keying in (2, 3):
            app.click("btnPTT")
            harness.wait_until(lambda: len(states()) >= len(expected) + len(KEYED_DTR_ONLY) and
                               app.on_air(), f"keying {keying}")
            app.click("btnPTT")
            expected = expected + KEYED_DTR_ONLY + RELEASED
            harness.wait_until(lambda: len(states()) >= len(expected) and not app.on_air(),
                               f"release {keying}")
        self.assertEqual(states(), expected)


class EndWhileKeyedTest(PttTestCase):
    def test_close_or_termination_drops_the_lines_and_exits_0(self):
        endings = {
            "window close": lambda app: app.close(),
            "SIGTERM": lambda app: app.proc.send_signal(signal.SIGTERM),
            "SIGHUP": lambda app: app.proc.send_signal(signal.SIGHUP),
        }
        for name, end in endings.items():
            with self.subTest(ending=name):
                app = self.start()
                self.key(app)
                end(app)
                self.assertEqual(app.wait_exit(), 0)
                self.assert_released_by_program()

    def test_killed_program_leaves_hupcl_set_for_the_driver_to_drop_the_lines(self):
        app = self.start()
        self.key(app)
        app.proc.send_signal(signal.SIGKILL)
        self.assertEqual(app.wait_exit(), -signal.SIGKILL)
        # The kernel's last close of the dead program's descriptor drops both lines.
        harness.wait_until(lambda: len(self.session.trace.states()) > len(KEYED_DTR_ONLY),
                           "the last close")
        self.assertEqual(self.session.trace.states(),
                         KEYED_DTR_ONLY + [("EXITCLOSE", None, 0, 1)])
        self.assertEqual(self.session.trace.events()[-1]["hupcl"], 1)
        self.assertEqual(self.session.adapters[0].levels(), (0, 0))
        self.assertTrue(self.session.port.hupcl())


class EndDuringStartErrorTest(PttTestCase):
    def test_termination_while_a_start_up_error_shows_ends_the_program(self):
        # Without a sound server the start reports the missing input before the window shows.
        self.session = harness.Session(self.display, audio=False)
        self.addCleanup(self.session.cleanup)
        app = harness.App(self.session, self.program)
        app.message_box()
        app.proc.send_signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.display.search(harness.WINDOW_TITLE), [])


class SingleInstanceTest(PttTestCase):
    def test_second_copy_exits_0_without_a_window(self):
        first = self.start()
        second = harness.App(self.session, self.program)
        self.assertEqual(second.wait_exit(), 0)
        self.assertEqual(self.display.search(harness.WINDOW_TITLE), [first.wid])
        self.assertEqual(self.display.search(harness.BOX_TITLE), [])


class UnsafeLockFolderTest(PttTestCase):
    """The lock that keeps a second copy from running is placed only where no other user can take
    or fake it; the program looks further, and where there is no such place it does not run."""

    TMP_FOLDER = f"/tmp/brelvia-{os.getuid()}"

    def plant_open_tmp_folder(self):
        """/tmp/brelvia-<uid> made open to all, as another user could have made it."""
        if os.path.lexists(self.TMP_FOLDER):
            shutil.rmtree(self.TMP_FOLDER)
        os.mkdir(self.TMP_FOLDER)
        os.chmod(self.TMP_FOLDER, 0o777)
        self.addCleanup(shutil.rmtree, self.TMP_FOLDER, True)

    def test_a_second_copy_ends_wherever_the_lock_had_to_go(self):
        cases = [
            # A runtime folder the program cannot write into (sysfs: no file can be made there).
            ("read-only runtime folder", {"XDG_RUNTIME_DIR": "/sys/kernel"}, False),
            # No runtime folder, and the folder in /tmp planted open to all: the cache folder.
            ("open /tmp folder", {"XDG_RUNTIME_DIR": ""}, True),
        ]
        for name, env, plant in cases:
            with self.subTest(case=name):
                if plant:
                    self.plant_open_tmp_folder()
                if getattr(self, "session", None):
                    self.session.cleanup()
                self.session = harness.Session(self.display, audio=True)
                self.addCleanup(self.session.cleanup)
                self.session.extra_env.update(env)
                first = harness.App(self.session, self.program)
                first.wait_window()
                second = harness.App(self.session, self.program)
                self.assertEqual(second.wait_exit(), 0)
                self.assertEqual(self.display.search(harness.WINDOW_TITLE), [first.wid])
                first.close()
                self.assertEqual(first.wait_exit(), 0)

    def test_without_a_safe_folder_the_program_does_not_run(self):
        self.plant_open_tmp_folder()
        # Said in the reports' language: Russian where none is chosen, else English.
        for locale, said in (({}, "нет личной папки для блокировки"),
                             (harness.ENGLISH, "no private folder for the lock")):
            with self.subTest(said=said):
                self.session = harness.Session(self.display, audio=True)
                self.addCleanup(self.session.cleanup)
                # The cache folder's own folder planted open to all as well.
                cache = os.path.join(self.session.dir, "cache")
                shared = os.path.join(cache, "brelvia")
                os.makedirs(shared)
                os.chmod(shared, 0o777)
                self.session.extra_env.update({"XDG_RUNTIME_DIR": "", "XDG_CACHE_HOME": cache})
                self.session.extra_env.update(locale)
                app = harness.App(self.session, self.program)
                self.assertEqual(app.wait_exit(), 1)
                self.assertIn(said, self.session.stderr_text())
                self.assertEqual(self.display.search(harness.WINDOW_TITLE), [])
                self.assertEqual(os.listdir(shared), [])


class PortErrorTest(PttTestCase):
    def assert_box_says(self, app, text):
        self.assertIn(text, harness.read_box(app, text))

    def test_open_failures_show_a_box_and_raise_no_line(self):
        cases = [
            # The first run selects the first port of the sorted list, here one without a node.
            ("missing node", dict(ttys="ttyAAA0 ttyBRV0"), False,
             "Попытка открыть несуществующий COM-порт."),
            ("held by another program", {}, True, "Порт занят другой программой."),
            # Nothing to select: no port is chosen, and none is opened.
            ("empty port list", dict(sysfs="empty"), False, "Порт не выбран."),
        ]
        for name, session_args, busy, message in cases:
            with self.subTest(case=name):
                app = self.start(**session_args)
                if busy:
                    self.session.port.hold_busy()
                self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
                app.click("btnPTT")
                self.assert_box_says(app, message)
                self.assertFalse(any(op.startswith("TIOCM")
                                     for op, *_ in self.session.trace.states()))
                self.assertFalse(app.on_air())

    def test_unreadable_port_list_is_reported_and_the_window_still_opens(self):
        app = self.start(show=False, sysfs="missing")
        self.assert_box_says(app, "Ошибка обращения к системному реестру.")
        app.wait_window()
        self.assertFalse(app.on_air())


if __name__ == "__main__":
    unittest.main()
