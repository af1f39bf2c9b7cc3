"""rigctld's stand-in (tests/e2e/rig_standin.py) for the Windows end-to-end scripts, steered
through files in the folder STATE:

- STATE/port: written once it listens, on a free localhost port;
- STATE/fault: "none", or one of the stand-in's faults ("silent", "refuse", ...), read at
  each command that comes;
- STATE/commands: each command that came, one a line, added as it comes (a script may empty
  the file); STATE/timed: the same, each after the monotonic time it came ("SECONDS COMMAND"); STATE/hangups: a line for each connection ended; STATE/ptt: whether the rig
  transmits, 0 or 1;
- a file STATE/drop ends every connection from the stand-in's end (a link that breaks);
  STATE/restart does the same and listens again on the same port with a rig that does not
  transmit (a rigctld started anew). Each is removed once done.

usage: python3 rigctld_standin.py STATE
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from rig_standin import RigStandIn  # noqa: E402  (found through the path above)


class FileSteered(RigStandIn):
    """The stand-in whose fault is the one STATE/fault names when a command comes."""

    def __init__(self, state, port=0):
        self.state = state
        super().__init__(port)

    @property
    def fault(self):
        with open(os.path.join(self.state, "fault")) as f:
            fault = f.read().strip()
        return None if fault == "none" else fault

    @fault.setter
    def fault(self, _):
        pass  # the file's


class Steering:
    def __init__(self, state):
        self.state = state
        self.rig = FileSteered(state)
        self.told = 0  # commands of this rig written so far
        self.hangups = 0  # connections ended, of the rigs before this one
        self.write("ptt", "0")
        self.write("port", str(self.rig.port))

    def path(self, name):
        return os.path.join(self.state, name)

    def write(self, name, text):
        with open(self.path(name + ".tmp"), "w") as f:
            f.write(text)
        os.replace(self.path(name + ".tmp"), self.path(name))

    def restart(self):
        self.rig.stop()
        self.rig.drop()
        self.hangups += self.rig.hangups
        self.rig = FileSteered(self.state, self.rig.port)
        self.told = 0

    def step(self):
        for name, action in (("drop", self.rig.drop), ("restart", self.restart)):
            if os.path.exists(self.path(name)):
                action()
                os.remove(self.path(name))
        fresh = self.rig.commands[self.told:]
        if fresh:
            arrived = self.rig.arrived[self.told:]
            with open(self.path("timed"), "a") as f:
                f.write("".join(f"{t:.6f} {c}\n" for t, c in zip(arrived, fresh)))
            with open(self.path("commands"), "a") as f:
                f.write("".join(c + "\n" for c in fresh))
            self.told += len(fresh)
        self.write("hangups", "closed\n" * (self.hangups + self.rig.hangups))
        self.write("ptt", "1" if self.rig.transmitting else "0")


if __name__ == "__main__":
    steering = Steering(sys.argv[1])
    while True:
        steering.step()
        time.sleep(0.02)
