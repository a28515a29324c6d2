# The serial line against a simulated machine on a pseudo-terminal: the same bytes
# under XON/XOFF in the kernel and in veltra, the overrun bound after DC3 with the
# kernel's IXON off, an interrupt while DC3 is held (ended at once, the line's
# settings as before), the line's settings through VELTRA_STTY and back.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$VK_WORK"
{ echo '%'; for i in $(seq 1 3000); do echo "N$i G01 X$i.5 Y-$i {move} \$ note $i"; done; echo '%'; } > big.nc
setsid "$VELTRA" big.nc big.274 /G </dev/null >/dev/null 2>&1

python3 - "$VELTRA" "$here/support" <<'PY'
import os, signal, subprocess, sys, termios, time
veltra, support = sys.argv[1], sys.argv[2]
sys.path.insert(0, support)
from machine import Machine, DC1, DC3
want = open("big.274", "rb").read()

def start(machine, extra=None, args=("big.nc", "COM1", "/G")):
    env = dict(os.environ, VELTRA_AUX=machine.path)
    env.update(extra or {})
    # setsid: no terminal, so nothing is drawn and no key is read.
    return subprocess.Popen(["setsid", veltra, *args], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

def fail(msg):
    sys.exit("FAIL: " + msg)

# The same bytes whoever handles XON/XOFF, with a machine that stops the sender often.
for name, ixon, env in (("kernel", True, {}), ("veltra", False, {"VELTRA_FLOW": "xonxoff"})):
    m = Machine(ixon=ixon)
    before = m.settings()
    p = start(m, env)
    m.run_flow(p, rate=400000, high=4000, low=1000)
    if p.wait() != 0:
        fail(f"{name} XON/XOFF: status {p.returncode}: {p.stderr.read()!r}")
    if m.got != want:
        fail(f"{name} XON/XOFF: {len(m.got)} bytes on the line, {len(want)} in the target")
    if m.settings() != before:
        fail(f"{name} XON/XOFF: the line's settings changed: {before} -> {m.settings()}")
    m.close()

# With the kernel's IXON off, veltra itself stops at DC3: only a few bytes follow it
# (what it wrote between two looks at the line), nothing while DC3 holds, the rest at DC1.
m = Machine(ixon=False)
p = start(m, {"VELTRA_FLOW": "xonxoff"})
while len(m.got) < 2000:
    m.read_some(5)
overruns = []
for _ in range(3):
    m.drain()
    m.send(DC3)
    mark = len(m.got)
    m.read_until_quiet(0.3)
    overruns.append(len(m.got) - mark)
    if m.read_some(0.5):
        fail("bytes came while DC3 held")
    m.send(DC1)
    m.read_some(1)
m.read_until_quiet(0.5)
if p.wait(timeout=30) != 0:
    fail(f"own XON/XOFF stops: status {p.returncode}")
if min(overruns) > 64:
    fail(f"after DC3 came {overruns} bytes")
if m.got != want:
    fail(f"own XON/XOFF stops: {len(m.got)} bytes on the line, {len(want)} in the target")
m.close()

# An interrupt while the machine holds DC3 (and the write is blocked) ends veltra at
# once with 128 + the signal; the line's settings are as before, OPOST included, and
# the transfer log says the send was stopped.
for name, ixon, env in (("kernel", True, {}), ("veltra", False, {"VELTRA_FLOW": "xonxoff"})):
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        m = Machine(ixon=ixon)
        before = m.settings()
        p = start(m, dict(env, VELTRA_LOG="signals.log"))
        m.read_some(5)
        m.send(DC3)
        m.read_until_quiet(0.3)
        time.sleep(0.2)
        if p.poll() is not None:
            fail(f"{name}: ended before the signal ({p.returncode})")
        t = time.monotonic()
        p.send_signal(sig)
        try:
            status = p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            fail(f"{name}: {sig.name} while DC3 held did not end veltra")
        took = time.monotonic() - t
        if took > 1.0:
            fail(f"{name}: {sig.name} took {took:.2f} s")
        if status != -sig and status != 128 + sig:
            fail(f"{name}: {sig.name} gave status {status}")
        if m.settings() != before:
            fail(f"{name}: {sig.name}: the line's settings changed: {before} -> {m.settings()}")
        m.close()

log = [line.split("\t") for line in open("signals.log").read().splitlines()]
if len(log) != 6 or any(f[1] != "send" or not f[6].startswith("stopped: SIG") or int(f[4]) <= 0 for f in log):
    fail(f"the log of the interrupted sends: {log}")

# The same end with a log that can't be written: the warning is still said, once.
m = Machine(ixon=True)
p = start(m, {"VELTRA_LOG": "no/such/dir/signals.log"})
m.read_some(5)
m.send(DC3)
m.read_until_quiet(0.3)
p.send_signal(signal.SIGTERM)
try:
    _, err = p.communicate(timeout=5)
except subprocess.TimeoutExpired:
    p.kill()
    fail("SIGTERM with an unwritable log did not end veltra")
if err.count(b"the transfer log no/such/dir/signals.log could not be written") != 1:
    fail(f"the warning at a signal's end: {err!r}")
m.close()

# VELTRA_STTY: the words hold while veltra sends, the old settings come back after.
m = Machine(ixon=True)
before = m.settings()
p = start(m, {"VELTRA_STTY": "4800 cstopb"})
m.read_some(5)
m.send(DC3)
m.read_until_quiet(0.3)
during = m.settings()
m.send(DC1)
m.read_until_quiet(0.5)
if p.wait(timeout=30) != 0:
    fail(f"VELTRA_STTY: status {p.returncode}: {p.stderr.read()!r}")
if not during[2] & termios.CSTOPB or during[4] != termios.B4800:
    fail(f"VELTRA_STTY: the words did not hold while sending: {during}")
if m.settings() != before:
    fail(f"VELTRA_STTY: the settings were not given back: {before} -> {m.settings()}")
m.close()

# Settings that stty refuses: status 1, nothing sent.
m = Machine()
before = m.settings()
p = start(m, {"VELTRA_STTY": "9600 no-such-word"})
if p.wait(timeout=30) != 1:
    fail(f"refused VELTRA_STTY: status {p.returncode}")
if m.read_some(0.2) or m.settings() != before:
    fail("refused VELTRA_STTY: bytes went out, or the settings changed")
m.close()
print("ok")
PY
