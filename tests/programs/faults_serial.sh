# The serial line goes away mid-run: the auxiliary device is a pseudo-terminal whose
# other end is closed after the first bytes. veltra must notice, end with status 1
# instead of hanging, and leave the source as it was.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
# A long program, so the line is still busy when it goes.
{ echo '%'; for i in $(seq 1 40000); do echo "N$i G01 X$i.5 Y-$i {move} \$ note $i"; done; echo '%'; } > big.nc
cp big.nc big.orig

python3 - "$VELTRA" <<'PY'
import os, sys, subprocess, select, time
veltra = sys.argv[1]
for args in (["big.nc", "COM1", "/G"], ["big.nc", "big.274", "/X", "/G"]):
    master, slave = os.openpty()
    env = dict(os.environ, VELTRA_AUX=os.ttyname(slave))
    proc = subprocess.Popen(["setsid", veltra] + args, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    got = b""
    while len(got) < 4096:
        r, _, _ = select.select([master], [], [], 30)
        if not r:
            sys.exit(f"FAIL: {args}: nothing came over the line")
        got += os.read(master, 4096)
    os.close(slave)
    os.close(master)  # the line is gone
    try:
        proc.stdin.write(b"\r\r\r"); proc.stdin.close()  # cuts the error window's hold, if any
    except BrokenPipeError:
        pass  # veltra ended already: a run without a terminal doesn't hold
    try:
        status = proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        sys.exit(f"FAIL: {args}: hung after the line closed")
    if status != 1:
        sys.exit(f"FAIL: {args}: exit status {status}")
    if not got.startswith(b"%\r\nN1 G01 X1.5 Y-1  \r\n"):
        sys.exit(f"FAIL: {args}: the line got {got[:40]!r}")
PY
cmp -s big.nc big.orig || vk_fail "the source changed"
echo ok
