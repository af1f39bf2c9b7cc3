"""Stands in for the program keying a sequence of outputs, inside the fake-port namespace: it
starts the release guard as the program does (its end of a Unix socket pair as the guard's
standard input, a session of its own), then keys each output in order, telling the guard first:
a serial port ("node:tail", RTS) is opened as the program opens it (line speed 0, HUPCL), handed
to the guard with its KEYING line and its RTS raised; the rig (the last argument,
"rigctld:port:tail") is told, then sent "T 1". It prints "keyed" once all are, and waits to be
killed.

usage: sequence_standin.py GUARD OUTPUT... (serial outputs first, the rig last)"""

import fcntl
import os
import socket
import struct
import subprocess
import sys
import termios
import time


def open_port(node):
    """Opens /dev/`node` as the program's serial port component does."""
    fd = os.open("/dev/" + node, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    attrs = termios.tcgetattr(fd)
    attrs[2] |= termios.CLOCAL | termios.CREAD | termios.HUPCL
    attrs[4] = attrs[5] = termios.B0
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    return fd


def tail_words(tail):
    return f" tail {tail}" if int(tail) else ""


def main(argv):
    guard_path, outputs = argv[1], argv[2:]
    mine, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    guard = subprocess.Popen([guard_path], stdin=theirs.fileno(), start_new_session=True)
    theirs.close()
    ports = []
    for output in outputs:
        kind, rest = output.split(":", 1)
        if kind == "serial":
            node, tail = rest.split(":")
            fd = open_port(node)
            ports.append(fd)
            socket.send_fds(mine, [f"KEYING serial {node} rts{tail_words(tail)}\n".encode()],
                            [fd])
            fcntl.ioctl(fd, termios.TIOCMBIS, struct.pack("i", termios.TIOCM_RTS))
        else:
            port, tail = rest.split(":")
            mine.sendall(f"KEYING rigctld 127.0.0.1 {port}{tail_words(tail)}\n".encode())
            rig = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
            rig.sendall(b"T 1\n")
            rig.recv(64)
    print("keyed", guard.pid, flush=True)
    while True:
        time.sleep(60)


if __name__ == "__main__":
    main(sys.argv)
