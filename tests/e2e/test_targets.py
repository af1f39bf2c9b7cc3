"""Keying targets beside the serial port, end to end: a USB sound interface's GPIO pin (a fake
hidraw node whose reports land in a trace) and a radio behind the real rigctld with its dummy
rig (asked back with rigctld's own "t" command over a connection of the test's own). The list
of targets, as --list-ports prints it, without a display."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import harness
import settings_helpers
import x11_helpers as xh
from rigctld_helpers import Rigctld, free_port
from test_faults import watch
from rig_standin import RigStandIn
from test_ptt import PttTestCase

INTERFACE = "hidraw0:0d8c:013c"
KEYED = ("WRITE", "hidraw0", "00 00 04 04 00")
RELEASED = ("WRITE", "hidraw0", "00 00 00 04 00")


def write_settings(session, **values):
    text = "[" + settings_helpers.SECTION + "]\n" + "".join(f"{k}={v}\n" for k, v in values.items())
    settings_helpers.write_file(settings_helpers.config_file(session), text)


class GpioTest(PttTestCase):
    def start_gpio(self, **values):
        self.session = harness.Session(self.display, audio=True, hidraw=INTERFACE)
        self.addCleanup(self.session.cleanup)
        write_settings(self.session, CommPort="gpio:hidraw0", **values)
        app = harness.App(self.session, self.program)
        app.wait_window()
        return app

    def test_keying_and_release_write_one_report_each_on_the_chosen_pin(self):
        for pin, bit in ((None, "04"), ("1", "01"), ("4", "08")):
            with self.subTest(pin=pin):
                app = self.start_gpio(**({"GpioPin": pin} if pin else {}))
                app.click("btnPTT")
                keyed = [("OPEN", "hidraw0", ""), ("WRITE", "hidraw0", f"00 00 {bit} {bit} 00")]
                harness.wait_until(lambda: self.session.hid_events() == keyed and app.on_air(),
                                   "the keyed pin and window")
                app.click("btnPTT")
                harness.wait_until(
                    lambda: self.session.hid_events() ==
                    keyed + [("WRITE", "hidraw0", f"00 00 00 {bit} 00"), ("CLOSE", "hidraw0", "")],
                    "the release")
                harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")
                # The serial port was never touched.
                self.assertEqual(self.session.trace.events(), [])
                app.close()
                self.assertEqual(app.wait_exit(), 0)
                self.session.cleanup()

    def test_unplugged_while_keyed_is_released_with_one_report_and_keys_again_when_back(self):
        app = self.start_gpio()
        app.click("btnPTT")
        harness.wait_until(lambda: KEYED in self.session.hid_events() and app.on_air(),
                           "the keyed pin")
        self.session.set_hid_fault("unplugged")
        harness.wait_until(lambda: self.session.hid_events()[-1][0] == "CLOSE",
                           "the vanished interface to be closed")
        text = harness.read_box(app, "Интерфейс GPIO отключён: hidraw0.")
        self.assertIn("Интерфейс GPIO отключён: hidraw0.", text)
        watch(1.0)
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.assertFalse(app.on_air())

        app.click("btnPTT")
        harness.read_box(app, "Интерфейс GPIO не найден: hidraw0.")
        self.assertFalse(app.on_air())

        self.session.set_hid_fault("")
        before = len(self.session.hid_events())
        app.click("btnPTT")
        harness.wait_until(lambda: KEYED in self.session.hid_events()[before:] and app.on_air(),
                           "the keying after the interface came back")
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        # The close released the pin.
        self.assertEqual(self.session.hid_events()[-2:], [RELEASED, ("CLOSE", "hidraw0", "")])

    def test_a_failing_transfer_is_reported_and_nothing_stays_open(self):
        app = self.start_gpio()
        self.session.set_hid_fault("eio")
        app.click("btnPTT")
        harness.read_box(app, "Ошибка записи в интерфейс GPIO: hidraw0.")
        self.assertFalse(app.on_air())
        self.assertEqual([e[0] for e in self.session.hid_events()], ["OPEN", "CLOSE"])


class RigctldTest(PttTestCase):
    def start_rig(self, rig_port, host="localhost", env=None):
        self.session = harness.Session(self.display, audio=True)
        self.addCleanup(self.session.cleanup)
        self.session.extra_env.update(env or {})
        write_settings(self.session, CommPort=f"rigctld:{host}:{rig_port}")
        app = harness.App(self.session, self.program)
        app.wait_window()
        return app

    def rigctld(self):
        rig = Rigctld()
        self.addCleanup(rig.stop)
        return rig

    def test_keying_and_release_through_rigctld_and_the_close_releases(self):
        rig = self.rigctld()
        app = self.start_rig(rig.port)
        self.assertEqual(rig.ptt(), "0")
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.ptt() == "1", "the rig to transmit")
        app.click("btnPTT")
        harness.wait_until(lambda: not app.on_air() and rig.ptt() == "0", "the rig to receive")
        self.assertEqual(self.session.trace.events(), [])

        # Keyed at the close, or at the end of the session: the rig is released either way.
        app.click("btnPTT")
        harness.wait_until(lambda: rig.ptt() == "1", "the rig to transmit again")
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(rig.ptt(), "0")
        app = harness.App(self.session, self.program)
        app.wait_window()
        app.click("btnPTT")
        harness.wait_until(lambda: rig.ptt() == "1", "the rig to transmit once more")
        app.proc.send_signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(rig.ptt(), "0")

    def test_rigctld_killed_while_keyed_shows_on_air_until_it_is_back(self):
        rig = self.rigctld()
        app = self.start_rig(rig.port)
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.ptt() == "1", "the rig to transmit")
        rig.stop()
        text = harness.read_box(app, f"Связь с rigctld потеряна: localhost:{rig.port}.")
        self.assertIn("потеряна", text)
        # rigctld holds PTT for its rig after its client has gone, so out of reach the rig may
        # still transmit: the window says so, with one report, while the release is retried.
        watch(1.0)
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.assertTrue(app.on_air())

        # Back again: the retried release is taken without a press, then a press keys it.
        rig2 = Rigctld(rig.port)
        self.addCleanup(rig2.stop)
        harness.wait_until(lambda: not app.on_air(), "the window to show Released")
        self.assertEqual(rig2.ptt(), "0")
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig2.ptt() == "1", "the rig to transmit")

    def stand_in(self, port=0):
        rig = RigStandIn(port)
        self.addCleanup(rig.stop)
        return rig

    def ping(self, app):
        ping = xh.Ping(self.display, app.wid)
        self.addCleanup(ping.close)
        return ping

    def test_a_refused_release_keeps_on_air_until_the_rig_stops(self):
        rig = self.stand_in()
        app = self.start_rig(rig.port)
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.transmitting, "the rig to transmit")
        rig.fault = "refuse"
        app.click("btnPTT")
        harness.read_box(app, f"rigctld отказал в команде PTT: localhost:{rig.port}, RPRT -1.")
        # The rig still transmits: the window says so, and says the failure once, while the
        # release is tried again.
        watch(2.0)
        self.assertTrue(app.on_air())
        self.assertTrue(rig.transmitting)
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        rig.fault = None
        harness.wait_until(lambda: not app.on_air() and not rig.transmitting,
                           "the rig to stop and the window to show it")
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])

    # A report of the port watch left open holds neither the watch nor the release it tries
    # again. rigctld's link drops while keyed and the release over a new connection is refused:
    # the report that the link was lost opens (moved off the window, so that On AIR shows, and
    # left open), and the window goes on showing the rig keyed. Then the rig takes the release:
    # the same rigctld accepts again, or one started anew on its port reads 0. The window shows
    # Released within a few watch ticks, the box still open.
    def test_a_report_left_open_holds_no_retry_of_the_release(self):
        for back in ("rigctld accepts again", "rigctld started again"):
            with self.subTest(back=back):
                rig = self.stand_in()
                app = self.start_rig(rig.port)
                app.click("btnPTT")
                harness.wait_until(lambda: app.on_air() and rig.transmitting,
                                   "the rig to transmit")
                rig.fault = "refuse"
                rig.drop()
                box = app.message_box()
                self.display.run("xdotool", "windowmove", "--sync", str(box), "600", "500")
                harness.wait_until(lambda: "T 0" in rig.commands, "the release to be tried")
                watch(2.0)
                self.assertTrue(app.on_air())
                self.assertTrue(rig.transmitting)
                if back == "rigctld accepts again":
                    rig.fault = None
                else:
                    rig.stop()
                    rig.drop()
                    rig = self.stand_in(rig.port)
                since = time.monotonic()
                harness.wait_until(lambda: not app.on_air() and not rig.transmitting,
                                   "the rig to stop and the window to show it, the box open")
                took = time.monotonic() - since
                print(f"\n    {back}: Released {took * 1000:.0f} ms later, the box still open",
                      file=sys.stderr, end="")
                self.assertIn("T 0", rig.commands)
                self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [box])
                harness.read_box(app, f"Связь с rigctld потеряна: localhost:{rig.port}.")

    # The window is asked whether it answers (_NET_WM_PING) while rigctld holds the program's
    # command unanswered: it must answer before the program gives up on rigctld (hangs up).
    def test_the_window_answers_while_rigctld_is_silent_and_shows_keyed_only_once_confirmed(self):
        rig = self.stand_in()
        rig.fault = "silent"
        app = self.start_rig(rig.port)
        ping = self.ping(app)
        app.click("btnPTT")
        harness.wait_until(lambda: "T 1" in rig.commands, "the keying to reach rigctld")
        answered = ping.round_trip()
        still_waiting = not rig.hung_up.is_set()
        self.assertIsNotNone(answered, "the window did not answer")
        self.assertTrue(still_waiting, "the window answered only once the program gave up")
        self.assertFalse(app.on_air())
        harness.read_box(app, f"Связь с rigctld потеряна: localhost:{rig.port}.")
        # "T 1" went out and was never answered: the rig may transmit, and rigctld holds PTT
        # after its client has gone. The window shows it so while the release is retried.
        self.assertTrue(app.on_air())

        # rigctld answers again: the retried release is taken without a press, and the next
        # press keys, and shows it.
        rig.fault = None
        harness.wait_until(lambda: not app.on_air(), "the window to show Released")
        self.assertFalse(rig.transmitting)
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.transmitting, "the rig to transmit")

    def test_an_answer_that_never_ends_is_given_up_on_and_the_window_answers(self):
        rig = self.stand_in()
        rig.fault = "flood"
        app = self.start_rig(rig.port)
        app.click("btnPTT")
        harness.read_box(app, f"Связь с rigctld потеряна: localhost:{rig.port}.")
        # Whether the rig keyed, nothing has said: shown keyed while the release is retried.
        self.assertTrue(app.on_air())
        self.assertIsNotNone(self.ping(app).round_trip())

    # The host's name goes to a name server that takes the query and never answers (the
    # system's resolver would wait 30 s for it): the window answers meanwhile, and the keying
    # is given up on like a rigctld that cannot be reached.
    def test_a_host_name_the_name_server_never_answers_is_given_up_on(self):
        if not os.path.exists("/etc/resolv.conf"):
            self.skipTest("this machine has no /etc/resolv.conf to stand a name server in for")
        dns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.addCleanup(dns.close)
        dns.bind(("127.0.0.77", 53))
        resolv = os.path.join(self.temp_dir(), "resolv.conf")
        with open(resolv, "w") as f:
            f.write("nameserver 127.0.0.77\noptions timeout:30 attempts:1\n")
        app = self.start_rig(4532, host="rig.example.org", env={"FAKEPORT_RESOLV": resolv})
        ping = self.ping(app)
        app.click("btnPTT")
        dns.settimeout(30)
        dns.recvfrom(512)  # the query came, and is never answered
        self.assertIsNotNone(ping.round_trip(), "the window did not answer")
        harness.read_box(app, "Нет связи с rigctld: rig.example.org:4532.")
        self.assertFalse(app.on_air())

    def temp_dir(self):
        path = tempfile.mkdtemp(prefix="brelvia-resolv-")
        self.addCleanup(shutil.rmtree, path, True)
        return path

    # A close while rigctld does not answer the release: the window answers meanwhile, keeps
    # "On AIR" (the rig may transmit), and the close is abandoned once with the report; the
    # second close ends the program.
    def test_a_close_while_rigctld_is_silent_keeps_the_window_answering(self):
        rig = self.stand_in()
        app = self.start_rig(rig.port)
        ping = self.ping(app)
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.transmitting, "the rig to transmit")
        rig.fault = "silent"
        app.close()
        harness.wait_until(lambda: "T 0" in rig.commands, "the release to reach rigctld")
        answered = ping.round_trip()
        still_waiting = not rig.hung_up.is_set()
        self.assertIsNotNone(answered, "the window did not answer")
        self.assertTrue(still_waiting, "the window answered only once the program gave up")
        harness.read_box(app, f"Связь с rigctld потеряна: localhost:{rig.port}.")
        self.assertTrue(app.on_air())
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_rigctld_absent_is_reported_like_a_port_that_cannot_be_opened(self):
        port = free_port()
        app = self.start_rig(port)
        app.click("btnPTT")
        harness.read_box(app, f"Нет связи с rigctld: localhost:{port}.")
        self.assertFalse(app.on_air())
        app.close()
        self.assertEqual(app.wait_exit(), 0)


class AddRigctldTest(PttTestCase):
    """The tray menu's "Add rigctld...", chosen through a StatusNotifierItem host: a small
    dialog asks for the address; the target is chosen, keys, and is kept in ptt.ini."""

    def test_an_added_target_is_chosen_keys_and_is_kept(self):
        from test_tray import StatusNotifierHost
        rig = Rigctld()
        self.addCleanup(rig.stop)
        sni = StatusNotifierHost()
        self.addCleanup(sni.stop)
        self.session = harness.Session(self.display, audio=True)
        self.addCleanup(self.session.cleanup)
        self.session.extra_env["DBUS_SESSION_BUS_ADDRESS"] = sni.address
        self.session.extra_env.update(harness.ENGLISH)
        app = harness.App(self.session, self.program)
        app.wait_window()
        harness.wait_until(lambda: sni.ask("item") != "-", "the item to register")
        items = sni.ask("menu").split("|")
        self.assertEqual(sni.ask(f"click {items.index('Add rigctld...')}"), "ok")
        dialog = app.message_box()
        self.display.key(dialog, "ctrl+a")
        self.display.run("xdotool", "type", "--delay", "20", f"127.0.0.1:{rig.port}")
        self.display.key(dialog, "Return")
        harness.wait_until(lambda: dialog not in self.display.search(harness.BOX_TITLE,
                                                                     pid=app.proc.pid),
                           "the dialog to close")
        app.click("btnPTT")
        harness.wait_until(lambda: app.on_air() and rig.ptt() == "1", "the rig to transmit")
        app.click("btnPTT")
        harness.wait_until(lambda: not app.on_air() and rig.ptt() == "0", "the rig to receive")
        self.assertEqual(self.session.trace.events(), [])
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        stored = settings_helpers.stored(settings_helpers.config_file(self.session))
        self.assertEqual(stored["CommPort"], f"rigctld:127.0.0.1:{rig.port}")
        self.assertEqual(stored["Rigctld"], f"127.0.0.1:{rig.port}")


class NoDisplay:
    def env(self, base=None):
        return dict(base if base is not None else harness.minimal_env())


class ListPortsTest(unittest.TestCase):
    def test_every_target_one_per_line_as_the_drop_down_names_them(self):
        session = harness.Session(NoDisplay(), ttys="ttyBRV0 ttyS0:0",
                                  hidraw=INTERFACE + " hidraw1:046d:c52b hidraw2:0c76:1607")
        self.addCleanup(session.cleanup)
        program = session.copy_program(harness.program())
        write_settings(session, CommPort="rigctld:shack:4000", Rigctld="localhost:4532, [::1]:4533")
        proc = session.start(program, "--list-ports", stdout=subprocess.PIPE)
        out, _ = proc.communicate(timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual(proc.returncode, 0, session.stderr_text())
        self.assertEqual(out.decode(), "ttyBRV0\ngpio:hidraw0\ngpio:hidraw2\n"
                         "rigctld:localhost:4532\nrigctld:[::1]:4533\nrigctld:shack:4000\n")
        self.assertEqual(session.stderr_text(), "")
        # Nothing was opened, and the settings file was left as it was.
        self.assertEqual(session.trace.events(), [])
        self.assertEqual(session.hid_events(), [])


if __name__ == "__main__":
    unittest.main()
