"""The window as a screen reader finds it: the real program with Qt's accessibility on, on a
private session bus where at-spi2-core's launcher starts the accessibility bus, read over AT-SPI
by atspi_probe.py. Every control is named by its label, no two alike; the on-air indicator's
name says the transmit state and the reader is told when it changes. The real Orca, on the same
buses, says each change of the transmit state, whatever changed it, and never reads the level
bar by itself."""

import json
import os
import subprocess
import tempfile
import threading
import unittest

import harness
import screenreader
import voice_helpers as vh
import x11_helpers as xh

# pyatspi is Debian's package, for the system's interpreter.
PROBE_PYTHON = "/usr/bin/python3"
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_probe.py")
APP_NAME = "brelvia"

# Role and name of each control of the window, as a screen reader says them.
CONTROLS = [
    ("combo box", "Port"),
    ("check box", "RTS"),
    ("check box", "DTR"),
    ("combo box", "Hot Key"),
    ("check box", "Minimize On Start"),
    ("push button", "Push to talk"),
    ("check box", "Enabled VOX"),
    ("spin button", "Sensitivity (%)"),
    ("spin button", "Delay level (ms)"),
    ("progress bar", "Microphone signal level"),
]
CONTROL_ROLES = {role for role, _ in CONTROLS}
# The labels that name a control, by the control's name.
LABELS = {"Port": "Port:", "Hot Key": "Hot Key:", "Sensitivity (%)": "Sensitivity (%):",
          "Delay level (ms)": "Delay level (ms):"}
RELEASED = "On AIR indicator: released"
ON_AIR = "On AIR indicator: on air"
# What Orca says of each change of the transmit state: the state in the window's words.
SAID_ON_AIR = "On AIR"
SAID_RELEASED = "Released"


def check_tools():
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        raise unittest.SkipTest("at-spi2-core is not installed")
    if subprocess.run([PROBE_PYTHON, "-c", "import pyatspi"],
                      capture_output=True).returncode != 0:
        raise unittest.SkipTest("python3-pyatspi is not installed")


class AtSpi:
    """A private session bus on which at-spi2-core's launcher starts the accessibility bus when
    a program asks for it, and atspi_probe.py reading it. `env` is the environment of the bus
    and the probe (with DISPLAY for an X program)."""

    def __init__(self, env):
        check_tools()
        self.home = tempfile.TemporaryDirectory(prefix="brelvia-a11y-")
        self.env = dict(env, HOME=self.home.name)
        self.bus, address = harness.start_session_bus(env=self.env, services=("org.a11y.Bus",))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # What the program under test needs to be read.
        self.program_env = {"DBUS_SESSION_BUS_ADDRESS": address,
                            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def tree(self):
        out = subprocess.run([PROBE_PYTHON, PROBE, "tree", APP_NAME], env=self.env,
                             capture_output=True, timeout=60, check=True).stdout
        return json.loads(out)

    def wait_tree(self):
        """The program's tree once it lists the window's controls."""
        def found():
            nodes = self.tree()
            return nodes if nodes and any(n["role"] == "push button" for n in nodes) else None
        return harness.wait_until(found, "the program's accessible tree")

    def listen(self):
        """A listener for changes of names and descriptions: returns its list of events, which
        fills as they come."""
        listener = subprocess.Popen([PROBE_PYTHON, PROBE, "events", APP_NAME], env=self.env,
                                    stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                    start_new_session=True)
        self.listener = listener
        if listener.stdout.readline().decode().strip() != "ready":
            raise harness.HarnessError("the AT-SPI listener did not start")
        events = []
        threading.Thread(target=lambda: events.extend(json.loads(line)
                                                      for line in listener.stdout),
                         daemon=True).start()
        return events

    def stop(self):
        listener = getattr(self, "listener", None)
        if listener:
            harness.kill_group(listener)
            listener.stdout.close()
        harness.kill_group(self.bus)
        self.bus.stdout.close()
        self.home.cleanup()


class ReadProgramCase(unittest.TestCase):
    """The program on the buses of an AtSpi."""

    def setUp(self):
        check_tools()
        self.display = harness.Display()
        self.addCleanup(self.display.stop)
        self.atspi = AtSpi(self.display.env())
        self.addCleanup(self.atspi.stop)
        self.session = harness.Session(self.display, audio=True)
        self.addCleanup(self.session.cleanup)
        self.session.extra_env.update(self.atspi.program_env)
        self.session.extra_env.update(harness.ENGLISH)
        self.before_program()
        self.app = harness.App(self.session, harness.program())
        self.app.wait_window()

    def before_program(self):
        pass


class AccessibilityTest(ReadProgramCase):

    def tree(self):
        return self.atspi.tree()

    def wait_tree(self):
        return self.atspi.wait_tree()

    def indicator(self, nodes):
        names = [n["name"] for n in nodes if n["role"] == "label" and
                 n["name"].startswith("On AIR")]
        self.assertEqual(len(names), 1, names)
        return names[0]

    def test_every_control_is_named_by_its_label_and_no_two_alike(self):
        nodes = self.wait_tree()
        controls = [(n["role"], n["name"]) for n in nodes if n["role"] in CONTROL_ROLES]
        self.assertCountEqual(controls, CONTROLS)
        for node in nodes:
            if node["name"] in LABELS and node["role"] in CONTROL_ROLES:
                # (The VOX group's title labels its controls as well.)
                self.assertIn(LABELS[node["name"]], node["labelled_by"], node)
        # A drop-down describes its current item.
        drop_downs = {n["name"]: n["description"] for n in nodes if n["role"] == "combo box"}
        self.assertEqual(drop_downs, {"Port": "ttyBRV0", "Hot Key": "ESC key"})
        # The labels themselves still read as the window shows them.
        label_names = {n["name"] for n in nodes if n["role"] == "label"}
        self.assertLessEqual(set(LABELS.values()), label_names)
        self.assertEqual(self.indicator(nodes), RELEASED)

    def test_the_indicator_says_the_state_and_tells_each_change(self):
        events = self.atspi.listen()
        self.assertEqual(self.indicator(self.wait_tree()), RELEASED)

        def told(name):
            return any(e["role"] == "label" and e["value"] == name and
                       e["event"].endswith("accessible-name") for e in list(events))

        for name in (ON_AIR, RELEASED):
            with self.subTest(name=name):
                self.app.click("btnPTT")
                harness.wait_until(lambda: told(name), f"the event of the name {name!r}")
                self.assertEqual(self.indicator(self.tree()), name)
        self.app.close()
        self.assertEqual(self.app.wait_exit(), 0)


class OrcaTest(ReadProgramCase):
    """What the real Orca speaks of the window, from its debug log."""

    def before_program(self):
        screenreader.check_tools()
        vh.check_tools()
        # Orca starts while the program does.
        self.reader = screenreader.ScreenReader(self.atspi.env,
                                                os.path.join(self.session.dir, "orca"))
        self.addCleanup(self.reader.stop)

    def setUp(self):
        super().setUp()
        self.reader.wait_ready()
        self.sounds = os.path.join(self.session.dir, "sounds")
        os.makedirs(self.sounds)
        self.holder = None
        self.toggles = []

    def wait_line(self, keyed):
        """Waits for the port to be opened to key, or closed to release, once more."""
        toggles = xh.LineHistory(self.session.trace).toggles
        self.toggles += ["OPEN" if keyed else "CLOSE"]
        try:
            harness.wait_until(lambda: toggles() == self.toggles,
                               "the line keyed" if keyed else "the line released")
        except harness.HarnessError as e:
            raise harness.HarnessError(f"{e}: the line changed {toggles()}; Orca said "
                                       f"{self.reader.spoken()}") from None

    def press_space(self):
        self.display.key(self.app.wid, "space")

    def press_hot_key(self):
        """The first-run hot key, Esc, while another window has the keyboard."""
        if not self.holder:
            self.holder = xh.FocusHolder(self.display)
            self.addCleanup(self.holder.stop)
        self.holder.focus()
        self.display.run("xdotool", "key", "Escape")

    def tick_vox(self):
        button = self.app.control_pixels("btnPTT")
        self.app.click("cbEnabledVOX")
        harness.wait_until(lambda: self.app.control_pixels("btnPTT") != button,
                           "VOX to grey out the button")

    def play_tone(self):
        playback = vh.Playback(self.session, vh.tone(self.sounds, 2))
        self.addCleanup(playback.stop)
        return playback

    def test_each_trigger_makes_orca_say_the_new_state(self):
        def by_vox():
            self.tick_vox()
            self.playback = self.play_tone()

        triggers = [
            ("Space on the button", self.press_space, self.press_space),
            ("the hot key in another window", self.press_hot_key, self.press_hot_key),
            # VOX releases the line itself once the tone has ended.
            ("VOX", by_vox, lambda: self.playback.wait()),
        ]
        for name, key, release in triggers:
            for action, keyed, said in ((key, True, SAID_ON_AIR), (release, False, SAID_RELEASED)):
                with self.subTest(trigger=name, said=said):
                    since = len(self.reader.spoken())
                    action()
                    self.wait_line(keyed)
                    self.reader.wait_spoken(said, since)

    def test_the_level_bar_is_never_read_by_itself_while_vox_holds_the_line(self):
        self.tick_vox()
        # Orca has said what it says of the tick, which the click focused.
        harness.wait_until(lambda: any("Enabled VOX" in text for text in self.reader.spoken()),
                           "Orca to say the tick")
        since = len(self.reader.spoken())
        playback = self.play_tone()
        self.wait_line(True)
        playback.wait()
        self.wait_line(False)
        said = self.reader.wait_spoken(SAID_RELEASED, since)
        self.assertEqual([text for text in said if SAID_ON_AIR not in text and
                          SAID_RELEASED not in text], [])
        self.assertTrue(any(SAID_ON_AIR in text for text in said), said)


if __name__ == "__main__":
    unittest.main()
