# kordix killed with SIGINT, SIGTERM, SIGQUIT or SIGHUP at random moments of a run on a
# large program, many times, while a second run on the same file is started: afterwards
# the source is as it was, or completely renumbered once (twice only when the runs
# came one after the other), and once it has changed a backup is complete. The second
# run is refused at once while the first holds the file.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
{ echo '%'; for i in $(seq 1 300000); do echo "N$i G01 X$i.5 Y-$i \$ note"; done; echo '%'; } > orig.nc
# What a whole run gives.
cp orig.nc done.nc
setsid "$KORDIX" done.nc /R </dev/null >/dev/null 2>&1 || vk_fail "the whole run failed"
# The backup is the original, byte for byte.
cmp -s done.org orig.nc || vk_fail "the whole run's backup differs"

# What a second whole run gives (on the renumbered text).
cp done.nc twice.nc
setsid "$KORDIX" twice.nc /R </dev/null >/dev/null 2>&1 || vk_fail "the second whole run failed"

python3 - "$KORDIX" <<'PY'
import os, random, signal, subprocess, sys, time
kordix = sys.argv[1]
random.seed(8)
orig = open("orig.nc", "rb").read()
done = open("done.nc", "rb").read()
twice = open("twice.nc", "rb").read()
backup = open("done.org", "rb").read()
backup_of_done = open("twice.org", "rb").read()
IN_USE = b"Source file big.nc is in use by another kordix."

def start(backup_name):
    return subprocess.Popen(["setsid", kordix, "big.nc", backup_name, "/R"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

# The moments are spread over the time a whole run takes here.
with open("big.nc", "wb") as f:
    f.write(orig)
begin = time.monotonic()
subprocess.run(["setsid", kordix, "big.nc", "/R"], stdin=subprocess.DEVNULL,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
span = (time.monotonic() - begin) * 1.2
outcomes = {"unchanged": 0, "renumbered": 0, "renumbered twice": 0, "second refused": 0}
for run in range(48):
    for name in ("big.nc", "big.org", "second.org"):
        if os.path.exists(name):
            os.remove(name)
    with open("big.nc", "wb") as f:
        f.write(orig)
    # A run, a second one on the same file a moment later, and a signal to the first.
    first = start("big.org")
    time.sleep(random.uniform(0, span / 2))
    second = start("second.org")
    time.sleep(random.uniform(0, span / 2))
    sig = [signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGHUP][run % 4]
    try:
        first.send_signal(sig)
    except ProcessLookupError:
        pass
    statuses = []
    for proc in (first, second):
        try:
            err = proc.communicate(timeout=60)[1]
        except subprocess.TimeoutExpired:
            first.kill()
            second.kill()
            sys.exit(f"FAIL: run {run}: a kordix did not end after {sig.name} to the first")
        statuses.append((proc.returncode, err))
    (first_status, _), (second_status, second_err) = statuses
    if first_status not in (0, 2, -sig, 128 + sig):
        sys.exit(f"FAIL: run {run}: the first run ended with {first_status} after {sig.name}")
    if second_status == 2:
        outcomes["second refused"] += 1
        if IN_USE not in second_err:
            sys.exit(f"FAIL: run {run}: the second run ended with 2 but said {second_err!r}")
    elif second_status != 0:
        sys.exit(f"FAIL: run {run}: the second run ended with {second_status}: {second_err!r}")
    source = open("big.nc", "rb").read()
    wrote = [open(n, "rb").read() for n in ("big.org", "second.org") if os.path.exists(n)]
    if source == orig:
        outcomes["unchanged"] += 1
        if second_status == 0:
            sys.exit(f"FAIL: run {run}: the second run succeeded, yet the source is as it was")
    elif source == done:
        outcomes["renumbered"] += 1
        if backup not in wrote:
            sys.exit(f"FAIL: run {run}: renumbered, but no backup is complete")
    elif source == twice:
        # One run after the other, never both on one original.
        outcomes["renumbered twice"] += 1
        if first_status != 0 or second_status != 0 or backup_of_done not in wrote:
            sys.exit(f"FAIL: run {run}: renumbered twice with statuses {first_status}, {second_status}")
    else:
        sys.exit(f"FAIL: run {run}: after {sig.name} the source is neither the original nor "
                 f"renumbered ({len(source)} bytes)")
print("outcomes:", outcomes)
PY
echo ok
