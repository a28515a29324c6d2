# Machine profiles against a simulated machine: a profile's line settings and habits on
# the wire (end of block, leader, trailer, parentheses, case, delays), the environment
# over the profile, a bad profile refused before a byte goes, --machines, the
# profile's receive directory, and the log naming the machine.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$VK_WORK"
printf '%%\nN10 G00 X1.0 (rapid) y2\n{gone}N20 m30\n%%\n' > part.nc
setsid "$VELTRA" part.nc part.274 /G </dev/null >/dev/null 2>&1

python3 - "$VELTRA" "$here/support" <<'PY'
import os, re, subprocess, sys, time
veltra, support = sys.argv[1], sys.argv[2]
sys.path.insert(0, support)
from machine import Machine, DC1, DC3
target = open("part.274", "rb").read()
cfg = os.path.abspath("cfg")
machines = os.path.join(cfg, "veltra", "machines")
os.makedirs(machines)
env0 = {k: v for k, v in os.environ.items() if not k.startswith("VELTRA_")}
env0["XDG_CONFIG_HOME"] = cfg

def fail(msg):
    sys.exit("FAIL: " + msg)

def profile(name, text):
    with open(os.path.join(machines, name + ".conf"), "w") as f:
        f.write(text)

def run(args, env=None, machine=None, timeout=20):
    e = dict(env0, **(env or {}))
    p = subprocess.Popen(["setsid", veltra, *args], env=e, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if machine:
        while p.poll() is None:
            machine.read_some(0.05)
        machine.read_until_quiet(0.2)
    try:
        out, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        fail(f"{args}: never ended")
    return p.returncode, out.decode(), err.decode()

def on_wire(t, leader=b"", trailer=b""):
    t = re.sub(rb"\([^)]*\)", b"", t).upper().replace(b"\r\n", b"\n")
    return leader + t + trailer

# The profile's settings hold while it sends, its habits are on the wire.
m = Machine(ixon=False)
before = m.settings()
profile("mill", f"""# a 4800 baud control with XON/XOFF and a NUL leader
device = {m.path}
stty = 4800 cstopb
flow = xonxoff
end_of_block = lf
leader = 10
trailer = 5 0x7F
strip_parens = yes
upper_case = yes
log = {os.path.abspath('mill.log')}
receive_dir = {os.path.abspath('received')}
receive_idle = 1
""")
status, _, err = run(["--machine", "mill", "part.nc", "COM1", "/G"], machine=m)
if status != 0 or m.got != on_wire(target, b"\0" * 10, b"\x7f" * 5):
    fail(f"the profile's send: status {status}, got {m.got!r}, said {err!r}")
if m.settings() != before:
    fail("the profile's stty words were not given back")
log = open("mill.log").read().splitlines()[-1].split("\t")
if log[-1] != "mill" or log[6] != "ok":
    fail(f"the log line: {log}")

# The environment over the profile: another device, VELTRA_MACHINE naming it.
other = Machine()
# (An empty VELTRA_FLOW is no value and refuses nothing.)
status, _, err = run(["part.nc", "COM1", "/G"], {"VELTRA_MACHINE": "mill", "VELTRA_AUX": other.path, "VELTRA_FLOW": ""},
                     other)
if status != 0 or other.got != on_wire(target, b"\0" * 10, b"\x7f" * 5) or m.read_some(0.2):
    fail(f"VELTRA_AUX over the profile: status {status}, {other.got!r}, said {err!r}")
other.close()

# Delays for a control without flow control: a line's delay after each line end.
slow = Machine()
profile("slow", f"device = {slow.path}\nline_delay_ms = 300\n")
t = time.monotonic()
status, _, err = run(["--machine=slow", "part.nc", "COM1", "/G"], machine=slow)
took = time.monotonic() - t
if status != 0 or slow.got != target or took < 0.9:
    fail(f"line_delay_ms: status {status}, {took:.2f} s, {slow.got!r}")
slow.close()

# A bad profile is refused before a byte goes, naming its file and line.
profile("broken", f"device = {m.path}\nbaudrate = 9600\n")
status, _, err = run(["--machine", "broken", "part.nc", "COM1", "/G"])
if status != 1 or f"broken.conf:2: unknown key 'baudrate'" not in err or m.read_some(0.3):
    fail(f"bad profile: status {status}, said {err!r}")
status, _, err = run(["--machine", "okuma", "part.nc", "COM1", "/G"])
if status != 1 or "no machine profile 'okuma'" not in err:
    fail(f"missing profile: status {status}, said {err!r}")

# --machines: one a line, the broken one told on standard error.
status, out, err = run(["--machines"])
lines = out.splitlines()
if status != 1 or lines != [f"mill\t{m.path}\t4800 cstopb, flow xonxoff", f"slow\t{slow.path}\t"] \
        or "broken.conf:2: unknown key 'baudrate'" not in err:
    fail(f"--machines: status {status}, {lines}, said {err!r}")

# The profile's receive directory.
os.mkdir("received")
p = subprocess.Popen(["setsid", veltra, "--machine", "mill", "--receive"], env=env0, stdin=subprocess.DEVNULL,
                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
time.sleep(0.3)
m.send(b"%\nO1001\nN1\n%\n")
if p.wait(timeout=10) != 0 or open("received/O1001.nc", "rb").read() != b"%\nO1001\nN1\n%\n":
    fail(f"receive_dir: status {p.returncode}, {os.listdir('received')}, {p.stderr.read()!r}")
m.close()

# The example profiles that the package ships are good ones.
shipped = os.path.abspath("shipped")
os.makedirs(os.path.join(shipped, "veltra"))
os.symlink(os.path.join(support, "..", "..", "machines"), os.path.join(shipped, "veltra", "machines"))
status, out, err = run(["--machines"], {"XDG_CONFIG_HOME": shipped})
if status != 0 or [l.split("\t")[0] for l in out.splitlines()] != ["fanuc-4800-7e2", "haas-9600-8n1"]:
    fail(f"the shipped profiles: status {status}, {out!r}, said {err!r}")
print("ok")
PY
