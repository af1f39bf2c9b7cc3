"""The foot switch on a serial port's status line, end to end: the fake modem changes CTS, DSR,
DCD or RI on request (and traces each change), the real program waits for the changes on a
thread of its own and keys the window's port while the switch is pressed. On another port
(opened only for reading, its RTS and DTR raised only with `power`) and on the keying port
itself; a bouncing contact keys once; an unplugged switch port releases what it keyed, is
reported once, and works again when it is back. One changed in the "Station..." dialog is
watched at once, its predecessor's keying released."""

import time
import unittest

import harness
from test_ptt import PttTestCase
from test_targets import write_settings
import test_tray

OBSERVE_SECONDS = 1.0
MS = 1_000_000  # ns


class FootSwitchTestCase(PttTestCase):
    def start_switch(self, foot, initial=None, tray=False, **values):
        """The window keys ttyBRV0 (DTR, the first-run line); the switch is `foot` (the value of
        FootSwitch=), its lines set to `initial` before the start; a second adapter is
        ttyBRV1. With `tray`, a tray host (self.sni) shows the program's menu."""
        self.session = harness.Session(self.display, audio=True, adapters={"PEDAL": "ttyBRV1"})
        self.session.extra_env.update(harness.ENGLISH)
        self.addCleanup(self.session.cleanup)
        if tray:
            self.sni = test_tray.StatusNotifierHost()
            self.addCleanup(self.sni.stop)
            self.session.extra_env["DBUS_SESSION_BUS_ADDRESS"] = self.sni.address
        self.pedal = self.session.adapters[1]
        write_settings(self.session, CommPort="ttyBRV0", FootSwitch=foot, **values)
        for adapter in self.session.adapters if initial else []:
            adapter.status(initial)
        self.app = harness.App(self.session, self.program)
        self.app.wait_window()
        if tray:
            harness.wait_until(lambda: self.sni.ask("item") != "-", "the item to register")
        return self.app

    def dtr_changes(self, adapter=None):
        """(ns, DTR) of each change of the window port's DTR (or `adapter`'s)."""
        out, last = [], 0
        for e in (adapter or self.session.adapters[0]).trace.events():
            if e["dtr"] != last:
                out.append((e["ns"], e["dtr"]))
                last = e["dtr"]
        return out

    def wait_dtr(self, levels):
        harness.wait_until(lambda: [d for _, d in self.dtr_changes()] == levels,
                           f"the window port's DTR to go {levels}; it went "
                           f"{[d for _, d in self.dtr_changes()]}; the program said "
                           f"{self.session.stderr_text()[-1000:]!r}")

    def settled_dtr(self):
        time.sleep(OBSERVE_SECONDS)
        return [d for _, d in self.dtr_changes()]

    def status_events(self, adapter, op):
        return [e["ns"] for e in adapter.trace.events() if e["op"] == op]


class OtherPortTest(FootSwitchTestCase):
    def test_keyed_while_pressed_on_each_line_and_polarity(self):
        cases = [
            ("CTS", "CTS=0", "CTS=1", "CTS=0"),
            ("-DSR", "DSR=1", "DSR=0", "DSR=1"),
            ("DCD", "DCD=0", "DCD=1", "DCD=0"),
            ("RI", "RI=0", "RI=1", "RI=0"),
        ]
        for line, idle, press, release in cases:
            with self.subTest(line=line):
                self.start_switch(f"ttyBRV1 {line}", idle)
                self.assertEqual(self.settled_dtr(), [], "an idle switch keys nothing")
                self.pedal.status(press)
                self.wait_dtr([1])
                self.assertTrue(self.app.on_air())
                self.pedal.status(release)
                self.wait_dtr([1, 0])
                self.assertEqual(self.settled_dtr(), [1, 0])
                # Opened for reading only: its own lines never rose.
                self.assertEqual(self.dtr_changes(self.pedal), [])
                self.session.cleanup()

    def test_press_to_line_follows_the_traced_change(self):
        self.start_switch("ttyBRV1 CTS", "CTS=0")
        self.pedal.status("CTS=1")
        self.wait_dtr([1])
        pressed, = self.status_events(self.pedal, "CTS1")
        keyed = self.dtr_changes()[0][0]
        self.assertGreater(keyed, pressed, "keyed after the press, not before")
        print(f"foot switch: press to line {(keyed - pressed) / MS:.2f} ms")

    def test_power_raises_rts_and_dtr_of_the_switch_port(self):
        self.start_switch("ttyBRV1 CTS power", "CTS=0")
        harness.wait_until(lambda: ("TIOCMBIS", "RTS+DTR", 1, 1) in self.pedal.trace.states(),
                           "the switch's port powered")
        self.assertEqual(self.pedal.trace.last_state(), (1, 1))
        self.assertEqual(self.settled_dtr(), [], "the window's port stays released")
        self.pedal.status("CTS=1")
        self.wait_dtr([1])
        self.assertEqual(self.pedal.trace.last_state(), (1, 1), "still powered while keyed")

    def test_a_bouncing_contact_keys_once_and_releases_once(self):
        self.start_switch("ttyBRV1 CTS", "CTS=0")
        bounce = ["after=300"] * 4
        self.pedal.status("CTS=1", *[f"CTS={i % 2} {b}" for i, b in enumerate(bounce)])
        self.wait_dtr([1])
        self.assertEqual(self.settled_dtr(), [1])
        self.assertEqual(len(self.status_events(self.pedal, "CTS1")), 3, "the bounce happened")
        self.pedal.status("CTS=0", *[f"CTS={(i + 1) % 2} {b}" for i, b in enumerate(bounce)])
        self.wait_dtr([1, 0])
        self.assertEqual(self.settled_dtr(), [1, 0])

    def test_with_vox_enabled_the_switch_does_nothing(self):
        app = self.start_switch("ttyBRV1 CTS", "CTS=0")
        time.sleep(0.5)  # the window's first picture
        selector = app.control_pixels("cbHotKey")
        app.click("cbEnabledVOX")
        # VOX on greys the hot key selector: the click handler has run by then.
        harness.wait_until(lambda: app.control_pixels("cbHotKey") != selector, "VOX on")
        self.pedal.status("CTS=1")
        self.assertEqual(self.settled_dtr(), [])

    def test_an_unplugged_switch_port_releases_is_said_once_and_works_when_back(self):
        self.start_switch("ttyBRV1 CTS", "CTS=0")
        self.pedal.status("CTS=1")
        self.wait_dtr([1])
        self.session.unplug(self.app.proc, self.pedal)
        self.wait_dtr([1, 0])
        time.sleep(2.0)  # several tries to open it again: still one report
        said = [line for line in self.session.stderr_text().splitlines() if "ttyBRV1" in line]
        self.assertEqual(len(said), 1, said)
        self.session.plug(self.app.proc, self.pedal, "ttyBRV1")
        self.pedal.status("CTS=0")
        time.sleep(OBSERVE_SECONDS)  # the watch opens the port again
        self.pedal.status("CTS=1")
        self.wait_dtr([1, 0, 1])
        self.assertTrue(self.app.proc.poll() is None)


class TrayMenuTest(FootSwitchTestCase):
    def test_the_tray_menu_names_the_switch(self):
        self.start_switch("ttyBRV1 -cts", tray=True)
        sni = self.sni
        self.assertEqual(sni.ask("menu").split("|"),
                         ["Hold to talk", "Add rigctld...", "Transmit time-out", "Microphone",
                          "Station...", "Foot switch: ttyBRV1 -CTS",
                          test_tray.MenuTest.CLOSE_CAPTION])


class DialogChangeTest(FootSwitchTestCase):
    def keys(self, *keys):
        for key in keys:
            self.display.run("xdotool", "key", "--clearmodifiers", key)

    def test_a_switch_changed_in_the_dialog_is_watched_without_a_restart(self):
        app = self.start_switch("ttyBRV1 DSR", "DSR=0", tray=True)
        sni = self.sni
        self.pedal.status("CTS=0")
        self.pedal.status("DSR=1")
        self.wait_dtr([1])
        # The line from DSR to CTS, the old switch held down meanwhile.
        items = sni.ask("menu").split("|")
        self.assertEqual(sni.ask(f"click {items.index('Station...')}"), "ok")
        dialog = harness.wait_until(
            lambda: (self.display.search("Station", pid=app.proc.pid) or [None])[0],
            "the station dialog")
        self.display.focus(dialog)
        self.keys("alt+p", "Tab", "Up", "alt+o")
        harness.wait_until(lambda: not self.display.search("Station", pid=app.proc.pid),
                           "the dialog to close")
        self.wait_dtr([1, 0])
        harness.wait_until(lambda: "Foot switch: ttyBRV1 CTS" in sni.ask("menu").split("|"),
                           f"the tray to name the new switch; it shows {sni.ask('menu')!r}")
        self.pedal.status("DSR=0")
        self.assertEqual(self.settled_dtr(), [1, 0], "the old switch is no longer watched")
        self.pedal.status("CTS=1")
        self.wait_dtr([1, 0, 1])
        self.pedal.status("CTS=0")
        self.wait_dtr([1, 0, 1, 0])


class KeyingPortTest(FootSwitchTestCase):
    def test_the_keying_port_itself_keying_leaves_the_reading_alone(self):
        self.start_switch("ttyBRV0 -DSR", "DSR=1")
        port = self.session.adapters[0]
        for round_ in range(2):
            with self.subTest(round=round_):
                port.status("DSR=0")
                self.wait_dtr([1, 0] * round_ + [1])
                port.status("DSR=1")
                self.wait_dtr([1, 0] * (round_ + 1))
        self.assertEqual(self.settled_dtr(), [1, 0, 1, 0])


if __name__ == "__main__":
    unittest.main()
