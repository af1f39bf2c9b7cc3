"""The reports in the operator's language: the real program started under generated locales
(en_US.UTF-8, ru_RU.UTF-8) and where no language is chosen. Russian, exactly as ever, for a
Russian locale and for C/POSIX; English under any other language. LC_ALL beats LC_MESSAGES,
which beats LANG. One language at a time: the boxes, the tray menu and its submenus, the tray
messages and their lines on stderr, the hot key's line on stderr and --help all speak it."""

import subprocess
import unittest

import harness
import settings_helpers as sh
import test_cmdline
import test_ptt
import test_tray
import test_txtimeout

NO_PORT_RU = "Порт не выбран."
NO_PORT_EN = "No port selected."


def check_locales():
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    missing = {"en_US.utf8", "ru_RU.utf8"} - set(listed)
    if missing:
        raise unittest.SkipTest(f"locales not generated: {sorted(missing)}")


class ReportLanguageTest(test_ptt.PttTestCase):
    def start_in(self, locale, **session_args):
        """Starts the program with the locale variables `locale` (the others unset)."""
        if getattr(self, "session", None):
            self.session.cleanup()
        self.session = harness.Session(self.display, audio=True, **session_args)
        self.addCleanup(self.session.cleanup)
        self.session.extra_env.update({"LANG": "", "LC_ALL": "", "LC_MESSAGES": ""})
        self.session.extra_env.update(locale)
        app = harness.App(self.session, self.program)
        app.wait_window()
        return app

    def test_the_locale_chooses_the_reports_language(self):
        check_locales()
        cases = [
            ({"LANG": "en_US.UTF-8"}, NO_PORT_EN),
            ({"LANG": "ru_RU.UTF-8"}, NO_PORT_RU),
            ({"LANG": "C"}, NO_PORT_RU),
            ({"LANG": "POSIX"}, NO_PORT_RU),
            ({"LANG": "ru_RU.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}, NO_PORT_EN),
            ({"LANG": "en_US.UTF-8", "LC_ALL": "ru_RU.UTF-8"}, NO_PORT_RU),
        ]
        for locale, message in cases:
            with self.subTest(locale=locale):
                app = self.start_in(locale, sysfs="empty")
                app.click("btnPTT")
                self.assertIn(message, harness.read_box(app, message))
                app.close()
                self.assertEqual(app.wait_exit(), 0)

    def test_a_report_with_a_port_name_in_english(self):
        check_locales()
        # The first run selects the first port of the sorted list, here one without a node.
        app = self.start_in({"LANG": "en_US.UTF-8"}, ttys="ttyAAA0 ttyBRV0")
        app.click("btnPTT")
        message = "Attempt to open a COM port that does not exist."
        self.assertIn(message, harness.read_box(app, message))

    def test_the_hot_key_source_is_said_in_the_locales_language(self):
        check_locales()
        said = {
            "en": {"x11": "hot key: X11 (chosen)", "none": "hot key: none (chosen)"},
            "ru": {"x11": "горячая клавиша: X11 (выбрано)",
                   "none": "горячая клавиша: нет (выбрано)"},
        }
        for lang, language in (("en_US.UTF-8", "en"), ("ru_RU.UTF-8", "ru"), ("C", "ru")):
            for source, line in said[language].items():
                with self.subTest(lang=lang, source=source):
                    app = self.start_in({"LANG": lang, "BRELVIA_HOTKEY_SOURCE": source})
                    app.close()
                    self.assertEqual(app.wait_exit(), 0)
                    self.assertIn(f"brelvia: {line}\n", self.session.stderr_text())


class HelpLanguageTest(unittest.TestCase):
    """--help, before any display is opened: the options' names as they are, the rest in the
    locale's language."""

    HELP = {
        "en": ("Usage: brelvia [OPTION]\n", "  -h, --help                show this help and end\n",
               "Qt's standard options"),
        "ru": ("Использование: brelvia [ПАРАМЕТР]\n",
               "  -h, --help                показать эту справку и завершить работу\n",
               "Стандартные параметры Qt"),
    }

    UNKNOWN = {"en": "unknown option '--frobnicate'", "ru": "неизвестный параметр '--frobnicate'"}

    def test_help_is_in_the_locales_language(self):
        check_locales()
        for lang, language in (("en_US.UTF-8", "en"), ("ru_RU.UTF-8", "ru"), ("C", "ru")):
            with self.subTest(lang=lang):
                session = harness.Session(test_cmdline.NoDisplay())
                self.addCleanup(session.cleanup)
                session.extra_env.update({"LANG": lang, "LC_ALL": "", "LC_MESSAGES": ""})
                program = session.copy_program(harness.program())
                proc = session.start(program, "--help", stdout=subprocess.PIPE)
                out = proc.communicate(timeout=harness.DEFAULT_TIMEOUT)[0].decode()
                self.assertEqual(proc.returncode, 0)
                head, help_line, toolkit = self.HELP[language]
                self.assertTrue(out.startswith(head), out)
                self.assertIn(help_line, out)
                self.assertIn(toolkit, out)
                for option in ("--version", "--list-ports", "--hotkey-source=NAME"):
                    self.assertIn(f"  {option}", out)
                proc = session.start(program, "--frobnicate")
                self.assertEqual(proc.wait(timeout=harness.DEFAULT_TIMEOUT), 2)
                self.assertIn(f"brelvia: {self.UNKNOWN[language]}\n{head}", session.stderr_text())


# What the program shows in each language: the tray menu's items (the close item, the original
# program's own, stays as it is), the time-out's submenu with none in force, the icon's
# tooltip, the note of a
# time-out that cannot be read (the file's path put in), and the message of a time-out of 1 s.
SHOWN = {
    "en": {
        "menu": ["Hold to talk", "Add rigctld...", "Transmit time-out", "Microphone",
                 "Station...", test_tray.MenuTest.CLOSE_CAPTION],
        "submenu": "Off*|1 minute|2 minutes|3 minutes|5 minutes|10 minutes",
        "tooltip": "BRELVIA for PowerSDR (released)",
        "unread": "Transmit time-out is off: \"TransmitTimeout=2.5\" in {path} cannot be read as "
                  "a number of seconds.",
        "released": "Transmit time-out: the line was keyed for 1 second and has been released.",
    },
    "ru": {
        "menu": ["Передача, пока нажата клавиша", "Добавить rigctld...", "Тайм-аут передачи",
                 "Микрофон", "Станция...", test_tray.MenuTest.CLOSE_CAPTION],
        "submenu": "Нет*|1 минута|2 минуты|3 минуты|5 минут|10 минут",
        "tooltip": "BRELVIA for PowerSDR (не в эфире)",
        "unread": "Тайм-аут передачи отключён: значение \"TransmitTimeout=2.5\" в {path} не "
                  "читается как число секунд.",
        "released": "Тайм-аут передачи (1 секунда) истёк: линия отпущена.",
    },
}


class EveryTextLanguageTest(test_txtimeout.TimeoutTestCase):
    def start_in(self, locale, settings):
        self.session = None
        self.last_item = None
        env = {"LANG": "", "LC_ALL": "", "LC_MESSAGES": ""}
        env.update(locale)
        return self.start_with_timeout(settings, locale=env)

    def assert_said(self, text):
        """`text` beside the tray icon (the host's notifications) and on stderr, once."""
        note = f"brelvia: {text}"
        harness.wait_until(lambda: self.sni.ask("notes") == note,
                           f"the tray message, not {self.sni.ask('notes')!r}")
        self.assertEqual(self.session.stderr_text().count(f"brelvia: {text}\n"), 1)

    def test_each_locale_shows_every_text_in_one_language(self):
        check_locales()
        cases = [
            ({"LANG": "en_US.UTF-8"}, "en"),
            ({"LANG": "ru_RU.UTF-8"}, "ru"),
            ({"LANG": "C"}, "ru"),
            ({"LANG": "ru_RU.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}, "en"),
        ]
        for locale, language in cases:
            shown = SHOWN[language]
            with self.subTest(locale=locale):
                app = self.start_in(locale, "TransmitTimeout=2.5\n")
                self.assert_said(shown["unread"].format(path=sh.config_file(self.session)))
                items = self.sni.ask("menu").split("|")
                self.assertEqual(items, shown["menu"])
                self.assertEqual(self.sni.ask(f"submenu {items.index(shown['menu'][2])}"),
                                 shown["submenu"])
                self.assertEqual(self.sni.ask("tooltip"), shown["tooltip"])
                app.close()
                self.assertEqual(app.wait_exit(), 0)
                self.session.cleanup()

                app = self.start_in(locale, "TransmitTimeout=1\n")
                app.click("btnPTT")
                self.wait_released(app, 1)
                self.assert_said(shown["released"])
                app.close()
                self.assertEqual(app.wait_exit(), 0)
                self.session.cleanup()


if __name__ == "__main__":
    unittest.main()
