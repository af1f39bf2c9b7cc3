"""The input VOX hears, end to end: the private sound server gets a second input beside its
default one, as a USB headset beside a radio interface's codec that is the default input. Tones
are played into each input's sink; the keying is read from the fake serial port's trace and the
level bar from the screen. Every case runs on PulseAudio and again on PipeWire with its PulseAudio
service, which names, announces and moves sources in its own way.
"""

import os
import time
import unittest

import harness
import settings_helpers as sh
import voice_helpers as vh
from test_ptt import KEYED_DTR_ONLY, RELEASED
from test_voice import VoiceTestCase

CODEC_SINK = "brelvia_null"  # its monitor is the default input, brelvia_mic
HEADSET = "brelvia_headset"
ABSENT = "Выбранный микрофон не подключён: " + HEADSET


class InputChoiceTestCase(VoiceTestCase):
    # The sound server of the session (harness.AUDIO_SCRIPTS).
    SERVER = "pulse"

    def start_with(self, vox_input=None):
        """A session with the headset plugged in beside the codec (the default input), and a
        settings file that chooses `vox_input` when it is not None."""
        self.session = harness.Session(self.display, audio=self.SERVER)
        self.addCleanup(self.session.cleanup)
        self.sounds = os.path.join(self.session.dir, "sounds")
        os.makedirs(self.sounds)
        self.headset = vh.SecondInput(self.session, HEADSET)
        if vox_input is not None:
            sh.write_file(sh.config_file(self.session),
                          f"[BRELVIA_SETUP]\nVoxInput={vox_input}\n")
        app = harness.App(self.session, self.program)
        return app

    def play_on(self, sink, seconds, name):
        playback = vh.Playback(self.session, vh.tone(self.sounds, seconds, name=name), sink=sink)
        self.addCleanup(playback.stop)
        return playback

    def assert_never_keys(self, app, seconds, what):
        """Watches `seconds` in which nothing may key the line or fill the bar."""
        before = len(self.session.trace.events())
        bar = vh.bar_pixels(app)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.assertEqual(len(self.session.trace.events()), before, what)
            self.assertFalse(app.on_air(), what)
            time.sleep(0.05)
        return bar

    def keyings(self):
        return len(vh.cycles(self.session.trace.events()))


class ChosenInputTest(InputChoiceTestCase):
    def test_the_codec_as_default_never_keys_the_headset_chosen_does(self):
        app = self.start_with(HEADSET)
        app.wait_window()
        self.tick_vox(app)
        codec = self.play_on(CODEC_SINK, 2, "codec.wav")
        silent = vh.bar_pixels(app)
        self.assert_never_keys(app, 3.0, "a tone on the codec keyed the line")
        codec.wait()
        self.assertEqual(vh.bar_pixels(app), silent, "the bar showed the codec")

        self.play_on(self.headset.sink, 1, "headset.wav")
        harness.wait_until(lambda: app.on_air(), "the headset's tone to key the line")
        self.wait_released()
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + RELEASED)
        self.close_and_expect_clean_exit(app)
        self.assertIn(("VoxInput", HEADSET),
                      sh.section_entries(sh.config_file(self.session)))

    def test_the_chosen_input_unplugged_and_plugged_in_again(self):
        app = self.start_with(HEADSET)
        app.wait_window()
        self.tick_vox(app)
        held = self.play_on(self.headset.sink, 30, "held.wav")
        harness.wait_until(lambda: app.on_air(), "the headset's tone to key the line")

        # Unplugged while VOX holds the line: released at the next tick, one report, and the
        # codec, still the default input, is not heard in its place.
        self.headset.unplug()
        self.wait_released()
        self.assertIn(ABSENT, harness.read_box(app, ABSENT))
        harness.wait_until(lambda: not app.on_air(), "the indicator to go dark")
        self.play_on(CODEC_SINK, 3, "codec.wav")
        self.assert_never_keys(app, 3.0, "the codec keyed the line in the headset's place")

        # Back: heard again, without a word.
        held.stop()
        self.headset.plug()
        self.play_on(self.headset.sink, 2, "again.wav")
        harness.wait_until(lambda: self.keyings() >= 2, "the headset to key the line again",
                           timeout=30)
        self.wait_released(2)
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.close_and_expect_clean_exit(app)

    def test_a_chosen_input_absent_at_start_is_reported_once_and_waited_for(self):
        app = self.start_with("brelvia_not_there")
        text = "Выбранный микрофон не подключён: brelvia_not_there"
        self.assertIn(text, harness.read_box(app, text))
        app.wait_window()
        self.tick_vox(app)
        self.play_on(CODEC_SINK, 2, "codec.wav")
        self.assert_never_keys(app, 3.0, "another input keyed in place of the absent one")
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.close_and_expect_clean_exit(app)


class DefaultSwitchTest(InputChoiceTestCase):
    def test_a_default_switch_while_vox_holds_the_line_never_hears_the_old_input(self):
        app = self.start_with()
        app.wait_window()
        self.tick_vox(app)
        self.play_on(CODEC_SINK, 30, "held.wav")
        harness.wait_until(lambda: app.on_air(), "the codec's tone to key the line")

        vh.pactl(self.session, "set-default-source", HEADSET)
        # The tone goes on at the old input: the line is released at the next quiet tick and
        # never keyed by it again.
        self.wait_released()
        self.assert_never_keys(app, 3.0, "the old default input keyed the line again")
        self.assertEqual(self.session.trace.states(), KEYED_DTR_ONLY + RELEASED)

        # The new default is heard.
        self.play_on(self.headset.sink, 1, "headset.wav")
        harness.wait_until(lambda: self.keyings() >= 2, "the new default input to key the line")
        self.wait_released(2)
        self.assertEqual(self.display.search(harness.BOX_TITLE, pid=app.proc.pid), [])
        self.close_and_expect_clean_exit(app)


class ChosenInputOnPipeWireTest(ChosenInputTest):
    SERVER = "pipewire"


class DefaultSwitchOnPipeWireTest(DefaultSwitchTest):
    SERVER = "pipewire"


if __name__ == "__main__":
    unittest.main()
