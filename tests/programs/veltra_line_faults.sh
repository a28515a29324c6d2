# The line's faults against a simulated machine on a pseudo-terminal, every byte
# compared: a line in the state Linux gives a fresh port (echo, line editing, signal
# characters) while the machine sends NUL, "OK" and Ctrl-C; DC3 and then the line
# closing, under the kernel's XON/XOFF and veltra's own; a DC3 the kernel took before
# veltra came; the end of a send confirmed without a screen.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$VK_WORK"
{ echo '%'; for i in $(seq 1 6000); do echo "N$i G01 X$i.5 Y-$i"; done; echo '%'; } > big.nc
setsid "$VELTRA" big.nc big.274 /G </dev/null >/dev/null 2>&1

python3 - "$VELTRA" "$here/support" <<'PY'
import os, re, subprocess, sys, time
veltra, support = sys.argv[1], sys.argv[2]
sys.path.insert(0, support)
from machine import Machine, DC1, DC3
want = open("big.274", "rb").read()

def fail(msg):
    sys.exit("FAIL: " + msg)

def start(machine, extra=None):
    env = dict(os.environ, VELTRA_AUX=machine.path, VELTRA_LOG="faults.log")
    env.update(extra or {})
    return subprocess.Popen(["setsid", veltra, "big.nc", "COM1", "/G"], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

def ended(p, name, limit=10):
    try:
        p.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        p.kill()
        fail(f"{name}: veltra never ended")
    return p.returncode, p.stderr.read().decode()

# The machine's bytes on a line in its default state: nothing of them in the program,
# none of the program dropped, the line's settings as before.
for noise in (b"\x00", b"OK\r\n", b"\x03"):
    m = Machine(raw=False)
    before = m.settings()
    p = start(m)
    while len(m.got) < 20000:
        m.read_some(5)
    m.send(noise)
    m.read_until_quiet(0.5)
    status, said = ended(p, repr(noise))
    if status != 0:
        fail(f"noise {noise!r}: status {status}: {said!r}")
    if m.got != want:
        at = next((i for i, (a, b) in enumerate(zip(m.got, want)) if a != b), min(len(m.got), len(want)))
        fail(f"noise {noise!r}: {len(m.got)} bytes on the line, {len(want)} in the target, differing at {at}")
    if m.settings() != before:
        fail(f"noise {noise!r}: the line's settings changed")
    m.close()

# DC3, then the line closes: the send ends at once with the count that went out.
for name, ixon, env in (("kernel", True, {}), ("veltra", False, {"VELTRA_FLOW": "xonxoff"})):
    m = Machine(ixon=ixon)
    p = start(m, env)
    while len(m.got) < 5000:
        m.read_some(5)
    m.send(DC3)
    m.read_until_quiet(0.3)
    time.sleep(0.3)
    got = len(m.got)
    t = time.monotonic()
    m.close()
    status, said = ended(p, name, 5)
    if time.monotonic() - t > 2:
        fail(f"{name}: the closed line took {time.monotonic() - t:.1f} s to end the send")
    found = re.search(r"The line to (\S+) closed after (\d+) bytes\.", said)
    if status != 1 or not found or found.group(1) != m.path:
        fail(f"{name}: the closed line: status {status}, said {said!r}")
    if not got <= int(found.group(2)) <= got + 64:
        fail(f"{name}: said {found.group(2)} bytes went out, the machine got {got}")

# A long device name is shortened at its start in the window; the count stays whole.
m = Machine(ixon=True)
os.makedirs("serial/by-id")
long_name = os.path.abspath("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")
os.symlink(m.path, long_name)
p = subprocess.Popen(["setsid", veltra, "big.nc", "COM1", "/G"], env=dict(os.environ, VELTRA_AUX=long_name),
                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
while len(m.got) < 5000:
    m.read_some(5)
m.send(DC3)
m.read_until_quiet(0.3)
got = len(m.got)
m.close()
status, said = ended(p, "long name", 5)
found = re.search(r"The line to \.\.\.(\S+) closed after (\d+) bytes\.", said)
if status != 1 or not found or not long_name.endswith(found.group(1)) or int(found.group(2)) < got:
    fail(f"long device name: status {status}, said {said!r}")
if len(found.group(0)) > 60:
    fail(f"long device name: the line is {len(found.group(0))} columns: {found.group(0)!r}")

# A DC3 the machine sent before veltra came (the kernel's IXON on, so the kernel took
# it): with veltra's own XON/XOFF nothing goes until DC1.
m = Machine(ixon=True)
os.write(m.master, DC3)
time.sleep(0.2)
p = start(m, {"VELTRA_FLOW": "XonXoff"})  # any case
if m.read_some(1.0):
    fail("a waiting DC3 was not honoured")
m.send(DC1)
m.read_until_quiet(0.5)
status, said = ended(p, "waiting DC3")
if status != 0 or m.got != want:
    fail(f"waiting DC3: status {status}, {len(m.got)} of {len(want)} bytes: {said!r}")
m.close()

# The end of a send is confirmed on standard error without a screen.
m = Machine()
p = start(m)
m.read_until_quiet(0.5)
status, said = ended(p, "confirmation")
if status != 0 or not re.search(rf"Sent {len(want)} bytes to {re.escape(m.path)} in 0:0\d\.", said):
    fail(f"the confirmation: status {status}, said {said!r}")
m.close()

# Words that stty refuses: its own message, in the window's line and in the log.
m = Machine()
p = start(m, {"VELTRA_STTY": "9600 no-such-word"})
status, said = ended(p, "refused stty")
if status != 1 or "no-such-word" not in said or m.read_some(0.2):
    fail(f"refused stty: status {status}, said {said!r}")
m.close()

log = [line.split("\t") for line in open("faults.log").read().splitlines()]
refused = [f for f in log if "no-such-word" in f[6]]
if len(refused) != 1 or not refused[0][6].startswith("error: ") or "Invalid argument" in refused[0][6]:
    fail(f"the log of the refused stty words: {log}")
closed = [f for f in log if f[6] == "error: the line closed"]
if len(closed) != 2 or any(not f[3].endswith("/big.nc") for f in log):
    fail(f"the log: {log}")
print("ok")
PY
