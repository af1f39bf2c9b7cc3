"""rigctld for the end-to-end tests: the real one with its dummy rig, asked back with its own
"t" command over a connection of the test's own. Its stand-in at the socket boundary, for what
the dummy rig cannot do, is rig_standin.py."""

import shutil
import socket
import subprocess
import unittest

import harness
from rigctld_proxy import RecordingProxy


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Rigctld:
    """The real rigctld with its dummy rig on a free localhost port."""

    def __init__(self, port=None):
        if not shutil.which("rigctld"):
            raise unittest.SkipTest("rigctld is not installed (scripts/install-deps.sh)")
        self.port = port or free_port()
        self.proc = subprocess.Popen(
            ["rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", str(self.port)],
            start_new_session=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        harness.wait_until(self.answers, "rigctld to listen")

    def answers(self):
        try:
            self.ptt()
            return True
        except OSError:
            return False

    def ptt(self):
        """The rig's transmit state as rigctld itself tells it: "0" or "1"."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
            s.sendall(b"t\n")
            answer = b""
            while not answer.endswith(b"\n"):
                chunk = s.recv(64)
                if not chunk:
                    break
                answer += chunk
            return answer.decode().strip()

    def stop(self):
        harness.kill_group(self.proc)


def rig_behind_proxy(test):
    """The real rigctld and a recording proxy in front of it, both ended with `test`."""
    rig = Rigctld()
    test.addCleanup(rig.stop)
    proxy = RecordingProxy(rig.port)
    test.addCleanup(proxy.stop)
    return rig, proxy
