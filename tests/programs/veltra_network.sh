# The serial line behind a device server: Debian's ser2net on loopback, with the
# simulated machine on its pseudo-terminal, reached as tcp:HOST:PORT (raw) and as
# rfc2217:HOST:PORT (telnet with the COM port option). The machine gets exactly the
# target in both; 0xFF bytes survive telnet; the speed and framing asked for show on
# the machine's line; the program's own XON/XOFF works through the stream; the send
# lasts at least the line time; a refused and a lost connection fail with host and
# port named, status 1 and the bytes in the log; a signal ends a held send at once;
# a program comes back with --receive.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$VK_WORK"
{ echo '%'; printf 'N1 X1 \377\377 Y2\n'; for i in $(seq 1 2000); do echo "N$i G01 X$i.5 Y-$i {move} \$ note $i"; done; echo '%'; } > big.nc
{ echo '%'; for i in $(seq 1 100); do echo "N$i G01 X$i"; done; echo '%'; } > small.nc
setsid "$VELTRA" big.nc big.274 /G </dev/null >/dev/null 2>&1
setsid "$VELTRA" small.nc small.274 /G </dev/null >/dev/null 2>&1

python3 - "$VELTRA" "$here/support" "$VK_WORK" <<'PY'
import os, signal, subprocess, sys, termios, time
veltra, support, work = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, support)
from machine import Machine, DC1, DC3
from ser2net import Ser2net, free_port

big = open("big.274", "rb").read()
small = open("small.274", "rb").read()
assert b"\xff\xff" in big

def fail(msg):
    sys.exit("FAIL: " + msg)

def start(aux, extra=None, args=("big.nc", "COM1", "/G")):
    env = dict(os.environ, VELTRA_AUX=aux)
    env.update(extra or {})
    # setsid: no terminal, so nothing is drawn and no key is read.
    return subprocess.Popen(["setsid", veltra, *args], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

def finish(p, what, status=0, timeout=60):
    try:
        p.wait(timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        fail(f"{what}: veltra did not end")
    err = p.stderr.read().decode(errors="replace")
    if p.returncode != status:
        fail(f"{what}: status {p.returncode}, not {status}: {err!r}")
    return err

def log_fields(path):
    with open(path) as f:
        return f.read().splitlines()[-1].split("\t")

def read_while(m, p):
    while p.poll() is None:
        m.read_some(0.05)
    m.read_until_quiet(0.3)

def read_at_least(m, p, count, what):
    while len(m.got) < count:
        if p.poll() is not None and not m.read_some(0.3):
            fail(f"{what}: veltra ended after {len(m.got)} bytes: {p.stderr.read()!r}")
        m.read_some(0.05)

machines = {kind: Machine(ixon=False) for kind in ("tcp", "rfc2217")}
# A fast line, so that the time the line needs for a program stays short.
server = Ser2net({kind: m.path for kind, m in machines.items()}, work, line="921600n81")
try:
    # Every byte, raw and through telnet (0xFF doubled on the way and undone by ser2net).
    for kind in ("tcp", "rfc2217"):
        m = machines[kind]
        m.got = b""
        p = start(server.aux(kind))
        read_while(m, p)
        finish(p, kind)
        if m.got != big:
            fail(f"{kind}: {len(m.got)} bytes at the machine, {len(big)} in the target")

    # RFC 2217 sets the line from VELTRA_STTY: seen on the machine's side while the
    # connection stands (a pseudo-terminal keeps the speed and the stop bits; its
    # driver forces 8 bits without parity).
    m = machines["rfc2217"]
    m.got = b""
    p = start(server.aux("rfc2217"), {"VELTRA_STTY": "19200 cs7 parenb -parodd cstopb"}, ("small.nc", "COM1", "/G"))
    while not m.got and p.poll() is None:
        m.read_some(0.05)
    attrs = m.settings()
    read_while(m, p)
    finish(p, "rfc2217 settings")
    cflag = attrs[2]
    if attrs[5] != termios.B19200 or not cflag & termios.CSTOPB:
        fail(f"rfc2217 settings: the line has speed {attrs[5]}, cflag {cflag:o}")
    if m.got != small:
        fail(f"rfc2217 settings: {len(m.got)} bytes at the machine")

    # A word that a device server can't be asked for is refused before a byte goes.
    p = start(server.aux("rfc2217"), {"VELTRA_STTY": "9600 -icrnl"})
    err = finish(p, "refused stty word", status=1)
    if "-icrnl" not in err or m.read_some(0.3):
        fail(f"refused stty word: {err!r}")

    # The program's own XON/XOFF: the machine's DC3 and DC1 come back in the stream.
    for kind in ("tcp", "rfc2217"):
        m = machines[kind]
        m.got = b""
        p = start(server.aux(kind), {"VELTRA_FLOW": "xonxoff"})
        m.run_flow(p, rate=200000, high=3000, low=500)
        m.read_until_quiet(0.3)
        finish(p, f"{kind} xonxoff")
        if m.got != big:
            fail(f"{kind} xonxoff: {len(m.got)} bytes at the machine, {len(big)} in the target")

    # The finish waits for the line time of what the device server may still hold:
    # at 9600 baud 8N1 the small program takes len/960 seconds on the wire.
    for kind in ("tcp", "rfc2217"):
        m = machines[kind]
        m.got = b""
        began = time.monotonic()
        p = start(server.aux(kind), {"VELTRA_STTY": "9600"}, ("small.nc", "COM1", "/G"))
        read_while(m, p)
        took = time.monotonic() - began
        finish(p, f"{kind} line time")
        if m.got != small or took < len(small) / 960:
            fail(f"{kind} line time: ended after {took:.2f} s for {len(small)} bytes")

    # A signal while the machine holds DC3 ends veltra at once; the log says stopped.
    for kind in ("tcp", "rfc2217"):
        m = machines[kind]
        m.got = b""
        p = start(server.aux(kind), {"VELTRA_FLOW": "xonxoff", "VELTRA_LOG": "signal.log"})
        read_at_least(m, p, 1000, f"{kind} signal")
        m.send(DC3)
        m.read_until_quiet(0.3)
        p.send_signal(signal.SIGTERM)
        sent = time.monotonic()
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            fail(f"{kind} signal: veltra did not end")
        if p.returncode not in (-signal.SIGTERM, 128 + signal.SIGTERM):
            fail(f"{kind} signal: status {p.returncode}")
        if time.monotonic() - sent > 1:
            fail(f"{kind} signal: veltra took {time.monotonic() - sent:.2f} s to end")
        if not log_fields("signal.log")[6].startswith("stopped"):
            fail(f"{kind} signal: logged {log_fields('signal.log')}")
        m.send(DC1)
        m.read_until_quiet(0.3)

    # A program punched by the machine comes back with --receive.
    for kind in ("tcp", "rfc2217"):
        m = machines[kind]
        name = f"back-{kind}.nc"
        # The bytes go once ser2net has the device open for this connection, not
        # after a guessed time: what comes before is lost.
        server.wait_holds(m.path, held=False)
        p = start(server.aux(kind), None, ("--receive", name))
        server.wait_holds(m.path)
        m.send(b"\0\0\0" + small)
        err = finish(p, f"{kind} receive")
        if open(name, "rb").read().rstrip(b"\r\n") != small.rstrip(b"\r\n"):
            fail(f"{kind} receive: {err!r}")

    # Lost: the device server goes away while the machine holds the line.
    m = machines["tcp"]
    m.got = b""
    p = start(server.aux("tcp"), {"VELTRA_FLOW": "xonxoff", "VELTRA_LOG": "lost.log"})
    read_at_least(m, p, 1000, "lost connection")
    m.send(DC3)
    m.read_until_quiet(0.3)
    server.kill()
    err = finish(p, "lost connection", status=1)
    fields = log_fields("lost.log")
    if f"The line to {server.aux('tcp')} closed after" not in err or not fields[6].startswith("error"):
        fail(f"lost connection: {err!r}, logged {fields}")
    if not 1000 <= int(fields[4]) <= len(big):
        fail(f"lost connection: {fields[4]} bytes logged, the machine had {len(m.got)}")
finally:
    server.stop()

# Refused: nothing listens on the port.
port = free_port()
p = start(f"tcp:127.0.0.1:{port}", {"VELTRA_LOG": "refused.log"})
err = finish(p, "refused", status=1)
fields = log_fields("refused.log")
if f"tcp:127.0.0.1:{port}" not in err or "refused" not in err or fields[4] != "0" or "refused" not in fields[6]:
    fail(f"refused: {err!r}, logged {fields}")

# A network form with a bad address is refused without a connection.
p = start("tcp:127.0.0.1")
err = finish(p, "bad address", status=1)
if "HOST:PORT" not in err:
    fail(f"bad address: {err!r}")
PY
