"""rigctld for the end-to-end tests: the real one with its dummy rig, asked back with its own
"t" command over a connection of the test's own, and a stand-in at the socket boundary for what
the dummy rig cannot do."""

import shutil
import socket
import subprocess
import threading
import time
import unittest

import harness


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


class RigStandIn:
    """A stand-in for rigctld at the socket boundary, for what the dummy rig cannot do. While
    `fault` is None, "T 1" keys, "T 0" releases and "t" tells the state, each answered at once.
    The faults: "refuse" answers "T 0" with "RPRT -1" and the rig goes on transmitting;
    "silent" reads every command and answers none; "flood" answers with bytes that never end
    in a line end, for as long as the program reads; "long" answers with a 1 MiB line;
    "trickle" sends a byte every 50 ms and never a line end. `commands` lists what came;
    `hung_up` is set once the program has closed a connection."""

    def __init__(self):
        self.fault = None
        self.transmitting = False
        self.commands = []
        self.hung_up = threading.Event()
        self.server = socket.create_server(("127.0.0.1", 0))
        self.port = self.server.getsockname()[1]
        self.stopped = False
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        self.server.settimeout(0.2)
        while not self.stopped:
            try:
                conn, _ = self.server.accept()
            except OSError:
                continue
            threading.Thread(target=self.talk, args=(conn,), daemon=True).start()

    def answer(self, command):
        if command == "T 1":
            self.transmitting = True
            return b"RPRT 0\n"
        if command == "T 0" and self.fault == "refuse":
            return b"RPRT -1\n"
        if command == "T 0":
            self.transmitting = False
            return b"RPRT 0\n"
        if command == "t":
            return b"1\n" if self.transmitting else b"0\n"
        return b"RPRT -11\n"

    def talk(self, conn):
        with conn:
            pending = b""
            try:
                while True:
                    chunk = conn.recv(256)
                    if not chunk:
                        break
                    pending += chunk
                    while b"\n" in pending:
                        line, pending = pending.split(b"\n", 1)
                        command = line.strip().decode(errors="replace")
                        self.commands.append(command)
                        if self.fault == "silent":
                            continue
                        if self.fault == "flood":
                            while True:
                                conn.sendall(b"x" * 4096)
                        if self.fault == "long":
                            conn.sendall(b"x" * (1 << 20) + b"\n")
                            continue
                        if self.fault == "trickle":
                            while True:
                                conn.sendall(b"x")
                                time.sleep(0.05)
                        conn.sendall(self.answer(command))
            except OSError:
                pass  # the program hung up on a flood
        self.hung_up.set()

    def stop(self):
        self.stopped = True
        self.server.close()
