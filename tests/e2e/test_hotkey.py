"""The hot key of the real program, end to end: xdotool presses keys through XTest while another
X client (xev) holds the keyboard focus, and the fake modem's trace shows what the hot key did.
Keyings and releases are counted as the port's OPEN and CLOSE (it is opened to key and closed to
release). Each press toggles once; in hold-to-talk mode the line is keyed while the key is down."""

import os
import time
import unittest

import harness
import settings_helpers
import x11_helpers as xh
from test_accessibility import AtSpi

ROW_LEFT_MOUSE = 0
ROW_ENTER = 7
ROW_ESC = 13
ROW_SPACE = 14
ROW_LEFT_SHIFT = 62
ROW_RIGHT_SHIFT = 63
ROW_X1_MOUSE = 70
ROW_X2_MOUSE = 71
ROW_F13 = 72
ROW_F5 = 52
# After the 84 rows: the learned key's, while there is one, then "Learn a key...".
# What the program says beside the tray icon (and on stderr) as learning starts and ends.
LEARNING = "Нажмите клавишу или кнопку для горячей клавиши (Esc — отмена)"
LEARNED = "Горячая клавиша: "
# How long a press that must do nothing more is given to show an effect (several ticks of a
# 150 ms poll). Under load less may happen, which can only hide a fault, never invent one.
OBSERVE_SECONDS = 1.0


def choose_learn_row(test, app):
    """Chooses "Learn a key..." with the End key, then gives the focus back to the holder. The
    popup opened and closed again leaves the selector with the keyboard focus."""
    app.click("cbHotKey")
    time.sleep(0.5)
    test.display.run("xdotool", "key", "Escape")
    test.display.key(app.wid, "End")
    time.sleep(OBSERVE_SECONDS)
    test.holder.focus()


class HotKeyTestCase(unittest.TestCase):
    def setUp(self):
        self.display = harness.Display()
        self.addCleanup(self.display.stop)
        self.session = self.holder = None
        self.addCleanup(self.end)

    def end(self):
        """Ends this test's program and focus holder, once each."""
        if self.holder:
            self.holder.stop()
        if self.session:
            self.session.cleanup()
        self.session = self.holder = None

    def start(self, hot_key_row=None, hold=False, extra_env=None, **session_args):
        """Starts the program (with a stored hot key row and hold to talk when given, and
        `extra_env` added to its environment), then puts the keyboard focus on another client's
        window. A previous program of this test is ended first."""
        self.end()
        self.session = harness.Session(self.display, audio=True, **session_args)
        self.session.extra_env.update(extra_env or {})
        if hot_key_row is not None or hold:
            folder = os.path.join(self.session.config, "brelvia")
            os.makedirs(folder)
            with open(os.path.join(folder, "ptt.ini"), "w") as f:
                # The port the hot key keys: a stored file names it, or none is chosen.
                f.write("[BRELVIA_SETUP]\nCommPort=ttyBRV0\n")
                if hot_key_row is not None:
                    f.write(f"HotKey={hot_key_row}\n")
                if hold:
                    f.write("HoldToTalk=1\n")
        self.history = xh.LineHistory(self.session.trace)
        self.app = harness.App(self.session, harness.program())
        self.app.wait_window()
        self.holder = xh.FocusHolder(self.display)
        self.holder.focus()
        return self.app

    def wait_line(self, toggles):
        try:
            harness.wait_until(lambda: self.history.toggles() == toggles,
                               f"the line changes {toggles}")
        except harness.HarnessError as e:
            # What the line did instead, and what the program said, name the fault in a log.
            raise harness.HarnessError(f"{e}; the line changed {self.history.toggles()}; the "
                                       f"program said: {self.session.stderr_text()[-2000:]!r}")

    def assert_keyed(self):
        """The line is up: DTR raised, RTS down (the first-run lines). The port is traced open
        before its lines are set: a keying just seen may still be setting them."""
        harness.wait_until(lambda: self.session.trace.last_state() == (0, 1),
                           "DTR raised and RTS down")

    def assert_released(self):
        self.assertEqual(self.session.trace.last_state(), (0, 0))


class TapTest(HotKeyTestCase):
    def test_tap_keys_and_holds_until_the_next_tap_releases(self):
        self.start()
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN"])
        self.assert_keyed()
        time.sleep(OBSERVE_SECONDS)  # later ticks must leave it keyed
        self.assertEqual(self.history.toggles(), ["OPEN"])
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN", "CLOSE"])
        self.assert_released()
        self.assertEqual(self.history.settled(), ["OPEN", "CLOSE"])

    def test_press_still_reaches_the_focused_window(self):
        self.start()
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN"])
        harness.wait_until(lambda: self.holder.keys() == [("KeyPress", "Escape"),
                                                          ("KeyRelease", "Escape")],
                           "the focused window to receive the Escape press and release")
        self.assertTrue(self.holder.has_focus())


class HeldKeyTest(HotKeyTestCase):
    def test_held_key_toggles_once_when_it_goes_down(self):
        self.start()
        xh.key_down(self.display, "Escape")
        try:
            self.wait_line(["OPEN"])
            time.sleep(OBSERVE_SECONDS)
        finally:
            xh.key_up(self.display, "Escape")
        self.assertEqual(self.history.settled(), ["OPEN"])
        self.assert_keyed()
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN", "CLOSE"])


class OwnButtonTest(HotKeyTestCase):
    """A press that clicks "Push to talk" and is the hot key as well counts once."""

    def test_click_or_key_on_the_button_toggles_once(self):
        cases = [
            ("left click", ROW_LEFT_MOUSE, lambda app: app.click("btnPTT")),
            ("Space", ROW_SPACE, lambda app: self.display.key(app.wid, "space")),
            ("Enter", ROW_ENTER, lambda app: self.display.key(app.wid, "Return")),
        ]
        for name, row, press in cases:
            with self.subTest(press=name):
                app = self.start(hot_key_row=row)
                press(app)
                self.wait_line(["OPEN"])
                self.assertEqual(self.history.settled(), ["OPEN"])
                press(app)
                self.wait_line(["OPEN", "CLOSE"])
                self.assertEqual(self.history.settled(), ["OPEN", "CLOSE"])

    def test_enter_on_the_focused_button_clicks_it(self):
        app = self.start()
        self.display.key(app.wid, "Return")
        self.wait_line(["OPEN"])
        self.assertEqual(self.history.settled(), ["OPEN"])


class ReportTest(HotKeyTestCase):
    def boxes(self):
        return self.display.search(harness.BOX_TITLE, pid=self.app.proc.pid)

    def test_the_press_that_dismisses_a_report_does_not_press_again(self):
        # The first run selects the first port of the list, one without a device node.
        self.start(ttys="ttyAAA0 ttyBRV0")
        xh.tap(self.display, "Escape")
        box = self.app.message_box()
        self.display.key(box, "Escape")
        harness.wait_until(lambda: box not in self.boxes(), "the report to close")
        time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.boxes(), [], "the dismissing ESC pressed the toggle again")
        # The next press is a press again: it tries, and is told again.
        self.holder.focus()
        xh.tap(self.display, "Escape")
        self.app.message_box()


    def test_only_a_key_the_report_takes_is_the_reports(self):
        # (hot key row, its key, whether its press on the open report keys the line)
        cases = [(ROW_F5, "F5", True), (ROW_ENTER, "Return", False)]
        for row, key, keys_the_line in cases:
            with self.subTest(key=key):
                self.start(hot_key_row=row)
                # The port fails once: the press that met the fault reports it.
                self.session.set_fault("unplugged")
                xh.tap(self.display, key)
                box = self.app.message_box()
                self.session.set_fault("")
                self.display.key(box, key)
                if keys_the_line:
                    self.wait_line(["OPEN"])
                    self.assertIn(box, self.boxes(), "a key the report ignores closed it")
                    # Enter on the report closes it, and is no press of the hot key.
                    self.display.key(box, "Return")
                harness.wait_until(lambda: box not in self.boxes(), "the report to close")
                self.assertEqual(self.history.settled(), ["OPEN"] if keys_the_line else [])


class HoldToTalkTest(HotKeyTestCase):
    def test_keyed_while_the_key_is_down(self):
        self.start(hold=True)
        xh.key_down(self.display, "Escape")
        try:
            self.wait_line(["OPEN"])
            time.sleep(OBSERVE_SECONDS)
            self.assertEqual(self.history.toggles(), ["OPEN"])
            self.assert_keyed()
        finally:
            xh.key_up(self.display, "Escape")
        self.wait_line(["OPEN", "CLOSE"])
        self.assert_released()
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN", "CLOSE"] * 2)
        self.assertEqual(self.history.settled(), ["OPEN", "CLOSE"] * 2)


class OneSidedShiftTest(HotKeyTestCase):
    def test_one_sided_shift_rows_ignore_the_other_side(self):
        cases = [
            ("Left SHIFT", ROW_LEFT_SHIFT, "Shift_R", "Shift_L"),
            ("Right SHIFT", ROW_RIGHT_SHIFT, "Shift_L", "Shift_R"),
        ]
        for name, row, other, own in cases:
            with self.subTest(row=name):
                self.start(hot_key_row=row)
                # Held across several ticks: a poll that counted this key would toggle often.
                xh.exact_key(self.display, other, True)
                try:
                    time.sleep(OBSERVE_SECONDS)
                finally:
                    xh.exact_key(self.display, other, False)
                self.assertEqual(self.history.toggles(), [])
                xh.exact_key(self.display, own, True)
                xh.exact_key(self.display, own, False)
                self.wait_line(["OPEN"])
                self.assertEqual(self.history.settled(), ["OPEN"])


class AppendedRowsTest(HotKeyTestCase):
    """The rows after the first 70: the mouse's side buttons (X's buttons 8 and 9) and F13,
    which reaches X as the key named <FK13> (keycode 191) that the usual layout calls XF86Tools,
    as does another key (keycode 179, the kernel's KEY_CONFIG). Each keys at a tap and releases
    at the next; the other side button, and the other key that says XF86Tools, do nothing."""

    def test_side_buttons_and_f13(self):
        def click(button):
            return lambda: self.display.run("xdotool", "click", button)

        def key(code):
            return lambda: [xh.keycode(self.display, code, down) for down in (True, False)]
        cases = [
            ("X1 mouse button", ROW_X1_MOUSE, click("8"), click("9")),
            ("X2 mouse button", ROW_X2_MOUSE, click("9"), click("8")),
            ("F13 key", ROW_F13, key(191), key(179)),
        ]
        for name, row, own, other in cases:
            with self.subTest(row=name):
                self.start(hot_key_row=row)
                other()
                time.sleep(OBSERVE_SECONDS)
                self.assertEqual(self.history.toggles(), [])
                own()
                self.wait_line(["OPEN"])
                self.assert_keyed()
                own()
                self.wait_line(["OPEN", "CLOSE"])
                self.assertEqual(self.history.settled(), ["OPEN", "CLOSE"])


class LearnedKeyTest(HotKeyTestCase):
    """A key beyond the rows, learned: "Learn a key..." chosen with the End key, then a key no
    row has (XF86Calculator, the kernel's KEY_CALC) pressed while another window has the focus.
    It keys and releases the line, its name is a row of the selector, and it is stored beside
    the row older programs read; after a restart it is still the hot key. Esc while learning
    leaves the row as it was. (The hot key is F13 before: the Escape that closes the selector's
    popup is no press of it.)"""

    def restart(self):
        self.app.close()
        self.assertEqual(self.app.wait_exit(), 0)
        self.app = harness.App(self.session, harness.program())
        self.app.wait_window()
        self.holder.focus()

    def test_a_learned_key_keys_shows_its_name_is_stored_and_kept_at_the_restart(self):
        atspi = AtSpi(self.display.env())
        self.addCleanup(atspi.stop)
        self.start(hot_key_row=ROW_F13, extra_env=atspi.program_env)
        choose_learn_row(self, self.app)
        xh.tap(self.display, "XF86Calculator")
        try:
            harness.wait_until(lambda: any(n["name"] == "XF86Calculator"
                                           for n in atspi.tree() or []), "the learned key's row")
        except harness.HarnessError as e:
            names = [n["name"] for n in atspi.tree() or []]
            raise harness.HarnessError(f"{e}; the tree names {names}; the program said "
                                       f"{self.session.stderr_text()[-1000:]!r}")
        # Its press taught, and keyed nothing; F13 is no hot key now.
        self.tap_f13()
        time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.history.toggles(), [])
        xh.tap(self.display, "XF86Calculator")
        self.wait_line(["OPEN"])
        self.assert_keyed()
        xh.tap(self.display, "XF86Calculator")
        self.wait_line(["OPEN", "CLOSE"])
        self.restart()
        stored = settings_helpers.stored(settings_helpers.config_file(self.session))
        self.assertEqual(stored.get("HotKeyLearned"), "ev 140 XF86Calculator")
        self.assertEqual(stored.get("HotKey"), str(ROW_F13))
        xh.tap(self.display, "XF86Calculator")
        self.wait_line(["OPEN", "CLOSE", "OPEN"])

    def test_esc_while_learning_keeps_the_row(self):
        self.start(hot_key_row=ROW_F13)
        choose_learn_row(self, self.app)
        harness.wait_until(lambda: LEARNING in self.session.stderr_text(), "learning to start")
        xh.tap(self.display, "Escape")
        time.sleep(OBSERVE_SECONDS)
        xh.tap(self.display, "XF86Calculator")  # no hot key: learning is over
        time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.history.toggles(), [])
        self.assertNotIn(LEARNED, self.session.stderr_text())
        self.tap_f13()
        self.wait_line(["OPEN"])
        self.app.close()
        self.assertEqual(self.app.wait_exit(), 0)
        stored = settings_helpers.stored(settings_helpers.config_file(self.session))
        self.assertEqual(stored.get("HotKey"), str(ROW_F13))
        self.assertNotIn("HotKeyLearned", stored)

    def tap_f13(self):
        xh.keycode(self.display, 191, True)
        xh.keycode(self.display, 191, False)


class VoxTest(HotKeyTestCase):
    def set_vox(self, app, on, start_selector):
        """Clicks "Enabled VOX" and waits for the window to show the new state: the box's
        picture changes (the click handler has run by then), and going on also greys the hot
        key selector, which is disabled while VOX is on."""
        box_before = app.control_pixels("cbEnabledVOX")
        app.click("cbEnabledVOX")
        self.holder.focus()

        def shown():
            if app.control_pixels("cbEnabledVOX") == box_before:
                return False
            return not on or app.control_pixels("cbHotKey") != start_selector
        harness.wait_until(shown, f"the window to show VOX {'on' if on else 'off'}")

    @staticmethod
    def steady_pixels(app, control):
        """The control's picture once two looks a few frames apart agree: the window repaints
        after losing the focus to the holder."""
        last = [None]

        def same():
            time.sleep(0.2)
            now = app.control_pixels(control)
            same_as_last, last[0] = now == last[0], now
            return now if same_as_last else None
        return harness.wait_until(same, f"a steady picture of {control}")

    def test_hot_key_does_nothing_while_vox_is_enabled(self):
        app = self.start()
        start_selector = self.steady_pixels(app, "cbHotKey")
        self.set_vox(app, True, start_selector)
        xh.key_down(self.display, "Escape")
        try:
            time.sleep(OBSERVE_SECONDS)
        finally:
            xh.key_up(self.display, "Escape")
        xh.tap(self.display, "Escape")
        time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.history.toggles(), [])
        # With VOX off the poll asks again. The presses made while VOX was on are not carried
        # over into the first question: nothing keys until the next tap.
        self.set_vox(app, False, start_selector)
        time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.history.settled(), [])
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN"])


if __name__ == "__main__":
    unittest.main()
