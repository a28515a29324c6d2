#!/usr/bin/env python3
"""veltra over pseudo-terminals, for scripts/bench.sh.

  pty_bench.py serial VELTRA SOURCE [FLOW]
                                      /X with the auxiliary device a pseudo-terminal
                                      whose other end is read as fast as it can be:
                                      prints "BYTES SECONDS"; FLOW is VELTRA_FLOW
                                      (xonxoff: the kernel's IXON off, veltra looks at
                                      the line every 16 bytes)
  pty_bench.py network VELTRA SOURCE KIND
                                      the same through ser2net on loopback, KIND tcp
                                      (raw: no line time to wait for) or rfc2217 (the
                                      server's line at 4000000 baud, whose time the
                                      finish waits for): prints "BYTES SECONDS"
  pty_bench.py frames VELTRA SOURCE [SAVE]
                                      the menu on an 80 x 25 xterm-256color terminal:
                                      prints "FIRST_FRAME_BYTES UPDATE_BYTES", the bytes
                                      up to the complete menu, then those after the key
                                      C (one switch value changes); with SAVE, the two
                                      are also written to SAVE.first and SAVE.update
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios
import time


def serial(veltra, source, flow="", aux=None, master=None):
    if master is None:
        master, slave = os.openpty()
        aux = os.ttyname(slave)
    env = dict(os.environ, VELTRA_AUX=aux, VELTRA_FLOW=flow)
    target = source + ".x274"
    start = time.monotonic()
    # setsid: no controlling terminal, so nothing is drawn; Enter cuts the hold.
    proc = subprocess.Popen(["setsid", veltra, source, target, "/X", "/G"], env=env,
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    proc.stdin.write(b"\n")
    proc.stdin.close()
    got = 0
    last = start
    while True:
        r, _, _ = select.select([master], [], [], 0.05)
        if r:
            got += len(os.read(master, 1 << 20))
            last = time.monotonic()
        elif proc.poll() is not None:
            break
    status = proc.wait()
    want = os.path.getsize(target)
    os.unlink(target)
    if status != 0 or got != want:
        sys.exit(f"serial: status {status}, {got} bytes on the line, {want} in the target")
    print(got, f"{last - start:.6f}")


def network(veltra, source, kind):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
    import tempfile
    from machine import Machine
    from ser2net import Ser2net
    machines = {k: Machine(ixon=False) for k in ("tcp", "rfc2217")}
    with tempfile.TemporaryDirectory() as work:
        server = Ser2net({k: m.path for k, m in machines.items()}, work, line="4000000n81")
        try:
            serial(veltra, source, "", server.aux(kind), machines[kind].master)
        finally:
            server.stop()


def read_until_quiet(master, quiet, limit=10.0):
    out = b""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        r, _, _ = select.select([master], [], [], quiet)
        if not r:
            break
        try:
            out += os.read(master, 65536)
        except OSError:
            break
    return out


def frames(veltra, source, save=None):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    target = source + ".f274"
    if os.path.exists(target):
        os.unlink(target)
    proc = subprocess.Popen([veltra, source, target], env=env, stdin=slave, stdout=slave,
                            stderr=slave, start_new_session=True)
    os.close(slave)
    first = b""
    end = time.monotonic() + 10
    while b"first letter of the desired action" not in first and time.monotonic() < end:
        first += read_until_quiet(master, 0.2, 1.0)
    first += read_until_quiet(master, 0.5)
    os.write(master, b"c")
    update = read_until_quiet(master, 0.5)
    os.write(master, b"e")
    read_until_quiet(master, 0.5, 5.0)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if b"first letter of the desired action" not in first or b"YES" not in update:
        sys.exit(f"frames: menu or YES not seen ({len(first)}, {len(update)} bytes)")
    if save:
        for suffix, data in ((".first", first), (".update", update)):
            with open(save + suffix, "wb") as f:
                f.write(data)
    print(len(first), len(update))


if __name__ == "__main__":
    if len(sys.argv) in (4, 5) and sys.argv[1] == "serial":
        serial(*sys.argv[2:])
    elif len(sys.argv) == 5 and sys.argv[1] == "network":
        network(*sys.argv[2:])
    elif len(sys.argv) in (4, 5) and sys.argv[1] == "frames":
        frames(*sys.argv[2:])
    else:
        sys.exit(__doc__)
