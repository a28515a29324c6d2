# veltra --receive against a simulated machine that punches a program: the leader
# dropped, the end at the second '%', at EOT, when the line goes quiet or closes; an
# existing file is kept; the log gets one line per receive.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$VK_WORK"

python3 - "$VELTRA" "$here/support" <<'PY'
import os, subprocess, sys, time
veltra, support = sys.argv[1], sys.argv[2]
sys.path.insert(0, support)
from machine import Machine

def fail(msg):
    sys.exit("FAIL: " + msg)

def receive(machine, name, punch, env=None, close=False, timeout=20):
    env = dict(os.environ, VELTRA_AUX=machine.path, VELTRA_LOG="transfers.log", **(env or {}))
    p = subprocess.Popen(["setsid", veltra, "--receive", name], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    time.sleep(0.3)  # the control punches once the reader is there (a line drops bytes nobody reads)
    for chunk in punch:
        machine.send(chunk)
        time.sleep(0.05)
    if close:
        machine.close()
    start = time.monotonic()
    try:
        p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        fail(f"{name}: the receive never ended")
    return p.returncode, p.stderr.read().decode(), time.monotonic() - start

program = b"%\r\nN10 G01 X1.0\r\nN20 M30\r\n%"
leader = b"\x00" * 20 + b"\x7f" * 5

# Leader dropped, the bytes as punched (a NUL or DEL later is the program's), ended
# at the second '%' even though more follows.
m = Machine()
body = b"%\r\nN10 G01 X1.0\x00\x7f\r\nN20 M30\r\n%"
status, said, _ = receive(m, "a.nc", [leader, body[:9], body[9:], b"\r\n\x00\x00"])
if status != 0 or open("a.nc", "rb").read() != body:
    fail(f"to %: status {status}, file {open('a.nc','rb').read()!r}, said {said!r}")
if "complete" not in said:
    fail(f"to %: said {said!r}")
m.close()

# EOT ends it (not stored); without the closing '%' the status is 1.
m = Machine()
status, said, _ = receive(m, "b.nc", [leader, b"%\r\nN10\r\n\x04N20"])
if status != 1 or open("b.nc", "rb").read() != b"%\r\nN10\r\n":
    fail(f"EOT: status {status}, file {open('b.nc','rb').read()!r}")
m.close()

# A quiet line ends it after VELTRA_IDLE seconds (from the last byte), keeping what came.
m = Machine()
status, said, took = receive(m, "c.nc", [leader, b"%\r\nN10"], env={"VELTRA_IDLE": "1"})
if status != 1 or open("c.nc", "rb").read() != b"%\r\nN10" or not 0.8 < took < 3:
    fail(f"quiet: status {status} after {took:.1f} s, file {open('c.nc','rb').read()!r}")
m.close()

# Before the first byte it waits as long as it takes (VELTRA_IDLE doesn't count).
m = Machine()
env = dict(os.environ, VELTRA_AUX=m.path, VELTRA_IDLE="0.5")
p = subprocess.Popen(["setsid", veltra, "--receive", "d.nc"], env=env, stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1.5)
if p.poll() is not None:
    fail(f"gave up waiting for the first byte: status {p.returncode}")
m.send(leader + program)
if p.wait(timeout=10) != 0 or open("d.nc", "rb").read() != program:
    fail(f"late program: status {p.returncode}")
m.close()

# The line closes mid-way: status 1, the file keeps what came.
m = Machine()
status, said, _ = receive(m, "e.nc", [b"%\r\nN10"], close=True)
if status != 1 or open("e.nc", "rb").read() != b"%\r\nN10":
    fail(f"closed line: status {status}, file {open('e.nc','rb').read()!r}")

# An existing file is never overwritten.
open("f.nc", "wb").write(b"keep me")
m = Machine()
status, said, _ = receive(m, "f.nc", [program])
if status != 1 or open("f.nc", "rb").read() != b"keep me" or "exists" not in said:
    fail(f"existing file: status {status}, said {said!r}")
m.close()

log = open("transfers.log").read().splitlines()
results = [line.split("\t") for line in log]
if [r[1] for r in results] != ["receive"] * 5 or results[0][6] != "ok" or "exists" not in results[4][6]:
    fail(f"log: {log}")
if results[0][3] != os.path.abspath("a.nc") or results[0][4] != str(len(body)):
    fail(f"log's first line: {results[0]}")
print("ok")
PY
