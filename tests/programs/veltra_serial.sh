# A real serial line: the auxiliary device is a pseudo-terminal whose other end reads
# exactly the bytes of the stripped program, CR LF untranslated, while the line's own
# settings stay as they were.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
cp "$SAMPLES/part.nc" part.nc
piped_keys '\r' -- setsid "$VELTRA" part.nc part.274 /G >/dev/null 2>&1

python3 - "$VELTRA" <<'PY'
import os, sys, subprocess, termios, select
veltra = sys.argv[1]
master, slave = os.openpty()
slave_name = os.ttyname(slave)
before = termios.tcgetattr(slave)
env = dict(os.environ, VELTRA_AUX=slave_name)
proc = subprocess.Popen(["setsid", veltra, "part.nc", "COM1", "/G"], env=env,
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
got = b""
while True:
    r, _, _ = select.select([master], [], [], 0.2)
    if r:
        got += os.read(master, 65536)
    elif proc.poll() is not None:
        break
status = proc.wait()
want = open("part.274", "rb").read()
if status != 0:
    sys.exit(f"FAIL: exit status {status}")
if got != want:
    sys.exit(f"FAIL: the line got {len(got)} bytes, the target holds {len(want)}: {got[:80]!r}")
after = termios.tcgetattr(slave)
if after != before:
    sys.exit(f"FAIL: the line's settings changed: {before} -> {after}")
if os.path.exists("COM1") or os.path.exists("COM1."):
    sys.exit("FAIL: a COM1 file was written")
print("ok")
PY
