"""Microphone level and VOX, end to end: the real program under Xvfb captures the default input of
a private PulseAudio server, into whose null sink the tests play speech (espeak-ng) and tones
(sox); the level bar is read from the screen and the keying from the fake serial port's trace.

Times are CLOCK_MONOTONIC on both sides (the trace's and the playback's), so the tests check the
order of events; the delays are printed, never compared with a limit.
"""

import fcntl
import os
import signal
import subprocess
import sys
import time
import unittest

import harness
import voice_helpers as vh
from test_ptt import KEYED_DTR_ONLY, RELEASED

SPEECH = "Testing the voice keying, one two three."


def report(what, ns):
    print(f"\n    {what}: {ns / 1e6:.1f} ms", file=sys.stderr)


class VoiceTestCase(unittest.TestCase):
    # The sound server of a session with audio (harness.AUDIO_SCRIPTS).
    SERVER = "pulse"

    def setUp(self):
        self.program = harness.program()
        vh.check_tools()
        self.display = harness.Display(tray=True)
        self.addCleanup(self.display.stop)

    def start(self, session_class=harness.Session, audio=True, show=True):
        self.session = session_class(self.display, audio=self.SERVER if audio is True else audio)
        self.addCleanup(self.session.cleanup)
        self.sounds = os.path.join(self.session.dir, "sounds")
        os.makedirs(self.sounds)
        app = harness.App(self.session, self.program)
        if show:
            app.wait_window()
        return app

    def play(self, sound):
        playback = vh.Playback(self.session, sound)
        self.addCleanup(playback.stop)
        return playback

    def tick_vox(self, app):
        """Ticks "Enabled VOX" and waits until the window shows it (the button greys out)."""
        button = app.control_pixels("btnPTT")
        app.click("cbEnabledVOX")
        harness.wait_until(lambda: app.control_pixels("btnPTT") != button,
                           "the push-to-talk button to be disabled by VOX")

    def wait_released(self, count=1):
        """Waits until at least `count` keyings are traced and the last one is released; returns
        the trace's events."""
        def done():
            events = self.session.trace.events()
            keyings = vh.cycles(events)
            return events if len(keyings) >= count and keyings[-1][1] else None
        return harness.wait_until(done, f"keying number {count} to be released")

    def close_and_expect_clean_exit(self, app):
        app.close()
        self.assertEqual(app.wait_exit(), 0, self.session.stderr_text())
        self.assertEqual(self.display.search(harness.BOX_TITLE), [])


class LevelBarTest(VoiceTestCase):
    def test_bar_fills_while_speech_is_heard_and_empties_in_silence(self):
        app = self.start()
        silent = vh.bar_pixels(app)
        playback = self.play(vh.speech(self.sounds, SPEECH))
        # VOX is off, so the bar is disabled, yet it follows the microphone.
        harness.wait_until(lambda: vh.changed_columns(silent, vh.bar_pixels(app)) > 0,
                           "the level bar to fill while speech plays", interval=0.02)
        playback.wait()
        harness.wait_until(lambda: vh.bar_pixels(app) == silent,
                           "the level bar to empty after the speech")
        self.assertEqual(self.session.trace.events(), [])


class VoxTest(VoiceTestCase):
    def test_speech_keys_the_line_and_the_first_quiet_tick_after_it_releases(self):
        app = self.start()
        self.tick_vox(app)
        self.assertEqual(self.session.trace.events(), [])
        playback = self.play(vh.speech(self.sounds, SPEECH, tail=1.5))
        playback.wait()
        # Pauses between words may release and key again. paplay ends once the whole file has
        # been played, 1.5 s after the last word: the program, which hears the sink a fraction of
        # a second late, has heard every word by then, so the release still to come (or already
        # seen) is the last one.
        events = self.wait_released()
        keyings = vh.cycles(events)
        self.assertTrue(all(closed for _, closed in keyings), "every keying was released")
        once = len(KEYED_DTR_ONLY + RELEASED)
        self.assertEqual([(e["op"], e["arg"], e["rts"], e["dtr"]) for e in events[:once]],
                         KEYED_DTR_ONLY + RELEASED)
        self.assertGreater(keyings[0][0]["ns"], playback.first_loud_ns())
        self.assertGreater(keyings[-1][1]["ns"], playback.last_loud_ns())
        self.assertEqual(events[-1]["hupcl"], 1)
        harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")
        report("speech start in the file to the line keyed",
               vh.keyed_ns(events) - playback.first_loud_ns())
        report(f"keyings during the speech: {len(keyings)}; last loud sample in the file to the "
               "last release", keyings[-1][1]["ns"] - playback.last_loud_ns())
        self.close_and_expect_clean_exit(app)

    def test_a_held_tone_keeps_the_line_keyed_until_it_ends(self):
        app = self.start()
        self.tick_vox(app)
        playback = self.play(vh.tone(self.sounds, 2))
        harness.wait_until(lambda: app.on_air(), "the indicator to light up")
        playback.wait()
        events = self.wait_released()
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + RELEASED,
                         "one keying and one release for one tone")
        self.assertGreater(events[0]["ns"], playback.first_loud_ns())
        self.assertGreater(events[-1]["ns"], playback.last_loud_ns())
        report("tone start in the file to the line keyed",
               vh.keyed_ns(events) - playback.first_loud_ns())
        report("tone end in the file to the line closed", events[-1]["ns"] -
               playback.last_loud_ns())
        harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")
        self.close_and_expect_clean_exit(app)


class NoSoundServerTest(VoiceTestCase):
    def test_reported_once_then_the_button_works_and_vox_never_keys(self):
        app = self.start(vh.SilentSession, audio=False, show=False)
        text = "Не найдено устройств ввода."
        self.assertIn(text, harness.read_box(app, text))
        app.wait_window()

        app.click("btnPTT")
        harness.wait_until(lambda: self.session.trace.states() == KEYED_DTR_ONLY and
                           app.on_air(), "the button to key the line")
        app.click("btnPTT")
        harness.wait_until(lambda: self.session.trace.states() == KEYED_DTR_ONLY + RELEASED,
                           "the button to release the line")

        self.tick_vox(app)
        # Nothing can be heard, so no block ever comes: watch ten release-timer periods.
        before = vh.bar_pixels(app)
        watch_end = time.monotonic() + 1.0
        harness.wait_until(lambda: time.monotonic() >= watch_end,
                           "a second of VOX without sound", interval=0.1)
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + RELEASED)
        self.assertEqual(vh.bar_pixels(app), before)
        self.assertFalse(app.on_air())
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.close_and_expect_clean_exit(app)


class SoundServerGoneTest(VoiceTestCase):
    def test_server_dying_under_vox_releases_reports_once_and_capture_comes_back(self):
        app = self.start()
        self.tick_vox(app)
        self.play(vh.tone(self.sounds, 30, name="held.wav"))
        harness.wait_until(lambda: app.on_air(), "VOX to key the line")
        # The server is killed and started again where it was, as a session's sound service
        # restarts. (Qt 6.4's PulseAudio backend reconnects once, 3 s after it lost the server;
        # a server that stays away longer is not found again until the program restarts.)
        self.session.audio.stop()
        self.session.audio = harness.Audio(os.path.join(self.session.dir, "pulse"), self.SERVER)
        # The dead stream counts as silence: the next release tick releases, also while the
        # report is on screen.
        self.wait_released()
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + RELEASED)
        text = "Ошибка работы с буфером данных."
        self.assertIn(text, harness.read_box(app, text))
        self.assertFalse(app.on_air())

        # Capture starts again by itself, without a word: the bar moves and VOX keys again.
        silent = vh.bar_pixels(app)
        self.play(vh.tone(self.sounds, 8, name="again.wav"))
        harness.wait_until(lambda: vh.changed_columns(silent, vh.bar_pixels(app)) > 0,
                           "the level bar to move again", timeout=30)
        harness.wait_until(lambda: app.on_air(), "VOX to key the line again")
        once = len(KEYED_DTR_ONLY + RELEASED)
        self.assertEqual(self.session.trace.states()[once:once + len(KEYED_DTR_ONLY)],
                         KEYED_DTR_ONLY)
        # One report for the whole outage.
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.close_and_expect_clean_exit(app)


class InputStallTest(VoiceTestCase):
    """An input that stops sending without any error: a source suspended, a sound server frozen.
    No block comes, so the level the line was keyed at would hold it for ever."""

    def pactl(self, *args):
        env = dict(harness.minimal_env(), PULSE_SERVER=self.session.audio.server)
        subprocess.run(["pactl", *args], env=env, check=True, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @staticmethod
    def quietly(step):
        """A clean-up step that may find its server gone already."""
        try:
            step()
        except (OSError, subprocess.SubprocessError):
            pass

    def test_a_stalled_input_releases_the_line_with_one_report_and_comes_back(self):
        faults = [
            ("suspended source", lambda: self.pactl("suspend-source", "brelvia_mic", "1"),
             lambda: self.pactl("suspend-source", "brelvia_mic", "0")),
            ("frozen server", lambda: os.kill(self.session.audio.pid, signal.SIGSTOP),
             lambda: os.kill(self.session.audio.pid, signal.SIGCONT)),
        ]
        for name, stall, resume in faults:
            with self.subTest(fault=name):
                app = self.start()
                self.tick_vox(app)
                self.play(vh.tone(self.sounds, 30, name="held.wav"))
                harness.wait_until(lambda: app.on_air(), "VOX to key the line")
                stall()
                self.addCleanup(self.quietly, resume)
                self.wait_released()
                self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + RELEASED)
                text = "Микрофон перестал передавать звук."
                self.assertIn(text, harness.read_box(app, text))
                harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")
                # Blocks come again: capture carries on without a word, and the tone that is
                # still playing keys the line again.
                resume()
                harness.wait_until(lambda: app.on_air(), "VOX to key the line again",
                                   timeout=30)
                self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
                self.close_and_expect_clean_exit(app)


class SoundServerGoneOnPipeWireTest(SoundServerGoneTest):
    SERVER = "pipewire"


class SoundServerAwayLongTest(VoiceTestCase):
    # Well beyond the one reconnect, about 3 s after the loss, that a toolkit's sound backend
    # may make before it gives up for good.
    AWAY_S = 15

    def test_capture_returns_after_a_long_outage_and_speech_keys_again(self):
        app = self.start()
        self.tick_vox(app)
        self.play(vh.tone(self.sounds, 60, name="held.wav"))
        harness.wait_until(lambda: app.on_air(), "VOX to key the line")
        self.session.audio.stop()
        gone = time.monotonic()
        self.wait_released()
        text = "Ошибка работы с буфером данных."
        self.assertIn(text, harness.read_box(app, text))
        # The program tries again every few seconds while the server is away: quietly.
        time.sleep(max(0.0, gone + self.AWAY_S - time.monotonic()))
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + RELEASED)
        self.assertFalse(app.on_air())

        self.session.audio = harness.Audio(os.path.join(self.session.dir, "pulse"), self.SERVER)
        back = time.monotonic()
        report("server away", (back - gone) * 1e9)
        # Capture comes back at the program's next quiet attempt, a few seconds after the
        # server: the operator says it again until the line keys.
        speech = vh.speech(self.sounds, SPEECH, tail=1.5)
        playbacks = []

        def keyed_by_speech():
            if app.on_air():
                return True
            if not playbacks or playbacks[-1].proc.poll() is not None:
                playbacks.append(self.play(speech))
            return False
        harness.wait_until(keyed_by_speech, "speech to key the line again", timeout=60)
        report(f"server back to the line keyed by speech (said {len(playbacks)} times)",
               (time.monotonic() - back) * 1e9)
        playback = playbacks[-1]
        playback.wait()
        events = self.wait_released(count=2)
        keyings = vh.cycles(events)
        self.assertTrue(all(closed for _, closed in keyings), "every keying was released")
        self.assertGreater(keyings[1][0]["ns"], playbacks[0].first_loud_ns())
        once = len(KEYED_DTR_ONLY + RELEASED)
        self.assertEqual(self.session.trace.states()[once:2 * once], KEYED_DTR_ONLY + RELEASED)
        # One report for the whole outage, none for the return.
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.close_and_expect_clean_exit(app)


class CloseWhileCapturingTest(VoiceTestCase):
    def test_close_during_sound_stops_capture_and_exits_0(self):
        app = self.start()
        silent = vh.bar_pixels(app)
        playback = self.play(vh.tone(self.sounds, 10, lead=0))
        harness.wait_until(lambda: vh.bar_pixels(app) != silent, "the bar to show the tone",
                           interval=0.02)
        self.close_and_expect_clean_exit(app)
        self.assertIsNone(playback.proc.poll(), "the tone was still playing at the close")
        self.assertEqual(self.session.trace.events(), [])


class BusyPortTest(VoiceTestCase):
    def test_held_tone_gives_one_box_and_vox_keys_again_after_a_quiet_gap(self):
        app = self.start()
        self.session.port.hold_busy()
        self.tick_vox(app)
        held = self.play(vh.tone(self.sounds, 3))
        box = app.message_box()
        self.assertIn("Порт занят другой программой.", app.message_text(box))
        held.wait()
        # The tone went on for seconds after the first report: still one box.
        self.assertEqual(len(self.display.search(harness.BOX_TITLE, pid=app.proc.pid)), 1)
        app.dismiss(box)

        # One attempt for the whole tone: the port opened, found held, and closed again.
        self.assertEqual(self.session.trace.states(), [("OPEN", None, 0, 0), ("CLOSE", None, 0, 0)])

        fcntl.flock(self.session.port.slave, fcntl.LOCK_UN)
        again = self.play(vh.tone(self.sounds, 1, name="again.wav"))
        again.wait()
        events = self.wait_released(count=2)
        self.assertEqual(self.session.trace.states()[2:], KEYED_DTR_ONLY + RELEASED)
        self.assertGreater(events[2]["ns"], again.first_loud_ns())
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.close_and_expect_clean_exit(app)


class RepeatedReportTest(VoiceTestCase):
    BUSY = "Порт занят другой программой."

    def attempts(self):
        return [op for op, *_ in self.session.trace.states()].count("OPEN")

    def boxes(self, app):
        return self.display.search(harness.BOX_TITLE, pid=app.proc.pid)

    def voice(self, name, attempts):
        """A tone after a quiet moment: VOX presses again and finds the port still held."""
        self.play(vh.tone(self.sounds, 1, name=name)).wait()
        harness.wait_until(lambda: self.attempts() == attempts, f"keying attempt {attempts}")

    def test_the_same_failure_while_its_report_is_open_adds_no_box(self):
        app = self.start()
        self.session.port.hold_busy()
        self.tick_vox(app)
        self.voice("first.wav", 1)
        box = app.message_box()
        self.voice("second.wav", 2)
        # The report of the second attempt is the one on screen: no box is stacked on it.
        self.assertEqual(self.boxes(app), [box])
        self.assertIn(self.BUSY, harness.read_box(app, self.BUSY))
        self.assertEqual(self.boxes(app), [])

        # Once it is closed, the same failure is reported again.
        self.voice("third.wav", 3)
        self.assertIn(self.BUSY, harness.read_box(app, self.BUSY))
        self.assertEqual(self.boxes(app), [])
        self.assertEqual(self.attempts(), 3)
        self.close_and_expect_clean_exit(app)


if __name__ == "__main__":
    unittest.main()
