"""The reports in the operator's language: the real program started under generated locales
(en_US.UTF-8, ru_RU.UTF-8) and where no language is chosen. Russian, exactly as ever, for a
Russian locale and for C/POSIX; English under any other language. LC_ALL beats LC_MESSAGES,
which beats LANG."""

import subprocess
import unittest

import harness
import test_ptt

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


if __name__ == "__main__":
    unittest.main()
