"""The hot key through the kernel's input devices, end to end: the real program reads stand-in
devices (FIFOs served as evdev devices by a preloaded library) while another X client holds the
keyboard focus, and the fake modem's trace shows what the hot key did. Also which source the
program chooses at start, and what it says."""

import os
import time
import unittest

import evdev_helpers as ev
import harness
import x11_helpers as xh
import settings_helpers
from test_hotkey import (OBSERVE_SECONDS, ROW_F13, ROW_LEFT_MOUSE, ROW_LEFT_SHIFT,
                         HotKeyTestCase, choose_learn_row)

ROW_MIDDLE_MOUSE = 3
ROW_END = 17
ROW_KEYPAD_1 = 33
ROW_F12 = 59
BTN_0 = 0x100
# What the program says of a learned key, in English as these tests run.
LEARNED = "Hot key: "
# A pedal whose one button no row has.
BUTTON_PEDAL = {"name": "Fake pedal sending BTN_0", "id": "3 5 5 1", "key": [BTN_0]}


class EvdevTestCase(HotKeyTestCase):
    def start_with(self, devices=(ev.KEYBOARD,), hot_key_row=None, hold=False, env=None,
                   args=()):
        """Plugs `devices` in, then starts the program. Returns the Device objects."""
        self.end()
        self.session = harness.Session(self.display, audio=True, input_devices=True)
        self.session.extra_env.update(harness.ENGLISH)
        self.session.extra_env.update(env or {})
        self.inputs = ev.InputDevices(self.session)
        self.addCleanup(self.inputs.close)
        plugged = [self.inputs.plug(d) for d in devices]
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
        self.app = harness.App(self.session, harness.program(), *args)
        self.app.wait_window()
        self.holder = xh.FocusHolder(self.display)
        self.holder.focus()
        return plugged

    def said(self, text):
        harness.wait_until(lambda: text in self.session.stderr_text(), f"stderr to say {text!r}")

    def assert_nothing(self):
        time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.history.toggles(), [])


class ButtonReleasedOutsideTest(EvdevTestCase):
    def test_left_button_pressed_on_the_button_and_released_outside_counts_once(self):
        # A press that no input device reports (made by another program) reaches the button
        # alone; released outside it, it clicks nothing, and the hot key counts it once.
        self.start_with(devices=(ev.KEYBOARD,), hot_key_row=ROW_LEFT_MOUSE)
        left, top, width, height = harness.LAYOUT["btnPTT"]
        self.display.run("xdotool", "mousemove", "--window", str(self.app.wid),
                         str(left + width // 2), str(top + height // 2), "mousedown", "1",
                         "mousemove", "--sync", "1000", "700", "mouseup", "1")
        self.wait_line(["OPEN"])
        time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.history.settled(), ["OPEN"])


class ChoiceTest(EvdevTestCase):
    def test_input_devices_are_chosen_when_a_keyboard_opens(self):
        self.start_with(devices=(ev.KEYBOARD, ev.MOUSE))
        self.said("hot key: input devices (keyboards: 1, devices with keys: 2)")

    def test_x11_is_chosen_without_a_keyboard_and_wayland_is_told_once(self):
        self.start_with(devices=(ev.MOUSE,), env={"WAYLAND_DISPLAY": "wayland-brelvia-test"})
        self.said("no keyboard among the input devices")
        self.said("X11")
        self.assertNotIn("works only inside this window", self.session.stderr_text())
        # The X server's keys then work.
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN"])

    def test_no_device_under_wayland_says_the_hot_key_works_only_inside_the_window(self):
        self.start_with(devices=(), env={"WAYLAND_DISPLAY": "wayland-brelvia-test"})
        self.said("works only inside this window")
        self.assertEqual(self.session.stderr_text().count("works only inside this window"), 1)
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=self.app.proc.pid), [])

    def test_option_and_environment_force_a_source(self):
        cases = [
            ("environment x11", {"BRELVIA_HOTKEY_SOURCE": "x11"}, (), "hot key: X11 (chosen)"),
            ("option none", {}, ("--hotkey-source=none",), "hot key: none (chosen)"),
            ("option beats environment", {"BRELVIA_HOTKEY_SOURCE": "none"},
             ("--hotkey-source=evdev",), "hot key: input devices"),
        ]
        for name, env, args, said in cases:
            with self.subTest(case=name):
                keyboard, = self.start_with(env=env, args=args)
                self.said(said)
                keyboard.tap(ev.KEY_ESC)
                if "input devices" in said:
                    self.wait_line(["OPEN"])
                else:
                    self.assert_nothing()


class TrayMessageTest(EvdevTestCase):
    """With a tray, the Wayland note is a passing message at the icon (a window of its own that
    takes no focus), not a box."""

    def setUp(self):
        self.display = harness.Display(tray=True)
        self.addCleanup(self.display.stop)
        self.session = self.holder = None
        self.addCleanup(self.end)

    def balloon(self):
        icon = harness.wait_until(lambda: xh.tray_icon(self.display, self.app.proc.pid),
                                  "the icon in the tray host")
        return xh.popup(self.display, self.app.proc.pid, icon)

    def test_the_note_is_a_tray_message_only_on_wayland(self):
        for wayland in (True, False):
            with self.subTest(wayland=wayland):
                env = {"WAYLAND_DISPLAY": "wayland-brelvia-test"} if wayland else {}
                self.start_with(devices=(), env=env)
                if wayland:
                    harness.wait_until(self.balloon, "the message at the tray icon")
                    self.assertTrue(self.holder.has_focus())
                else:
                    time.sleep(OBSERVE_SECONDS)
                    self.assertIsNone(self.balloon())
                self.assertEqual(self.display.search(harness.BOX_TITLE, pid=self.app.proc.pid),
                                 [])


class WindowOnlyTest(EvdevTestCase):
    def test_without_a_source_the_windows_own_keys_are_the_hot_key(self):
        keyboard, = self.start_with(args=("--hotkey-source=none",))
        self.said("hot key: none (chosen)")
        keyboard.tap(ev.KEY_ESC)
        xh.tap(self.display, "Escape")  # into the focus holder
        self.assert_nothing()
        self.display.key(self.app.wid, "Escape")
        self.wait_line(["OPEN"])
        self.assertEqual(self.history.settled(), ["OPEN"])


class PressTest(EvdevTestCase):
    def test_tap_keys_and_the_next_tap_releases_with_nothing_grabbed(self):
        keyboard, = self.start_with()
        keyboard.tap(ev.KEY_ESC)
        self.wait_line(["OPEN"])
        self.assert_keyed()
        keyboard.tap(ev.KEY_ESC)
        self.wait_line(["OPEN", "CLOSE"])
        self.assertEqual(self.history.settled(), ["OPEN", "CLOSE"])
        self.assertEqual(self.inputs.grabs(), [])

    def test_a_release_and_the_next_press_read_together_still_count(self):
        # Down, then (while the program was busy) up, down and maybe up again in one read.
        cases = [
            ("tap", False, (False, True, False), ["OPEN", "CLOSE"]),
            ("press held", False, (False, True), ["OPEN", "CLOSE"]),
            ("hold to talk, tap", True, (False, True, False), ["OPEN", "CLOSE", "OPEN", "CLOSE"]),
            ("hold to talk, press held", True, (False, True), ["OPEN", "CLOSE", "OPEN"]),
        ]
        for name, hold, queued, line in cases:
            with self.subTest(case=name):
                keyboard, = self.start_with(hold=hold)
                keyboard.key(ev.KEY_ESC, True)
                self.wait_line(["OPEN"])
                keyboard.changes(ev.KEY_ESC, *queued)
                self.wait_line(line)
                self.assertEqual(self.history.settled(), line)

    def test_the_same_key_held_on_two_keyboards_is_one_press(self):
        # Each change is given time to be read on its own: the program reads what it finds
        # queued device by device, not in the order the devices saw it.
        first, second = self.start_with(devices=(ev.KEYBOARD, ev.KEYBOARD))
        first.key(ev.KEY_ESC, True)
        self.wait_line(["OPEN"])
        for device, down in ((second, True), (second, False), (first, False)):
            device.key(ev.KEY_ESC, down)
            time.sleep(OBSERVE_SECONDS)
        self.assertEqual(self.history.settled(), ["OPEN"])

    def test_held_key_toggles_once(self):
        keyboard, = self.start_with()
        keyboard.key(ev.KEY_ESC, True)
        self.wait_line(["OPEN"])
        time.sleep(OBSERVE_SECONDS)
        keyboard.key(ev.KEY_ESC, False)
        self.assertEqual(self.history.settled(), ["OPEN"])

    def test_hold_to_talk(self):
        keyboard, = self.start_with(hold=True)
        keyboard.key(ev.KEY_ESC, True)
        self.wait_line(["OPEN"])
        keyboard.key(ev.KEY_ESC, False)
        self.wait_line(["OPEN", "CLOSE"])
        self.assertEqual(self.history.settled(), ["OPEN", "CLOSE"])

    def test_left_shift_ignores_right_shift(self):
        keyboard, = self.start_with(hot_key_row=ROW_LEFT_SHIFT)
        keyboard.key(ev.KEY_RIGHTSHIFT, True)
        self.assert_nothing()
        keyboard.key(ev.KEY_RIGHTSHIFT, False)
        keyboard.tap(ev.KEY_LEFTSHIFT)
        self.wait_line(["OPEN"])

    def test_keypad_digit_only_while_the_num_lock_led_is_lit(self):
        for row in (ROW_KEYPAD_1, ROW_END):
            with self.subTest(row=row):
                keyboard, = self.start_with(hot_key_row=row)
                keyboard.tap(ev.KEY_KP1)  # Num Lock dark: the keypad's 1 is End
                if row == ROW_END:
                    self.wait_line(["OPEN"])
                else:
                    self.assert_nothing()
                keyboard.led(ev.LED_NUML, True)
                keyboard.tap(ev.KEY_KP1)  # Num Lock lit: the keypad's 1 is the digit
                self.wait_line(["OPEN"])
                # Each row toggled exactly once: End while dark, the digit while lit.
                self.assertEqual(self.history.settled(), ["OPEN"])

    def test_mouse_buttons_side_buttons_are_not_the_middle_one(self):
        keyboard, mouse = self.start_with(devices=(ev.KEYBOARD, ev.MOUSE),
                                          hot_key_row=ROW_MIDDLE_MOUSE)
        mouse.move()
        for side in (ev.BTN_SIDE, ev.BTN_EXTRA, ev.BTN_LEFT):
            mouse.tap(side)
        self.assert_nothing()
        mouse.tap(ev.BTN_MIDDLE)
        self.wait_line(["OPEN"])


class AppendedRowsTest(EvdevTestCase):
    def test_side_buttons_and_a_pedal_sending_f13(self):
        # Each row keys at its own button or key and releases at the next press, while the
        # other side button, the middle one and F12 do nothing.
        cases = [
            ("X1 mouse button", 70, ev.MOUSE, ev.BTN_SIDE, (ev.BTN_EXTRA, ev.BTN_MIDDLE)),
            ("X2 mouse button", 71, ev.MOUSE, ev.BTN_EXTRA, (ev.BTN_SIDE, ev.BTN_MIDDLE)),
            ("F13 key", 72, ev.PEDAL, ev.KEY_F13, (ev.KEY_F12,)),
        ]
        for name, row, device, own, others in cases:
            with self.subTest(row=name):
                keyboard, switch = self.start_with(devices=(ev.KEYBOARD, device),
                                                   hot_key_row=row)
                for other in others:
                    switch.tap(other)
                self.assert_nothing()
                switch.tap(own)
                self.wait_line(["OPEN"])
                switch.tap(own)
                self.wait_line(["OPEN", "CLOSE"])
                self.assertEqual(self.history.settled(), ["OPEN", "CLOSE"])


class HotPlugTest(EvdevTestCase):
    def test_foot_switch_plugged_in_after_start_and_pulled_out(self):
        keyboard, = self.start_with(hot_key_row=ROW_F12)
        switch = self.inputs.plug(ev.FOOT_SWITCH)
        # The program opens it as it appears; a press right away may come before that.
        harness.wait_until(lambda: self._press_counts(switch), "the foot switch to key the line")
        switch.unplug()
        keyboard.tap(ev.KEY_F12)  # the keyboard's F12 goes on working
        self.wait_line(["OPEN", "CLOSE"])
        self.assertTrue(self.app.proc.poll() is None)

    def _press_counts(self, switch):
        switch.tap(ev.KEY_F12)
        try:
            harness.wait_until(lambda: self.history.toggles(), "a toggle", timeout=1.0)
        except harness.HarnessError:
            return False
        return self.history.settled() == ["OPEN"]


class LearnedButtonTest(EvdevTestCase):
    def test_a_pedals_button_no_row_has_is_learned_and_keys(self):
        _, pedal = self.start_with(devices=(ev.KEYBOARD, BUTTON_PEDAL), hot_key_row=ROW_F13)
        choose_learn_row(self, self.app)
        pedal.tap(BTN_0)
        self.said(LEARNED + "BTN_0")
        self.assert_nothing()  # the press that taught
        pedal.tap(BTN_0)
        self.wait_line(["OPEN"])
        pedal.tap(BTN_0)
        self.wait_line(["OPEN", "CLOSE"])
        self.app.close()
        self.assertEqual(self.app.wait_exit(), 0)
        stored = settings_helpers.stored(settings_helpers.config_file(self.session))
        self.assertEqual(stored.get("HotKeyLearned"), "ev 256 BTN_0")


if __name__ == "__main__":
    unittest.main()
