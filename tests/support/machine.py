"""A machine tool's control at the other end of a serial line, played on a
pseudo-terminal: veltra's VELTRA_AUX is the slave, the control is the master.

It reads what is sent (at a set byte rate, or as fast as it can), stops the sender
with DC3 when its buffer fills and lets it go on with DC1, holds DC3 for ever when
told, punches a program (leader bytes first) for a receive, or closes the line.
"""
import os
import select
import termios
import time
import tty

DC1, DC3 = b"\x11", b"\x13"


class Machine:
    def __init__(self, ixon=True, raw=True):
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)
        # As a line set up for a control: raw bytes, no echo, the kernel's XON/XOFF
        # as asked; or (raw False) as Linux gives a fresh port: echo, line editing,
        # signal characters. The slave stays open here, so the line outlives
        # veltra's close.
        if raw:
            tty.setraw(self.slave)
        attrs = termios.tcgetattr(self.slave)
        attrs[0] = (attrs[0] | termios.IXON) if ixon else (attrs[0] & ~termios.IXON)
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.got = b""

    def settings(self):
        return termios.tcgetattr(self.slave)

    def send(self, data):
        os.write(self.master, data)

    def read_some(self, timeout):
        """What has arrived within timeout seconds (b"" if nothing)."""
        r, _, _ = select.select([self.master], [], [], timeout)
        if not r:
            return b""
        try:
            data = os.read(self.master, 1 << 16)
        except OSError:
            return b""
        self.got += data
        return data

    def drain(self):
        """Everything that is there now, without waiting."""
        total = b""
        while True:
            data = self.read_some(0)
            if not data:
                return total
            total += data

    def read_until_quiet(self, quiet=0.3, limit=30.0):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if not self.read_some(quiet):
                return
        raise AssertionError("the line never went quiet")

    def run_flow(self, proc, rate, high, low, limit=60.0):
        """Reads while proc runs, executing `rate` bytes a second from a buffer:
        DC3 when the buffer holds `high` bytes, DC1 when it is down to `low`."""
        buffered, stopped = 0, False
        last = time.monotonic()
        end = last + limit
        while time.monotonic() < end:
            now = time.monotonic()
            buffered = max(0, buffered - int((now - last) * rate))
            last = now
            if stopped and buffered <= low:
                self.send(DC1)
                stopped = False
            data = b"" if stopped and buffered > high else self.read_some(0.01)
            buffered += len(data)
            if not stopped and buffered >= high:
                self.send(DC3)
                stopped = True
            if not data and proc.poll() is not None and not self.read_some(0.2):
                return
            if stopped and not data:
                time.sleep(0.005)
        raise AssertionError("the send never ended")

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


def play(directory, rate, hold_after, ixon, close_after=None):
    """A machine in its own process, for screen tests: reads `rate` bytes a second;
    after `hold_after` bytes it sends DC3 and holds it for ever. The line's name is in
    DIR/path; at SIGTERM the bytes read go to DIR/got and whether the line's settings
    are still those from before to DIR/settings ("same" or "changed"). With
    close_after, the line closes that many seconds after the hold began."""
    import signal
    m = Machine(ixon=ixon)
    before = m.settings()

    def end(*_):
        with open(os.path.join(directory, "got"), "w") as f:
            f.write(str(len(m.got)))
        with open(os.path.join(directory, "settings"), "w") as f:
            try:
                now = m.settings()
            except termios.error:
                now = None  # the line was closed
            f.write("closed" if now is None else "same" if now == before else f"changed {before} -> {now}")
        os._exit(0)

    signal.signal(signal.SIGTERM, end)
    with open(os.path.join(directory, "path.new"), "w") as f:
        f.write(m.path)
    os.rename(os.path.join(directory, "path.new"), os.path.join(directory, "path"))
    held = False
    held_at = None
    while True:
        if held and close_after is not None and time.monotonic() - held_at >= close_after:
            m.close()
            while True:
                time.sleep(1)
        limit = hold_after - len(m.got) if not held else 1 << 16
        if not held and limit <= 0:
            m.send(DC3)
            held = True
            held_at = time.monotonic()
            continue
        r, _, _ = select.select([m.master], [], [], 0.05)
        if r:
            try:
                data = os.read(m.master, min(max(rate // 20, 1), limit) if not held else 1 << 16)
            except OSError:
                data = b""
            m.got += data
        if not held:
            time.sleep(0.05)


if __name__ == "__main__":
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--rate", type=int, default=2000)
    parser.add_argument("--hold-after", type=int, default=1 << 62)
    parser.add_argument("--no-ixon", action="store_true")
    parser.add_argument("--close-after", type=float)
    args = parser.parse_args()
    play(args.directory, args.rate, args.hold_after, not args.no_ixon, args.close_after)
