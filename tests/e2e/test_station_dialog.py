"""The tray menu's "Station...", driven as an operator would: the real program with a
StatusNotifierItem host, the dialog filled from the keyboard, OK, and ptt.ini after the close.
While the dialog is open the hot key still keys and releases the window's target, and choosing
the item again opens no second dialog. The foot switch's line of the dialog is kept as written
while left alone, refused when it would power a port that keys, and stored once edited. A screen
reader finds every control named."""

import os
import time
import unittest

import harness
import settings_helpers
import x11_helpers as xh
from test_accessibility import AtSpi
from test_tray import StatusNotifierHost

TITLE = "Station"
ITEM = "Station..."
ROW_F12 = 59
# The window's target is the first adapter; the second is free for an output.
TTYS = "ttyBRV0 ttyBRV1"
# Spelled as no dialog would write it (on a port that is not there: its watch opens nothing
# the trace would show): left alone, it is kept so.
KEPT_FOOT_SWITCH = "ttyBRV5  cts"
# From a row's target to its lead: RTS, RTS low, DTR, DTR low, GPIO pin, GPIO low, lead.
TABS_TO_LEAD = 7


class StationTestCase(unittest.TestCase):
    title, item = TITLE, ITEM

    def setUp(self):
        self.display = harness.Display()
        self.addCleanup(self.display.stop)

    def start(self, atspi=None, locale=harness.ENGLISH, settings=""):
        bus = atspi.env["DBUS_SESSION_BUS_ADDRESS"] if atspi else None
        self.sni = StatusNotifierHost(address=bus)
        self.addCleanup(self.sni.stop)
        self.session = harness.Session(self.display, audio=True, ttys=TTYS)
        self.session.extra_env.update(locale)
        self.addCleanup(self.session.cleanup)
        if atspi:
            self.session.extra_env.update(atspi.program_env)
        self.session.extra_env["DBUS_SESSION_BUS_ADDRESS"] = self.sni.address
        folder = os.path.join(self.session.config, "brelvia")
        os.makedirs(folder)
        with open(os.path.join(folder, "ptt.ini"), "w") as f:
            f.write(f"[BRELVIA_SETUP]\nCommPort=ttyBRV0\nDTR=1\nHotKey={ROW_F12}\n{settings}")
        self.history = xh.LineHistory(self.session.trace)
        self.app = harness.App(self.session, harness.program())
        self.app.wait_window()
        harness.wait_until(lambda: self.sni.ask("item") != "-", "the item to register")
        return self.app

    def dialogs(self):
        return self.display.search(self.title, pid=self.app.proc.pid)

    def open_dialog(self):
        items = self.sni.ask("menu").split("|")
        self.assertEqual(self.sni.ask(f"click {items.index(self.item)}"), "ok")
        return harness.wait_until(lambda: (self.dialogs() or [None])[0], "the station dialog")

    def keys(self, *keys):
        for key in keys:
            self.display.run("xdotool", "key", "--clearmodifiers", key)

    def type(self, text):
        """Replaces the focused field's text with `text`."""
        self.keys("ctrl+a")
        self.display.run("xdotool", "type", "--delay", "20", text)

    def add_row(self, dialog):
        """Chooses "Add output" by its key; the new row's target has the focus once it shows."""
        height = self.display.geometry(dialog)[3]
        self.display.focus(dialog)
        self.keys("alt+a")
        harness.wait_until(lambda: self.display.geometry(dialog)[3] > height, "the new row")
        self.display.focus(dialog)

    def accessible_tree(self, atspi, name):
        """The accessible tree once a node named `name` is in it."""
        def with_node():
            nodes = atspi.tree() or []
            return nodes if any(n["name"] == name for n in nodes) else None
        return harness.wait_until(with_node, f"{name!r} in the accessible tree")

    def wait_closed(self):
        harness.wait_until(lambda: not self.dialogs(), "the dialog to close")

    def closed_file(self):
        self.app.close()
        self.assertEqual(self.app.wait_exit(), 0)
        return settings_helpers.stored(settings_helpers.config_file(self.session))

    def wait_line(self, toggles):
        harness.wait_until(lambda: self.history.toggles() == toggles,
                           f"the line changes {toggles}")


class StationDialogTest(StationTestCase):
    def test_an_output_filled_in_from_the_keyboard_is_stored_at_the_close(self):
        self.start(settings=f"FootSwitch={KEPT_FOOT_SWITCH}\n")
        dialog = self.open_dialog()
        # The dialog leaves the program's timers running: the hot key keys and releases.
        xh.tap(self.display, "F12")
        self.wait_line(["OPEN"])
        xh.tap(self.display, "F12")
        self.wait_line(["OPEN", "CLOSE"])
        # Chosen again, the item brings the open dialog forward and opens none besides.
        items = self.sni.ask("menu").split("|")
        self.assertEqual(self.sni.ask(f"click {items.index(self.item)}"), "ok")
        time.sleep(1)
        self.assertEqual(self.dialogs(), [dialog])

        self.add_row(dialog)
        self.type("ttyBRV1")
        self.keys(*["Tab"] * TABS_TO_LEAD)
        self.type("25")
        self.keys("Tab")
        self.type("40")
        self.keys("alt+t")  # the push-to-talk tail
        self.type("150")
        self.keys("alt+o")
        self.wait_closed()
        stored = self.closed_file()
        self.assertEqual(stored.get("Output1"), "ttyBRV1 RTS lead 25 tail 40")
        self.assertEqual(stored.get("PttTail"), "150")
        self.assertEqual(stored.get("CommPort"), "ttyBRV0")
        self.assertEqual(stored.get("FootSwitch"), KEPT_FOOT_SWITCH)

    def test_a_foot_switch_powering_a_port_that_keys_is_refused_and_another_stored(self):
        self.start()
        dialog = self.open_dialog()
        self.display.focus(dialog)
        self.keys("alt+p")  # the foot switch's port
        self.type("ttyBRV0")
        # The line (CTS, then DSR), low, power.
        self.keys("Tab", "Down", "Tab", "space", "Tab", "space", "alt+o")
        harness.read_box(self.app, "A port that keys the transmitter cannot power the foot switch: "
                                   "Foot switch (ttyBRV0)")
        self.assertEqual(self.dialogs(), [dialog])
        self.display.focus(dialog)
        self.keys("alt+p")
        self.type("ttyBRV1")
        self.keys("alt+o")
        self.wait_closed()
        self.assertEqual(self.closed_file().get("FootSwitch"), "ttyBRV1 -DSR power")

    def test_cancel_changes_nothing_and_the_windows_target_is_refused(self):
        self.start()
        dialog = self.open_dialog()
        self.add_row(dialog)
        self.type("ttyBRV0")
        self.keys("alt+o")
        harness.read_box(self.app, "This target is the one chosen in the window: Output 1 (ttyBRV0)")
        self.assertEqual(self.dialogs(), [dialog])
        self.display.focus(dialog)
        self.keys("Escape")
        self.wait_closed()
        stored = self.closed_file()
        self.assertNotIn("Output1", stored)
        self.assertNotIn("PttTail", stored)


class StationAccessibilityTest(StationTestCase):
    def test_every_control_of_the_dialog_is_named(self):
        display_env = self.display.env()
        atspi = AtSpi(display_env)
        self.addCleanup(atspi.stop)
        self.start(atspi)
        dialog = self.open_dialog()
        self.add_row(dialog)
        nodes = self.accessible_tree(atspi, "Output 1 target")
        named = {(n["role"], n["name"]) for n in nodes}
        for role, name in [("combo box", "Output 1 target"), ("check box", "Output 1 RTS"),
                           ("check box", "Output 1 RTS low"), ("check box", "Output 1 DTR"),
                           ("check box", "Output 1 DTR low"), ("combo box", "Output 1 GPIO pin"),
                           ("check box", "Output 1 GPIO low"), ("text", "Output 1 lead (ms)"),
                           ("text", "Output 1 tail (ms)"), ("push button", "Output 1 Remove"),
                           ("push button", "Add output"), ("text", "Push-to-talk tail (ms)"),
                           ("check box", "RTS low"), ("check box", "DTR low"),
                           ("check box", "GPIO low"), ("combo box", "Foot switch port"),
                           ("combo box", "Foot switch line"), ("check box", "Foot switch low"),
                           ("check box", "Foot switch power"), ("push button", "OK"),
                           ("push button", "Cancel")]:
            self.assertIn((role, name), named)
        # The targets offered are the port list's.
        target = [i for i, n in enumerate(nodes) if n["name"] == "Output 1 target"][0]
        offered = [n["name"] for n in nodes[target + 1:target + 8]]
        self.assertIn("ttyBRV0", offered)
        self.assertIn("ttyBRV1", offered)
        self.keys("Escape")
        self.wait_closed()


class StationInRussianTest(StationTestCase):
    """Where no language is chosen the dialog speaks the program's own Russian, as every text
    of the program does: its item and title, its rows' and controls' names."""
    title, item = "Станция", "Станция..."

    def test_the_dialog_and_its_names_are_russian(self):
        atspi = AtSpi(self.display.env())
        self.addCleanup(atspi.stop)
        self.start(atspi, locale={}, settings="Output1=ttyBRV1 RTS lead 25\n")
        self.open_dialog()
        nodes = self.accessible_tree(atspi, "Выход 1 цель")
        named = {(n["role"], n["name"]) for n in nodes}
        for role, name in [("combo box", "Выход 1 цель"), ("check box", "Выход 1 RTS низкий"),
                           ("combo box", "Выход 1 вывод GPIO"),
                           ("text", "Выход 1 опережение (мс)"), ("text", "Выход 1 хвост (мс)"),
                           ("push button", "Выход 1 Убрать"), ("push button", "Добавить выход"),
                           ("text", "Хвост передачи (мс)"), ("check box", "DTR низкий"),
                           ("push button", "Отмена")]:
            self.assertIn((role, name), named)
        self.keys("Escape")
        self.wait_closed()


if __name__ == "__main__":
    unittest.main()
