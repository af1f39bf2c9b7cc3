"""A TCP proxy on a free localhost port in front of rigctld, shared by the end-to-end tests of
both programs. It records each connection's lines from the client with the monotonic time they
arrived, forwards both ways, and fails the link on demand: each connection dropped a while after
it carried "T 1" (new ones are still taken), or every connection dropped and new ones refused
until the link is back. A drop hangs up on both ends: rigctld keeps the rig as it was.

The Linux suites import it; the Windows scripts run it and steer it through files:

    python3 rigctld_proxy.py RIG_PORT FOLDER

It writes its port to FOLDER/port, appends "N LINE" to FOLDER/lines for each line that
connection N (counted from 1) sent, and follows FOLDER/fault, read every 50 ms: "none",
"drop-each" (a connection is dropped 0.5 s after each "T 1" it carried), "drop-once" (only the
next such connection), or "cut" (dropped and refused, until the file says otherwise). Once a
fault is in force, FOLDER/applied says it.
"""

import os
import socket
import sys
import threading
import time

# How long after a "T 1" the link drops, for the Windows scripts.
DROP_DELAY = 0.5


def hang_up(*sockets):
    for s in sockets:
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class RecordingProxy:
    """The proxy. `on_line(number, line)`, when given, is called for each line a client sent,
    with the connection's number (1 for the first)."""

    def __init__(self, rig_port, on_line=None):
        self.rig_port = rig_port
        self.port = 0
        self.on_line = on_line
        self.lock = threading.Lock()
        self.connections = []  # [(accepted at, [(time, line), ...])]
        self.live = []  # [(client, upstream)] of the connections not ended yet
        self.drop_delay = None
        self.drops_left = None
        self.drops = 0
        self.resume()

    def drop_after_key(self, delay, times=None):
        """From now on a connection is dropped `delay` seconds after each "T 1" it carried:
        `times` connections at most, or every one when None; a delay of None drops none."""
        with self.lock:
            self.drop_delay = delay
            self.drops_left = times

    def pause(self):
        """Takes no connection any more (each is refused); those made go on."""
        self.stop()

    def cut(self):
        """rigctld out of reach: every connection dropped, and new ones refused until resume."""
        self.pause()
        with self.lock:
            live, self.live = self.live, []
        for pair in live:
            hang_up(*pair)

    def resume(self):
        """Takes connections again, on the same port."""
        self.server = socket.create_server(("127.0.0.1", self.port))
        self.port = self.server.getsockname()[1]
        threading.Thread(target=self._accept, args=(self.server,), daemon=True).start()

    def _accept(self, server):
        while True:
            try:
                client, _ = server.accept()
            except OSError:
                return
            lines = []
            with self.lock:
                self.connections.append((time.monotonic(), lines))
                number = len(self.connections)
            try:
                upstream = socket.create_connection(("127.0.0.1", self.rig_port), timeout=5)
            except OSError:
                client.close()
                continue
            upstream.settimeout(None)
            pair = (client, upstream)
            with self.lock:
                self.live.append(pair)
            threading.Thread(target=self._forward, args=(client, upstream, (number, lines)),
                             daemon=True).start()
            threading.Thread(target=self._forward, args=(upstream, client, None),
                             daemon=True).start()

    def _forward(self, source, sink, recorded):
        pending = b""
        try:
            while True:
                data = source.recv(4096)
                if not data:
                    break
                if recorded is not None:
                    pending += data
                    while b"\n" in pending:
                        line, pending = pending.split(b"\n", 1)
                        self._record(recorded, line.decode(errors="replace"), source, sink)
                sink.sendall(data)
        except OSError:
            pass
        finally:
            hang_up(source, sink)
            # Each socket is the source of one of the two threads: it is closed once.
            source.close()
            with self.lock:
                if (source, sink) in self.live:
                    self.live.remove((source, sink))

    def _record(self, recorded, line, client, upstream):
        number, lines = recorded
        with self.lock:
            lines.append((time.monotonic(), line))
            drop = line.strip() == "T 1" and self.drop_delay is not None and \
                self.drops_left != 0
            if drop:
                self.drops += 1
                if self.drops_left is not None:
                    self.drops_left -= 1
                timer = threading.Timer(self.drop_delay, hang_up, (client, upstream))
                timer.daemon = True
                timer.start()
        if self.on_line:
            self.on_line(number, line)

    def lines_since(self, moment):
        """Per connection accepted after `moment`: the lines it sent, with their times."""
        with self.lock:
            return [list(lines) for accepted, lines in self.connections if accepted >= moment]

    def all_lines(self):
        with self.lock:
            return [line for _, lines in self.connections for _, line in lines]

    def stop(self):
        # The shutdown stops the listening, and wakes the thread that waits in accept.
        try:
            self.server.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.server.close()


def follow(proxy, folder):
    """Applies what FOLDER/fault says each time it changes, and then writes it to
    FOLDER/applied, for as long as the process runs."""
    current = None
    while True:
        try:
            with open(os.path.join(folder, "fault")) as f:
                wanted = f.read().strip() or "none"
        except FileNotFoundError:
            wanted = "none"
        if wanted != current:
            if current == "cut":
                proxy.resume()
            if wanted == "cut":
                proxy.cut()
            times = {"drop-each": None, "drop-once": 1}
            proxy.drop_after_key(DROP_DELAY if wanted in times else None, times.get(wanted))
            current = wanted
            write_file(folder, "applied", wanted)
        time.sleep(0.05)


def write_file(folder, name, text):
    """Writes FOLDER/NAME in one step, so that it is never read half written."""
    with open(os.path.join(folder, name + ".new"), "w") as f:
        f.write(text)
    os.replace(os.path.join(folder, name + ".new"), os.path.join(folder, name))


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    rig_port, folder = int(argv[1]), argv[2]
    lines = os.path.join(folder, "lines")

    def note(number, line):
        with open(lines, "a") as f:
            f.write(f"{number} {line}\n")
    proxy = RecordingProxy(rig_port, on_line=note)
    write_file(folder, "port", str(proxy.port))
    follow(proxy, folder)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
