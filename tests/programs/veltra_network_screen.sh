# The send through ser2net on the screen, in tmux at 80 x 25: the row tells that the
# machine asked to wait while it holds DC3 (RFC 2217, the program's own XON/XOFF), Esc
# stops the send, and the fatal window and its closing line name the line and the
# bytes that went out (status 1).
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$VK_WORK"
{ echo '%'; for i in $(seq 1 3000); do echo "N$i G01 X$i.5 Y-$i"; done; echo '%'; } > big.nc

python3 - "$VELTRA" "$here/support" "$VK_WORK" "$VK_SOCKET" <<'PY'
import os, subprocess, sys, time
veltra, support, work, sock = sys.argv[1:5]
sys.path.insert(0, support)
from machine import Machine, DC3
from ser2net import Ser2net

def fail(msg):
    sys.exit("FAIL: " + msg)

def screen():
    return subprocess.run(["tmux", "-L", sock, "capture-pane", "-p", "-t", "vk"],
                          capture_output=True, text=True).stdout

def wait_for(text, limit=10):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if text in screen():
            return
        time.sleep(0.05)
    fail(f"{text!r} never showed:\n{screen()}")

machines = {k: Machine(ixon=False) for k in ("tcp", "rfc2217")}
server = Ser2net({k: m.path for k, m in machines.items()}, work, line="921600n81")
try:
    aux = server.aux("rfc2217")
    subprocess.run(["tmux", "-L", sock, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "vk",
                    f"env VELTRA_AUX={aux} VELTRA_FLOW=xonxoff TERM=xterm-256color LANG=C.UTF-8 "
                    f"{veltra} big.nc COM1 /G 2> err; echo STATUS=$? > status; sleep 60"], check=True)
    m = machines["rfc2217"]
    while len(m.got) < 2000:
        if not m.read_some(10):
            fail("the send never began")
    m.send(DC3)
    wait_for("Machine asked to wait (XOFF)")
    subprocess.run(["tmux", "-L", sock, "send-keys", "-t", "vk", "Escape"], check=True)
    wait_for("FATAL ERROR")
    if "127.0.0.1:" not in screen() or "stopped after" not in screen():
        fail(f"the stop window:\n{screen()}")
    subprocess.run(["tmux", "-L", sock, "send-keys", "-t", "vk", "Enter"], check=True)
    end = time.monotonic() + 10
    while not os.path.exists("status") and time.monotonic() < end:
        time.sleep(0.05)
    status = open("status").read().strip() if os.path.exists("status") else "none"
    err = open("err").read()
    if status != "STATUS=1" or f"{aux.split(':', 1)[1]} stopped after" not in err:
        fail(f"after Esc: {status}, standard error {err!r}")
finally:
    server.stop()
PY
