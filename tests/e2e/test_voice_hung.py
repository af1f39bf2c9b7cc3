"""A sound server that hangs (stopped with SIGSTOP: its socket is there, it answers nothing) never
holds the window: the real program is pinged throughout, as a window manager pings, and each
answer is timed. The worst delay is printed; the tests only ask that every ping was answered
within ANSWER_BOUND_S, which a window held for the whole of a wait on the server fails.
"""

import os
import signal
import sys
import threading
import time

import harness
import voice_helpers as vh
import x11_helpers as xh
from test_voice import VoiceTestCase

# Far above any stall of a working program, well below the 5 s a server is given to answer.
ANSWER_BOUND_S = 3.0
# Longer than the time a server is given to answer plus the 3 s between attempts, so that the
# program both gives up on the hung server and tries it again while it hangs.
HUNG_S = 9.0


def report(what, seconds):
    print(f"\n    {what}: {seconds * 1e3:.1f} ms", file=sys.stderr)


class Pinger:
    """Pings a window from a thread of its own, a ping every `interval` seconds once the last one
    was answered, until stop(); a ping unanswered for `give_up` seconds ends the pinging."""

    def __init__(self, display, wid, interval=0.02, give_up=60.0):
        self.delays = []  # seconds from each ping to its answer
        self.unanswered = 0
        self._ping = xh.Ping(display, wid)
        self._interval = interval
        self._give_up = give_up
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            delay = self._ping.round_trip(timeout=self._give_up)
            if delay is None:
                self.unanswered += 1
                return
            self.delays.append(delay)
            self._stop.wait(self._interval)

    def stop(self):
        """Ends the pinging (once the ping under way is answered); returns the delays."""
        self._stop.set()
        self._thread.join()
        self._ping.close()
        return self.delays

    def worst(self):
        return max(self.delays, default=0.0)


class HungServerTest(VoiceTestCase):
    def hang(self):
        pid = self.session.audio.pid
        os.kill(pid, signal.SIGSTOP)
        self.addCleanup(self.resume_quietly, pid)

    @staticmethod
    def resume_quietly(pid):
        try:
            os.kill(pid, signal.SIGCONT)
        except ProcessLookupError:
            pass

    def ping(self, app):
        pinger = Pinger(self.display, app.wid)
        self.addCleanup(pinger.stop)
        return pinger

    def hold(self, seconds):
        end = time.monotonic() + seconds
        harness.wait_until(lambda: time.monotonic() >= end, "the server's hang", interval=0.1)

    def assert_answered(self, pinger, what):
        delays = pinger.stop()
        report(f"{what}: worst ping answer of {len(delays)}", pinger.worst())
        self.assertEqual(pinger.unanswered, 0, "a ping was never answered")
        self.assertGreater(len(delays), 0)
        self.assertLess(pinger.worst(), ANSWER_BOUND_S, "the window stopped answering")

    def assert_vox_keys(self, app, name):
        self.play(vh.tone(self.sounds, 30, name=name))
        harness.wait_until(lambda: app.on_air(), "VOX to key the line", timeout=30)

    def test_a_server_hung_at_start_holds_neither_the_start_nor_the_window(self):
        self.session = harness.Session(self.display, audio=True)
        self.addCleanup(self.session.cleanup)
        self.sounds = os.path.join(self.session.dir, "sounds")
        os.makedirs(self.sounds)
        self.hang()
        started = time.monotonic()
        app = harness.App(self.session, self.program)
        app.wait_window(timeout=ANSWER_BOUND_S)
        report("start to the window", time.monotonic() - started)
        pinger = self.ping(app)
        self.tick_vox(app)
        self.hold(HUNG_S)
        # The server did not answer in its time: no input, said once; then quiet attempts.
        text = "Не найдено устройств ввода."
        self.assertIn(text, harness.read_box(app, text))
        self.resume_quietly(self.session.audio.pid)
        self.assert_vox_keys(app, "held.wav")
        self.assert_answered(pinger, "server hung at start")
        self.close_and_expect_clean_exit(app)

    def test_a_server_that_comes_back_hung_never_holds_the_window(self):
        app = self.start()
        self.tick_vox(app)
        pinger = self.ping(app)
        self.assert_vox_keys(app, "before.wav")
        # The session's sound service restarts, and the new server hangs at once.
        self.session.audio.stop()
        self.session.audio = harness.Audio(os.path.join(self.session.dir, "pulse"))
        self.hang()
        text = "Ошибка работы с буфером данных."
        self.assertIn(text, harness.read_box(app, text))
        self.wait_released()
        self.hold(HUNG_S)
        self.resume_quietly(self.session.audio.pid)
        self.assert_vox_keys(app, "after.wav")
        self.assert_answered(pinger, "server back hung")
        self.close_and_expect_clean_exit(app)
