# kordix killed with SIGINT or SIGTERM at random moments of a run on a large program,
# many times: afterwards the source is either as it was or completely renumbered, and
# once it has changed the backup is complete.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
{ echo '%'; for i in $(seq 1 300000); do echo "N$i G01 X$i.5 Y-$i \$ note"; done; echo '%'; } > orig.nc
# What a whole run gives.
cp orig.nc done.nc
setsid "$KORDIX" done.nc /R </dev/null >/dev/null 2>&1 || { echo "FAIL: the whole run failed"; exit 1; }
# The backup is the original, byte for byte.
cmp -s done.org orig.nc || { echo "FAIL: the whole run's backup differs"; exit 1; }

python3 - "$KORDIX" <<'PY'
import os, random, signal, subprocess, sys, time, filecmp
kordix = sys.argv[1]
random.seed(8)
orig = open("orig.nc", "rb").read()
done = open("done.nc", "rb").read()
backup = open("done.org", "rb").read()
# The moments are spread over the time a whole run takes here.
with open("big.nc", "wb") as f:
    f.write(orig)
start = time.monotonic()
subprocess.run(["setsid", kordix, "big.nc", "/R"], stdin=subprocess.DEVNULL,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
span = (time.monotonic() - start) * 1.2
outcomes = {"unchanged": 0, "renumbered": 0}
for run in range(40):
    for name in ("big.nc", "big.org"):
        if os.path.exists(name):
            os.remove(name)
    with open("big.nc", "wb") as f:
        f.write(orig)
    proc = subprocess.Popen(["setsid", kordix, "big.nc", "/R"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(random.uniform(0, span))
    sig = random.choice([signal.SIGINT, signal.SIGTERM])
    try:
        proc.send_signal(sig)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        sys.exit(f"FAIL: run {run}: kordix did not end after {sig.name}")
    source = open("big.nc", "rb").read()
    if source == orig:
        outcomes["unchanged"] += 1
    elif source == done:
        outcomes["renumbered"] += 1
        if open("big.org", "rb").read() != backup:
            sys.exit(f"FAIL: run {run}: renumbered, but the backup is not complete")
    else:
        sys.exit(f"FAIL: run {run}: after {sig.name} the source is neither the original nor "
                 f"renumbered ({len(source)} bytes)")
print("outcomes:", outcomes)
PY
echo ok
