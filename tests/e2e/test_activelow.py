"""Lines that key by going low (ActiveLow in ptt.ini), end to end: the real program keys the fake
serial port, whose trace follows the kernel's rules for DTR and RTS (raised at an open at a
speed other than 0, dropped at a change to 0 and at the last close with HUPCL, the dead
program's last close included); an active-low line is low in that trace only while keyed,
through the open, the keying, the release (after which the port stays open, released), the
close, an unplug, a kill and a crash. Killed while keyed, the release guard, which holds the
port, brings the line high. An active-low GPIO pin is keyed low, and the release guard drives
it high after a kill."""

import signal
import termios

import harness
from test_guard import GuardTestCase
from test_ptt import PttTestCase
from test_settings_survival import CrashingApp
from test_targets import INTERFACE, write_settings

# ActiveLow=RTS with RTS ticked and DTR not, on an adapter just plugged in (speed 9600): the
# kernel raises both at the open; the speed is kept (a change to 0 would drop RTS), DTR is
# dropped and RTS raised by the line settings, then RTS is brought low to key.
KEYED_RTS_LOW = [
    ("OPEN", None, 1, 1),
    ("TIOCMBIC", "DTR", 1, 0),
    ("TIOCMBIS", "RTS", 1, 0),
    ("TIOCMBIC", "RTS", 0, 0),
    ("TIOCMBIC", "DTR", 0, 0),
]
# Its release: DTR dropped, RTS raised; the port stays open, released.
RELEASED_RTS_LOW = [
    ("TIOCMBIC", "DTR", 0, 0),
    ("TIOCMBIS", "RTS", 1, 0),
]
# The next keying of the port held open: no open, the lines only.
REKEYED_RTS_LOW = [
    ("TIOCMBIC", "RTS", 0, 0),
    ("TIOCMBIC", "DTR", 0, 0),
]
# The end of the program with the port held: its close releases again and leaves RTS high
# (HUPCL clear).
CLOSED_RTS_LOW = [
    ("TIOCMBIC", "DTR", 1, 0),
    ("TIOCMBIS", "RTS", 1, 0),
    ("CLOSE", None, 1, 0),
]
# RTS active-high and DTR active-low, both ticked, on a port at speed 0 whose last release
# left DTR high: keyed is RTS high and DTR low, released RTS low and DTR high.
KEYED_MIXED = [
    ("OPEN", None, 0, 1),
    ("TIOCMBIS", "RTS+DTR", 1, 1),
    ("TIOCMBIS", "RTS", 1, 1),
    ("TIOCMBIC", "DTR", 1, 0),
]
RELEASED_MIXED = [
    ("TIOCMBIS", "DTR", 1, 1),
    ("TIOCMBIC", "RTS", 0, 1),
]

# The release of RTS keyed high, with DTR not ticked, as ever.
RELEASED_DTR_RTS_HIGH = [("TIOCMBIC", "DTR", 1, 0), ("TIOCMBIC", "RTS", 0, 0),
                         ("CLOSE", None, 0, 0)]

LINES = {"RTS": 2, "DTR": 3}  # the place of each line in a trace state


def lows_outside_keying(states, line):
    """The events at which `line` is low although no keying holds it: a keying brings it low
    with a TIOCMBIC naming it, and its release raises it with a TIOCMBIS naming it; the
    adapter's loss of power (UNPLUG) and what follows until the next open are no program's."""
    keyed, powerless, bad = False, False, []
    for i, (op, arg, *_) in enumerate(states):
        named = arg is not None and line in arg.split("+")
        if op == "TIOCMBIC" and named:
            keyed = True
        elif op == "TIOCMBIS" and named:
            keyed = False
        elif op == "UNPLUG":
            powerless = True
        elif op == "OPEN":
            powerless = keyed = False
        if not states[i][LINES[line]] and not keyed and not powerless:
            bad.append((i, states[i]))
    return bad


class ActiveLowTestCase(PttTestCase):
    def start_low(self, port_speed=termios.B9600, levels=None, crash_at=None, **settings):
        if getattr(self, "session", None):
            self.session.cleanup()
        self.session = harness.Session(self.display, audio=True, port_speed=port_speed)
        self.addCleanup(self.session.cleanup)
        if levels:
            self.session.adapters[0].set_levels(*levels)
        write_settings(self.session, **dict({"CommPort": "ttyBRV0"}, **settings))
        if crash_at:
            # The crash library in front of the fakes: it sees the line requests the fake modem
            # answers itself.
            app = CrashingApp(self.session, self.program, crash_at, first=True)
        else:
            app = harness.App(self.session, self.program)
        app.wait_window()
        return app

    def states(self):
        """The line events of the port, without the release guard's: the guard is handed the
        port while it is keyed (RECEIVED) and closes its copy once the port is released, at a
        moment of its own; a close while another holds the port (LAST=0) moves no line."""
        return [(e["op"], e["arg"], e["rts"], e["dtr"]) for e in self.session.trace.events()
                if e["op"] != "RECEIVED" and not (e["op"] in ("CLOSE", "EXITCLOSE") and
                                                  e["last"] == 0)]

    def wait_states(self, expected, what):
        harness.wait_until(lambda: self.states() == expected, what)

    def assert_low_only_while_keyed(self, line):
        self.assertEqual(lows_outside_keying(self.states(), line), [], self.states())


class ActiveLowSerialTest(ActiveLowTestCase):
    def test_rts_low_keys_low_and_is_high_from_the_open_through_every_close(self):
        app = self.start_low(ActiveLow="RTS", RTS="1", DTR="0")
        expected = []
        for keying in (1, 2):
            app.click("btnPTT")
            expected += KEYED_RTS_LOW if keying == 1 else REKEYED_RTS_LOW
            harness.wait_until(lambda: self.states() == expected and app.on_air(),
                               f"keying {keying}")
            app.click("btnPTT")
            expected += RELEASED_RTS_LOW
            harness.wait_until(lambda: self.states() == expected and not app.on_air(),
                               f"release {keying}")
        self.assertEqual(self.session.trace.events()[0]["op"], "OPEN")
        self.assertEqual([e["op"] for e in self.session.trace.events()].count("OPEN"), 1)
        # A close while keyed releases it the same way, then closes the port.
        app.click("btnPTT")
        expected += REKEYED_RTS_LOW
        harness.wait_until(lambda: self.states() == expected and app.on_air(), "keying 3")
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.states(), expected + RELEASED_RTS_LOW + CLOSED_RTS_LOW)
        self.assertEqual(self.session.trace.events()[-1]["hupcl"], 0)
        self.assert_low_only_while_keyed("RTS")
        self.assertEqual(self.session.adapters[0].levels(), (1, 0))
        self.assertFalse(self.session.port.hupcl())
        self.assertEqual(self.session.port.speed(), termios.B9600)

    def test_mixed_polarity_keys_rts_high_and_dtr_low_together(self):
        app = self.start_low(port_speed=termios.B0, levels=(0, 1), ActiveLow="dtr", RTS="1",
                             DTR="1")
        app.click("btnPTT")
        harness.wait_until(lambda: self.states() == KEYED_MIXED and app.on_air(), "the keying",
                           timeout=20)
        app.click("btnPTT")
        self.wait_states(KEYED_MIXED + RELEASED_MIXED, "the release")
        self.assert_low_only_while_keyed("DTR")
        self.assertEqual(self.session.adapters[0].levels(), (0, 1))
        self.assertEqual(self.session.port.speed(), termios.B0)

    def test_a_kill_while_released_leaves_the_line_high(self):
        app = self.start_low(ActiveLow="RTS", RTS="1", DTR="0")
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air(), "the keying")
        app.click("btnPTT")
        self.wait_states(KEYED_RTS_LOW + RELEASED_RTS_LOW, "the release")
        app.proc.send_signal(signal.SIGKILL)
        self.assertEqual(app.wait_exit(), -signal.SIGKILL)
        # The kernel's close of the dead program's port, which leaves the lines (HUPCL clear).
        self.wait_states(KEYED_RTS_LOW + RELEASED_RTS_LOW + [("EXITCLOSE", None, 1, 0)],
                         "the dead program's last close")
        self.assertEqual(self.session.adapters[0].levels(), (1, 0))

    def test_a_kill_while_keyed_leaves_the_guard_to_bring_the_line_high(self):
        app = self.start_low(ActiveLow="RTS", RTS="1", DTR="0")
        app.click("btnPTT")
        harness.wait_until(lambda: self.states() == KEYED_RTS_LOW and app.on_air(), "the keying")
        harness.wait_until(lambda: "RECEIVED" in [e["op"] for e in self.session.trace.events()],
                           "the port handed to the guard")
        app.proc.send_signal(signal.SIGKILL)
        self.assertEqual(app.wait_exit(), -signal.SIGKILL)
        harness.wait_until(lambda: self.session.guards() == [], "the guard to end")
        # The guard moves only the keyed line: RTS high again; then its close, the last.
        self.assertEqual(self.states()[len(KEYED_RTS_LOW):],
                         [("TIOCMBIS", "RTS", 1, 0), ("CLOSE", None, 1, 0)])
        self.assertEqual(self.session.trace.events()[-1]["hupcl"], 0)
        self.assert_low_only_while_keyed("RTS")
        self.assertEqual(self.session.adapters[0].levels(), (1, 0))

    def test_a_crash_with_the_port_open_and_released_leaves_the_line_high(self):
        # The crash right after the first change of the line settings (HUPCL cleared), right
        # after the open raised RTS, and right after the release raised it again.
        for step, presses in (("tcsetattr:1", 1), ("tiocmbis:1", 1), ("tiocmbis:2", 2)):
            with self.subTest(step=step):
                app = self.start_low(port_speed=termios.B0, levels=(1, 0), crash_at=step,
                                     ActiveLow="RTS", RTS="1", DTR="0")
                app.click("btnPTT")
                if presses == 2:
                    harness.wait_until(lambda: app.on_air(), "the keying")
                    app.click("btnPTT")
                self.assertEqual(app.wait_exit(), -signal.SIGKILL)
                # The dead program's last close; or, where the guard held the port by then
                # (the crash in the release), the guard's release and close.
                harness.wait_until(lambda: self.session.guards() == [] and
                                   self.states()[-1][0] in ("EXITCLOSE", "CLOSE"),
                                   "the last close")
                self.assertEqual(self.session.trace.events()[-1]["hupcl"], 0)
                self.assert_low_only_while_keyed("RTS")
                self.assertEqual(self.session.adapters[0].levels(), (1, 0))

    def test_unplugged_while_keyed_and_back_keys_low_again(self):
        app = self.start_low(ActiveLow="RTS", RTS="1", DTR="0")
        app.click("btnPTT")
        harness.wait_until(lambda: self.states() == KEYED_RTS_LOW and app.on_air(), "the keying")
        self.session.set_fault("unplugged")
        harness.wait_until(lambda: self.states()[-1][0] == "CLOSE", "the vanished port's close")
        # Without power the adapter drives no line; that is the adapter's, not the program's.
        self.assertEqual(self.states()[len(KEYED_RTS_LOW)], ("UNPLUG", None, 0, 0))
        harness.read_box(app, "Ошибка функции GetCommModemStatus.")
        self.session.set_fault("")
        after = len(self.states())
        app.click("btnPTT")
        harness.wait_until(lambda: self.states()[after:] == KEYED_RTS_LOW and app.on_air(),
                           "the keying after the plug")
        app.click("btnPTT")
        harness.wait_until(lambda: self.states()[after:] == KEYED_RTS_LOW + RELEASED_RTS_LOW,
                           "the release after the plug")
        self.assert_low_only_while_keyed("RTS")

    def test_an_unreadable_active_low_keys_every_line_high_as_before(self):
        app = self.start_low(port_speed=termios.B0, ActiveLow="RTS;DTR", RTS="1", DTR="0")
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air(), "the keying")
        app.click("btnPTT")
        harness.wait_until(lambda: self.states()[-1][0] == "CLOSE", "the release")
        # Keyed high and released low, as without the key, and said once.
        self.assertEqual(self.states(), [("OPEN", None, 0, 0), ("TIOCMBIC", "DTR", 0, 0),
                                         ("TIOCMBIS", "RTS", 1, 0), ("TIOCMBIS", "RTS", 1, 0),
                                         ("TIOCMBIC", "DTR", 1, 0)] + RELEASED_DTR_RTS_HIGH)
        self.assertEqual(self.session.trace.events()[-1]["hupcl"], 1)
        self.assertEqual(self.session.adapters[0].levels(), (0, 0))
        self.assertEqual(self.session.stderr_text().count('"ActiveLow=RTS;DTR"'), 1)


class ActiveLowGpioTest(GuardTestCase):
    HIGH = ("WRITE", "hidraw0", "00 00 04 04 00")
    LOW = ("WRITE", "hidraw0", "00 00 00 04 00")

    def test_an_active_low_pin_is_high_from_the_open_and_released_high_by_the_guard(self):
        app = self.start_with(hidraw=INTERFACE, CommPort="gpio:hidraw0", ActiveLow="GPIO")
        app.click("btnPTT")
        keyed = [("OPEN", "hidraw0", ""), self.HIGH, self.LOW]
        harness.wait_until(lambda: self.session.hid_events() == keyed and app.on_air(),
                           "the pin keyed low")
        app.click("btnPTT")
        released = keyed + [self.HIGH, ("CLOSE", "hidraw0", "")]
        harness.wait_until(lambda: self.session.hid_events() == released, "the pin released high")
        # Killed while keyed: the guard drives the pin high.
        app.click("btnPTT")
        harness.wait_until(lambda: self.session.hid_events() == released + keyed and app.on_air(),
                           "the second keying")
        app.proc.send_signal(signal.SIGKILL)
        guard = [("OPEN", "hidraw0", ""), self.HIGH, ("CLOSE", "hidraw0", "")]
        harness.wait_until(lambda: self.session.hid_events()[len(released + keyed):] == guard,
                           "the guard's release")
        self.assert_guard_ends()
        self.assertIn("released GPIO 3 (active low) of /dev/hidraw0", self.session.stderr_text())
