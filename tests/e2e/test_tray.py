"""The tray icon of the real program, hosted by trayer under Xvfb: its picture follows the
transmit state, minimizing hides the window to the tray, a double click on the icon brings it
back, and the icon's menu closes the program. Without a tray host a minimized window stays
iconic, so it keeps its taskbar entry. twm stands in for the desktop's window manager, which is
what turns a minimize request into an iconic window."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness
import settings_helpers as sh
import x11_helpers as xh

# Longer than the double-click interval (Qt's 400 ms where no desktop sets one): clicks this far
# apart are two.
SEPARATE_CLICKS_S = 0.6


class TrayTestCase(unittest.TestCase):
    TRAY_HOST = True
    WINDOW_MANAGER = True

    def setUp(self):
        self.display = harness.Display(tray=self.TRAY_HOST)
        self.addCleanup(self.display.stop)
        self.session = None
        self.addCleanup(lambda: self.session and self.session.cleanup())
        if self.WINDOW_MANAGER:
            wm = xh.WindowManager(self.display)
            self.addCleanup(wm.stop)

    def start(self):
        """Starts the program in a fresh session; a previous one of this test is ended first."""
        if self.session:
            self.session.cleanup()
        self.session = harness.Session(self.display, audio=True)
        self.session.extra_env.update(harness.ENGLISH)
        self.history = xh.LineHistory(self.session.trace)
        app = harness.App(self.session, harness.program())
        app.wait_window()
        return app

    def icon(self, app):
        return harness.wait_until(lambda: xh.tray_icon(self.display, app.proc.pid),
                                  "the icon in the tray host")

    def wait_colour(self, icon, colour):
        harness.wait_until(lambda: xh.icon_colour(self.display, icon) == colour,
                           f"a {colour} tray icon")

    def wait_line(self, toggles):
        """Waits for the keyings and releases so far to be exactly `toggles`."""
        harness.wait_until(lambda: self.history.toggles() == toggles,
                           f"the line changes {toggles}")

    def double_click(self, icon):
        self.display.run("xdotool", "mousemove", "--window", str(icon), "11", "11",
                         "click", "--repeat", "2", "--delay", "80", "1")

    def hide_to_tray(self, app):
        self.display.run("xdotool", "windowminimize", str(app.wid))
        self.wait_hidden(app)

    def wait_hidden(self, app):
        # Hidden, not merely iconic: a withdrawn window has no taskbar entry either.
        harness.wait_until(lambda: not xh.viewable(self.display, app.wid) and
                           xh.wm_state(self.display, app.wid) in (None, "Withdrawn"),
                           "the window to be hidden to the tray")

    def second_start(self, app):
        """Starts the program again in the same session: it must end with status 0, and the
        first copy's window must be shown, the only main window on the screen."""
        second = self.session.start(self.session.copy_program(harness.program()))
        self.assertEqual(second.wait(timeout=harness.DEFAULT_TIMEOUT), 0)
        self.wait_shown(app)
        self.assertEqual(self.display.search(harness.WINDOW_TITLE), [app.wid])
        harness.wait_until(
            lambda: self.display.run("xdotool", "getwindowfocus").decode().strip() ==
            str(app.wid), "the keyboard focus on the window")

    def wait_iconic(self, app):
        harness.wait_until(lambda: xh.wm_state(self.display, app.wid) == "Iconic",
                           "the window to be iconic")

    def wait_shown(self, app):
        harness.wait_until(lambda: xh.viewable(self.display, app.wid) and
                           xh.wm_state(self.display, app.wid) == "Normal",
                           "the window to be shown again")


class IconPictureTest(TrayTestCase):
    def test_blue_while_released_red_while_keyed_blue_after_release(self):
        app = self.start()
        icon = self.icon(app)
        self.wait_colour(icon, "blue")
        app.click("btnPTT")
        self.wait_line(["OPEN"])
        self.wait_colour(icon, "red")
        app.click("btnPTT")
        self.wait_line(["OPEN", "CLOSE"])
        self.wait_colour(icon, "blue")


class HideAndRestoreTest(TrayTestCase):
    def test_minimize_hides_and_double_click_on_the_icon_restores(self):
        app = self.start()
        icon = self.icon(app)
        self.hide_to_tray(app)
        self.assertTrue(xh.viewable(self.display, icon))
        self.double_click(icon)
        self.wait_shown(app)
        # And the same double click hides a shown program again.
        self.double_click(icon)
        self.wait_hidden(app)

    def test_hot_key_while_hidden_turns_the_icon_red_then_blue(self):
        app = self.start()
        icon = self.icon(app)
        self.hide_to_tray(app)
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN"])
        self.wait_colour(icon, "red")
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN", "CLOSE"])
        self.wait_colour(icon, "blue")


class SecondStartTest(TrayTestCase):
    def test_a_second_start_brings_the_hidden_window_back_and_ends_with_0(self):
        app = self.start()
        self.icon(app)
        self.hide_to_tray(app)
        self.second_start(app)
        # Shown already: a further start changes nothing and ends the same way.
        self.second_start(app)


class NoTrayHostTest(TrayTestCase):
    TRAY_HOST = False

    def test_minimize_keeps_the_window_iconic_and_it_comes_back(self):
        app = self.start()
        self.display.run("xdotool", "windowminimize", str(app.wid))
        self.wait_iconic(app)
        # The hot key works while minimized; by the time it has keyed the line the program has
        # long handled the minimize, and the window is still iconic, not withdrawn.
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN"])
        self.assertEqual(xh.wm_state(self.display, app.wid), "Iconic")
        # As a taskbar does: map the iconic window again.
        self.display.run("xdotool", "windowmap", str(app.wid))
        self.wait_shown(app)
        xh.tap(self.display, "Escape")
        self.wait_line(["OPEN", "CLOSE"])

    def test_a_second_start_brings_the_minimized_window_back(self):
        app = self.start()
        self.display.run("xdotool", "windowminimize", str(app.wid))
        self.wait_iconic(app)
        self.second_start(app)


class TrayHostGoneTest(TrayTestCase):
    def test_a_window_hidden_in_a_tray_that_goes_away_is_managed_again(self):
        app = self.start()
        self.icon(app)
        self.hide_to_tray(app)
        self.display.stop_tray()
        # The program asks for an iconic window; twm at times maps it normal instead (a race
        # inside twm, seen only here). Either way it is reachable again.
        harness.wait_until(lambda: xh.wm_state(self.display, app.wid) in ("Iconic", "Normal"),
                           "the window to be back in the window manager's hands")
        # The operator maps it; on a busy machine twm can take a map request that comes while
        # it still settles the window as a plain map of an iconic one, so it is asked again
        # until the window is shown. twm at times shows the window and leaves its WM_STATE at
        # Iconic (seen in 1 run of 6): on screen, it is reachable, which is what counts here.
        def mapped():
            if xh.viewable(self.display, app.wid):
                return True
            self.display.run("xdotool", "windowmap", str(app.wid), check=False)
            return False
        harness.wait_until(mapped, "the window to be shown again", interval=0.5)


# A session bus that starts no service by itself: a notification server installed on the
# machine must not stand in for the one a test leaves out.
class StatusNotifierHost:
    """A private D-Bus session bus with tests/e2e/sni_host.cpp as the StatusNotifierItem host,
    driven one command per line (see there). With `notifications` False nothing on the bus
    serves desktop notifications. Given the `address` of a session bus, the host joins that one
    instead."""

    def __init__(self, notifications=True, address=None):
        host = os.environ.get("BRELVIA_E2E_SNI_HOST", "")
        if not host or not os.path.exists(host):
            raise unittest.SkipTest("the StatusNotifierItem test host is not built")
        args = [host]
        if not notifications:
            args.append("--no-notifications")
        # Nothing is started on demand: without the host's, no notification server is there.
        self.bus, self.address = (None, address) if address else harness.start_session_bus()
        env = dict(harness.minimal_env(), DBUS_SESSION_BUS_ADDRESS=self.address)
        self.host = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     start_new_session=True, env=env)
        if self.host.stdout.readline().decode().strip() != "ready":
            self.stop()
            raise harness.HarnessError("the StatusNotifierItem host did not start")

    def ask(self, command):
        self.host.stdin.write((command + "\n").encode())
        self.host.stdin.flush()
        return self.host.stdout.readline().decode().rstrip("\n")

    def stop(self):
        for proc in (self.host, self.bus):
            if proc is None:
                continue
            harness.kill_group(proc)
            for pipe in (proc.stdin, proc.stdout):
                if pipe:
                    pipe.close()


# One panel along the bottom of the screen holding only the notification area (the systray
# plugin: an XEmbed tray and a StatusNotifierItem host in one).
XFCE_PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""


class XfcePanel:
    """xfce4-panel on `display` with XFCE_PANEL_CONFIG, on a private session bus that starts
    its settings daemon and the desktop's notification server (xfce4-notifyd) on demand."""

    def __init__(self, display):
        if not shutil.which("xfce4-panel"):
            raise unittest.SkipTest("xfce4-panel is not installed")
        self.display = display
        self.dir = tempfile.TemporaryDirectory(prefix="brelvia-xfce-")
        home = self.dir.name
        channels = os.path.join(home, ".config", "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channels)
        with open(os.path.join(channels, "xfce4-panel.xml"), "w") as f:
            f.write(XFCE_PANEL_CONFIG)
        env = display.env(dict(harness.minimal_env(), HOME=home,
                               XDG_CONFIG_HOME=os.path.join(home, ".config"),
                               XDG_CACHE_HOME=os.path.join(home, ".cache")))
        self.bus, self.address = harness.start_session_bus(
            env=env, services=("org.xfce.Xfconf", "org.xfce.xfce4-notifyd.Notifications",
                               "ca.desrt.dconf"))
        # No window manager runs beside it: the panel would wait for one.
        self.panel = subprocess.Popen(
            ["xfce4-panel", "--disable-wm-check"],
            env=dict(env, DBUS_SESSION_BUS_ADDRESS=self.address), start_new_session=True,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wid = harness.wait_until(self._find, "xfce4-panel's panel")

    def _find(self):
        out = self.display.run("xdotool", "search", "--onlyvisible", "--class", "^xfce4-panel$",
                               check=False).decode().split()
        wide = [w for w in map(int, out) if xh.window_info(self.display, w)["width"] > 100]
        return wide[0] if wide else None

    def colour(self):
        return xh.icon_colour(self.display, self.wid)

    def notifications(self):
        """The notification bubbles xfce4-notifyd shows now."""
        return self.display.run("xdotool", "search", "--onlyvisible", "--class",
                                "^xfce4-notifyd$", check=False).decode().split()

    def stop(self):
        for proc in (self.panel, self.bus):
            harness.kill_group(proc)
        self.bus.stdout.close()
        self.dir.cleanup()


class StatusNotifierTest(TrayTestCase):
    """The same icon where the desktop offers a StatusNotifierItem host instead of an XEmbed
    tray: Qt then speaks that protocol, and the host's left click (Activate) is the only
    click there is, so it hides and restores."""
    TRAY_HOST = False

    def start(self):
        sni = StatusNotifierHost()
        self.addCleanup(sni.stop)
        self.sni = sni
        if self.session:
            self.session.cleanup()
        self.session = harness.Session(self.display, audio=True)
        self.session.extra_env.update(harness.ENGLISH)
        self.session.extra_env["DBUS_SESSION_BUS_ADDRESS"] = sni.address
        self.history = xh.LineHistory(self.session.trace)
        app = harness.App(self.session, harness.program())
        app.wait_window()
        harness.wait_until(lambda: sni.ask("item") != "-", "the item to register")
        return app

    def wait_sni_colour(self, colour):
        harness.wait_until(lambda: self.sni.ask("colour") == colour, f"a {colour} item")

    def test_icon_tooltip_pictures_menu_and_the_click(self):
        app = self.start()
        self.assertEqual(self.sni.ask("tooltip"), "BRELVIA for PowerSDR (released)")
        items = self.sni.ask("menu").split("|")
        self.assertEqual(items, ["Hold to talk", "Add rigctld...", "Transmit time-out",
                                 "Microphone", "Station...", MenuTest.CLOSE_CAPTION])
        self.wait_sni_colour("blue")
        app.click("btnPTT")
        self.wait_line(["OPEN"])
        self.wait_sni_colour("red")
        self.assertEqual(self.sni.ask("tooltip"), "BRELVIA for PowerSDR (on air)")

        # The host's click hides a shown window and restores a hidden one; its context-menu
        # request leaves the window as it is (the host draws the menu itself). Clicks closer
        # together than the double-click interval (400 ms here) are one: the pause stands for
        # a user's two separate clicks.
        self.assertEqual(self.sni.ask("activate"), "ok")
        self.wait_hidden(app)
        self.assertEqual(self.sni.ask("context"), "ok")
        time.sleep(SEPARATE_CLICKS_S)
        self.assertEqual(self.sni.ask("activate"), "ok")
        self.wait_shown(app)
        # A double click, which such a host reports as two activations, hides the window and
        # brings it back once each, and the window stays as the double click left it.
        for action, wait in (("hide", self.wait_hidden), ("show", self.wait_shown)):
            time.sleep(SEPARATE_CLICKS_S)
            self.assertEqual(self.sni.ask("activate2"), "ok", action)
            wait(app)
            time.sleep(SEPARATE_CLICKS_S)
            wait(app)
        time.sleep(SEPARATE_CLICKS_S)
        # A host is there: minimize hides to it.
        self.hide_to_tray(app)
        self.wait_sni_colour("red")

        # The menu's item closes the program and drops the line, also while hidden.
        self.assertEqual(self.sni.ask(f"click {items.index(MenuTest.CLOSE_CAPTION)}"), "ok")
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.history.toggles(), ["OPEN", "CLOSE"])
        self.assertEqual(self.session.trace.last_state(), (0, 0))


class MenuTest(TrayTestCase):
    CLOSE_CAPTION = 'Close "BRELVIA for PowerSDR"'

    def open_menu(self, app, icon):
        """The icon's menu, opened by a right click on the icon when it is not open; None when
        it did not come up within a few seconds (on a busy machine a click can be lost, or the
        menu can open and close again at once): the caller then clicks again."""
        menu = xh.popup(self.display, app.proc.pid, icon)
        if menu is not None:
            return menu
        self.display.run("xdotool", "mousemove", "--window", str(icon), "11", "11", "click", "3")
        try:
            return harness.wait_until(lambda: xh.popup(self.display, app.proc.pid, icon),
                                      "the icon's menu", timeout=5)
        except harness.HarnessError:
            return None

    def close_from_menu(self, app, icon):
        # A menu that has only just opened may not take a click yet (on a busy machine the click
        # can come before it is ready): open it and choose the item again until the program ends.
        def chosen():
            if app.proc.poll() is not None:
                return True
            menu = self.open_menu(app, icon)
            if menu is None:
                return False
            info = xh.window_info(self.display, menu)
            # The menu has six items, "Hold to talk", "Add rigctld...", the submenus "Transmit
            # time-out" and "Microphone", "Station..." and the close item, each a sixth of its
            # height: the close item holds the last twelfth.
            self.display.run("xdotool", "mousemove", "--window", str(menu),
                             str(info["width"] // 2), str(info["height"] * 11 // 12), "click",
                             "1", check=False)
            try:
                app.proc.wait(timeout=3)
            except Exception:
                return False
            return True
        harness.wait_until(chosen, "the program to end from the menu's item", timeout=60,
                           interval=0.1)

    def choose_hold_to_talk(self, app, icon):
        """Opens the icon's menu and chooses its first item, "Hold to talk" (the upper twelfth
        is in the first of its six), once: the menu goes away when the item takes the
        click."""
        def chosen():
            menu = self.open_menu(app, icon)
            if menu is None:
                return False
            info = xh.window_info(self.display, menu)
            self.display.run("xdotool", "mousemove", "--window", str(menu),
                             str(info["width"] // 2), str(info["height"] // 12), "click", "1",
                             check=False)
            time.sleep(0.5)
            return xh.popup(self.display, app.proc.pid, icon) is None
        harness.wait_until(chosen, "the menu's item to be chosen", timeout=60, interval=0.1)

    def test_hold_to_talk_item_switches_the_mode_and_is_kept(self):
        app = self.start()
        icon = self.icon(app)
        self.choose_hold_to_talk(app, icon)
        xh.key_down(self.display, "Escape")
        try:
            self.wait_line(["OPEN"])
        finally:
            xh.key_up(self.display, "Escape")
        self.wait_line(["OPEN", "CLOSE"])
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        with open(os.path.join(self.session.config, "brelvia", "ptt.ini")) as f:
            self.assertIn("HoldToTalk=1", f.read().split())

    def test_close_item_ends_the_program_and_drops_the_line(self):
        for hidden in (False, True):
            with self.subTest(hidden=hidden):
                app = self.start()
                icon = self.icon(app)
                app.click("btnPTT")
                self.wait_line(["OPEN"])
                self.wait_colour(icon, "red")
                if hidden:
                    self.hide_to_tray(app)
                self.close_from_menu(app, icon)
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(self.history.toggles(), ["OPEN", "CLOSE"])
                self.assertEqual(self.session.trace.last_state(), (0, 0))


# What a desktop's leftover service file starts: a notification server that cannot start (it
# ends at once) or one that never comes up. Each start is counted in COUNT.
_SERVER_SCRIPTS = {
    "fails to start": 'echo start >>"$COUNT"; exit 1',
    "never answers": 'echo start >>"$COUNT"; echo $$ >>"$COUNT.pids"; exec sleep 600',
}


class NotificationServerThatCannotStartTest(TrayTestCase):
    """A session bus that names an activatable org.freedesktop.Notifications service whose Exec
    fails or hangs: the time-out's message reaches the tray's own balloon, and the next one goes
    there without another try of that server."""

    def bus_with_server(self, script):
        folder = tempfile.mkdtemp(prefix="brelvia-notify-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        count = os.path.join(folder, "starts")
        server = os.path.join(folder, "notifyd")
        with open(server, "w") as f:
            f.write(f"#!/bin/sh\nCOUNT={count}\n{script}\n")
        os.chmod(server, 0o755)
        os.makedirs(os.path.join(folder, "services"))
        with open(os.path.join(folder, "services", "notifications.service"), "w") as f:
            f.write(f"[D-BUS Service]\nName=org.freedesktop.Notifications\nExec={server}\n")
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(harness.BARE_BUS_CONFIG.replace(
                "</busconfig>", f"  <servicedir>{folder}/services</servicedir>\n</busconfig>"))
        bus, address = harness.start_session_bus(config=config)
        self.addCleanup(self.end_bus, bus, count + ".pids")
        return address, count

    @staticmethod
    def end_bus(bus, pids):
        harness.kill_group(bus)
        bus.stdout.close()
        if os.path.exists(pids):
            with open(pids) as f:
                for pid in f.read().split():
                    try:
                        os.kill(int(pid), signal.SIGKILL)
                    except ProcessLookupError:
                        pass

    def balloon(self, app, icon):
        return xh.popup(self.display, app.proc.pid, icon)

    def test_the_message_goes_to_the_tray_at_once_and_for_the_rest_of_the_run(self):
        for kind, script in _SERVER_SCRIPTS.items():
            with self.subTest(server=kind):
                address, count = self.bus_with_server(script)
                if self.session:
                    self.session.cleanup()
                self.session = harness.Session(self.display, audio=True)
                self.session.extra_env.update(harness.ENGLISH)
                self.session.extra_env["DBUS_SESSION_BUS_ADDRESS"] = address
                sh.write_file(sh.config_file(self.session),
                              sh.settings_text(sh.FIRST_RUN) + "TransmitTimeout=1\n")
                app = harness.App(self.session, harness.program())
                app.wait_window()
                icon = self.icon(app)
                for keying in (1, 2):
                    app.click("btnPTT")
                    harness.wait_until(
                        lambda: [s[0] for s in self.session.trace.states()].count("CLOSE") ==
                        keying, "the release by the time-out")
                    balloon = harness.wait_until(lambda: self.balloon(app, icon),
                                                 "the time-out's message in the tray's balloon")
                    # A click takes the balloon away, so that the next message needs one anew.
                    self.display.run("xdotool", "mousemove", "--window", str(balloon), "20",
                                     "20", "click", "1", "mousemove", "1000", "700")
                    harness.wait_until(lambda: not self.balloon(app, icon), "the balloon to go")
                self.assertEqual(self.session.stderr_text().count("Transmit time-out:"), 2)
                with open(count) as f:
                    self.assertEqual(f.read(), "start\n", "the server was tried again")
                app.close()
                self.assertEqual(app.wait_exit(), 0)


class LateTrayHostTest(TrayTestCase):
    TRAY_HOST = False
    WINDOW_MANAGER = False

    def test_icon_shows_in_a_tray_host_started_after_the_program(self):
        app = self.start()
        self.assertEqual(xh.tray_panels(self.display), [])
        host = xh.TrayHost(self.display)
        self.addCleanup(host.stop)
        icon = self.icon(app)
        self.wait_colour(icon, "blue")


if __name__ == "__main__":
    unittest.main()
