# veltra --receive against a simulated machine that punches programs: the leader
# dropped (NUL, DEL, blanks, line ends, DC2), the end at the second '%', at EOT, when
# the line goes quiet or closes; a program cut short kept as NAME.partial, none when no
# byte came; an existing file kept. Into a directory: each program under its O number
# or the time, several in one punching one file each, a taken name never overwritten.
# --serve: program after program until TERM, nothing half-written. One log line each.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$VK_WORK"

python3 - "$VELTRA" "$here/support" <<'PY'
import glob, os, re, signal, subprocess, sys, time
veltra, support = sys.argv[1], sys.argv[2]
sys.path.insert(0, support)
from machine import Machine

def fail(msg):
    sys.exit("FAIL: " + msg)

def start(machine, args, env=None):
    env = dict(os.environ, VELTRA_AUX=machine.path, VELTRA_LOG="transfers.log", **(env or {}))
    return subprocess.Popen(["setsid", veltra, "--receive", *args], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

def punch(machine, chunks):
    time.sleep(0.3)  # the control punches once the reader is there (a line drops bytes nobody reads)
    for chunk in chunks:
        machine.send(chunk)
        time.sleep(0.05)

def receive(machine, args, chunks, env=None, close=False, timeout=20):
    p = start(machine, args, env)
    punch(machine, chunks)
    if close:
        machine.close()
    begun = time.monotonic()
    try:
        p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        fail(f"{args}: the receive never ended")
    return p.returncode, p.stderr.read().decode(), time.monotonic() - begun

def content(name):
    return open(name, "rb").read() if os.path.exists(name) else None

def no_leftovers(where="."):
    hidden = glob.glob(os.path.join(where, ".veltra-receive-*"))
    if hidden:
        fail(f"half-written files left: {hidden}")

program = b"%\r\nN10 G01 X1.0\r\nN20 M30\r\n%"
leader = b"\x00" * 20 + b"\x7f" * 5 + b"\x12\r\n  \t\r\n"

# Into a file. Each case: the name, the chunks, extra settings, close the line; the
# status, and the files there afterwards with their bytes.
body = b"%\r\nN10 G01 X1.0\x00\x7f\r\nN20 M30\r\n%"
cases = [
    # leader dropped, bytes as punched, the end at the second '%' though more follows,
    # and a line end after it
    ("a.nc", [leader, body[:9], body[9:], b"\r\n\x00\x00"], {}, False, 0, {"a.nc": body + b"\r\n"}),
    # a program of LF line ends ends with LF
    ("lf.nc", [b"%\nN1\n%"], {}, False, 0, {"lf.nc": b"%\nN1\n%\n"}),
    # EOT ends it (not stored), before the closing '%': kept as a partial
    ("b.nc", [leader, b"%\r\nN10\r\n\x04N20"], {}, False, 1, {"b.nc": None, "b.nc.partial": b"%\r\nN10\r\n"}),
    # a quiet line after VELTRA_IDLE seconds
    ("c.nc", [leader, b"%\r\nN10"], {"VELTRA_IDLE": "1"}, False, 1, {"c.nc": None, "c.nc.partial": b"%\r\nN10"}),
    # the line closes mid-way
    ("e.nc", [b"%\r\nN10"], {}, True, 1, {"e.nc": None, "e.nc.partial": b"%\r\nN10"}),
    # the line closes before any byte: nothing is left behind
    ("g.nc", [leader], {}, True, 1, {"g.nc": None, "g.nc.partial": None}),
]
for name, chunks, env, close, want_status, files in cases:
    m = Machine()
    status, said, took = receive(m, [name], chunks, env, close)
    if status != want_status:
        fail(f"{name}: status {status}, said {said!r}")
    for f, want in files.items():
        if content(f) != want:
            fail(f"{name}: {f} holds {content(f)!r}, not {want!r}")
    if name == "c.nc" and not 0.8 < took < 3:
        fail(f"quiet: ended after {took:.1f} s")
    if not close:
        m.close()
no_leftovers()

# Before the first byte it waits as long as it takes (VELTRA_IDLE doesn't count).
m = Machine()
p = start(m, ["d.nc"], {"VELTRA_IDLE": "0.5"})
time.sleep(1.5)
if p.poll() is not None:
    fail(f"gave up waiting for the first byte: status {p.returncode}")
m.send(leader + program)
if p.wait(timeout=10) != 0 or content("d.nc") != program + b"\r\n":
    fail(f"late program: status {p.returncode}, {content('d.nc')!r}")
m.close()

# VELTRA_IDLE 0 or none: once begun, the receive waits for ever for the second '%'; a
# pause longer than the default quiet time (10 s) ends nothing. Both at once.
waits = {}
for idle in ("0", "none"):
    m = Machine()
    name = f"idle-{idle}.nc"
    waits[idle] = (m, name, start(m, [name], {"VELTRA_IDLE": idle}))
    punch(m, [leader, program[:12]])
time.sleep(11)
for idle, (m, name, p) in waits.items():
    if p.poll() is not None:
        fail(f"VELTRA_IDLE={idle}: ended in the pause: status {p.returncode}, {p.stderr.read()!r}")
    m.send(program[12:])
for idle, (m, name, p) in waits.items():
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
        fail(f"VELTRA_IDLE={idle}: no end at the second '%'")
    if p.returncode != 0 or content(name) != program + b"\r\n":
        fail(f"VELTRA_IDLE={idle}: status {p.returncode}, {content(name)!r}, said {p.stderr.read()!r}")
    m.close()

# An existing file is never overwritten.
open("f.nc", "wb").write(b"keep me")
m = Machine()
status, said, _ = receive(m, ["f.nc"], [program])
if status != 1 or content("f.nc") != b"keep me" or "exists" not in said:
    fail(f"existing file: status {status}, said {said!r}")
m.close()

# VELTRA_IDLE out of its range is refused.
m = Machine()
status, said, _ = receive(m, ["h.nc"], [], {"VELTRA_IDLE": "1e300"})
if status != 1 or "VELTRA_IDLE" not in said or os.path.exists("h.nc"):
    fail(f"VELTRA_IDLE=1e300: status {status}, said {said!r}")
m.close()

# Into a directory: one punching of three programs, two of them O programs between one
# '%' pair, and one without an O number.
os.mkdir("lib")
m = Machine()
status, said, _ = receive(m, ["lib/"], [
    leader, b"%\nO1234 (BRACKET)\nN10 G00\nM30\n%\n",
    leader, b"%\nO0042\nN1\nM30\nO0043\nN2\nM30\n%\n",
    leader, b"%\r\nN5 G01\r\n%\r\n"], {"VELTRA_IDLE": "1"})
m.close()
want = {"O1234.nc": b"%\nO1234 (BRACKET)\nN10 G00\nM30\n%\n", "O0042.nc": b"%\nO0042\nN1\nM30\n%\n",
        "O0043.nc": b"%\nO0043\nN2\nM30\n%\n"}
names = sorted(os.listdir("lib"))
timed = [n for n in names if re.fullmatch(r"received-\d{8}-\d{6}\.nc", n)]
if status != 0 or sorted(want) != sorted(set(names) - set(timed)) or len(timed) != 1:
    fail(f"library: status {status}, files {names}, said {said!r}")
for n, b in want.items():
    if content("lib/" + n) != b:
        fail(f"library: {n} holds {content('lib/' + n)!r}")
if content("lib/" + timed[0]) != b"%\r\nN5 G01\r\n%\r\n":
    fail(f"library: {timed[0]} holds {content('lib/' + timed[0])!r}")
for n in want:
    if f"lib/{n}: a complete program" not in said:
        fail(f"library: said {said!r}")

# The same program again: a new name, the old file kept; one cut short: a partial.
m = Machine()
status, said, _ = receive(m, ["lib/"], [b"%\nO1234\nN99\n%\n", b"%\nO7\nN1"], {"VELTRA_IDLE": "1"})
m.close()
if status != 1 or content("lib/O1234.1.nc") != b"%\nO1234\nN99\n%\n" or content("lib/O1234.nc") != want["O1234.nc"]:
    fail(f"taken name: status {status}, {sorted(os.listdir('lib'))}, said {said!r}")
if content("lib/O7.nc.partial") != b"%\nO7\nN1" or "lib/O7.nc.partial" not in said:
    fail(f"partial in the library: {sorted(os.listdir('lib'))}, said {said!r}")
no_leftovers("lib")

# --serve: program after program, quiet lines between them too, until TERM; the
# program under way then is kept as a partial, nothing is half-written.
os.mkdir("served")
m = Machine()
p = start(m, ["served/", "--serve"], {"VELTRA_IDLE": "0.5"})
punch(m, [b"%\nO1\nN1\n%\n"])
time.sleep(1.5)
punch(m, [b"%\nO2\nN2\n%\n", b"%\nO3\nN3"])
time.sleep(1.0)  # O3 goes quiet: kept as a partial, and the service goes on
punch(m, [b"%\nO4\nN4\n%\n", b"%\nO5\nN5"])
time.sleep(0.3)
if p.poll() is not None:
    fail(f"--serve ended by itself: status {p.returncode}")
p.send_signal(signal.SIGTERM)
try:
    status = p.wait(timeout=5)
except subprocess.TimeoutExpired:
    p.kill()
    fail("--serve did not end at TERM")
m.close()
got = sorted(os.listdir("served"))
if status not in (-15, 143) or got != ["O1.nc", "O2.nc", "O3.nc.partial", "O4.nc", "O5.nc.partial"]:
    fail(f"--serve: status {status}, files {got}")
if content("served/O5.nc.partial") != b"%\nO5\nN5" or content("served/O4.nc") != b"%\nO4\nN4\n%\n":
    fail(f"--serve: {content('served/O5.nc.partial')!r}")
no_leftovers("served")

log = [line.split("\t") for line in open("transfers.log").read().splitlines()]
if any(r[1] != "receive" for r in log):
    fail(f"log: {log}")
first = log[0]
if first[3] != os.path.abspath("a.nc") or first[4] != str(len(body) + 2) or first[6] != "ok":
    fail(f"log's first line: {first}")
signalled = [r for r in log if r[6] == "stopped: SIGTERM"]
if len(signalled) != 1 or not signalled[0][3].endswith("served/O5.nc.partial"):
    fail(f"log of the signal's end: {signalled}")
print("ok")
PY
