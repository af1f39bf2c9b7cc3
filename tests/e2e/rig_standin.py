"""rigctld's stand-in of the end-to-end tests: used as it is on Linux, and steered through
files for the Windows program (tests/win32/rigctld_standin.py)."""

import socket
import threading
import time

import harness


def listening(port):
    """A server socket on `port` of localhost (0: a free one), or None while it is taken."""
    try:
        return socket.create_server(("127.0.0.1", port))
    except OSError:
        return None


class RigStandIn:
    """A stand-in for rigctld at the socket boundary, for what the dummy rig cannot do. While
    `fault` is None, "T 1" keys, "T 0" releases and "t" tells the state, each answered at once.
    The faults: "refuse" answers "T 0" with "RPRT -1" and the rig goes on transmitting;
    "silent" reads every command and answers none; "flood" answers with bytes that never end
    in a line end, for as long as the program reads; "long" answers with a 1 MiB line;
    "trickle" sends a byte every 50 ms and never a line end. `commands` lists what came
    (and `arrived` when);
    `hung_up` is set once the program has closed a connection, and `hangups` counts the
    connections ended. Given a `port`, it listens on that one (a rigctld started again where
    the last one was)."""

    def __init__(self, port=0):
        self.fault = None
        self.transmitting = False
        self.commands = []
        self.arrived = []  # when each command came, monotonic seconds
        self.hung_up = threading.Event()
        self.hangups = 0
        self.connections = []
        # The port of one that has just stopped is free once its listening socket has gone.
        self.server = harness.wait_until(lambda: listening(port), f"port {port} to be free")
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
            self.connections.append(conn)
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
                        self.arrived.append(time.monotonic())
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
        self.hangups += 1
        self.hung_up.set()

    def drop(self):
        """Ends every connection made so far from this end, as a link that breaks or a rigctld
        that ends; new ones are taken as before."""
        for conn in self.connections:
            try:
                conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass  # ended already

    def stop(self):
        self.stopped = True
        self.server.close()
