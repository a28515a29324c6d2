# A batch run reads no key from standard input, which belongs to the script: a
# question (a missing source) reads the terminal, and with no terminal it takes the
# answer that changes nothing, Abort, and says so; Esc bytes on standard input don't
# stop a send. A `while read` loop with a missing file in its list does every file.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
for f in a b c; do cp "$SAMPLES/part.nc" "$f.nc"; done
printf 'a.nc\nmissing.nc\nb.nc\nc.nc\n' > list

# No terminal: every file of the list is tried, the missing one refused with its line.
loop='while read -r f; do n=$((n + 1)); "$1" "$f" /G || echo "status $? for $f"; done; echo "lines $n"'
setsid bash -c "n=0; $loop" _ "$VELTRA" < list > out 2> err || vk_fail "the loop: $?"
printf 'status 1 for missing.nc\nlines 4\n' > want
cmp -s want out || vk_fail "the loop without a terminal: $(cat out)"
grep -qx 'veltra: Source file missing.nc does not exist. (no terminal: Abort)' err || vk_fail "the line: $(cat err)"
for f in a b c; do [ -s "$f.274" ] || vk_fail "the loop without a terminal did not process $f.nc"; done

# Nothing of standard input is read by a batch run: what follows it in the same
# input is still all there. The question in a /G run, kordix's /R and --check.
printf 'N\nA\nmore\n' > keys
for cmd in "$VELTRA missing.nc /G" "$VELTRA a.nc a.274 /G" "$KORDIX a.nc /R" "$KORDIX --check a.nc"; do
  setsid bash -c "$cmd > /dev/null; cat" < keys > out 2> err || true
  cmp -s keys out || vk_fail "$cmd read its standard input: $(od -c out | head -3)"
done

# On a terminal the question reads the terminal; the loop's list stays the loop's.
rm -f ./*.274
vk_start
vk_type "cd $VK_WORK"
vk_begin 'n=0; while read -r f; do n=$((n + 1)); '"$VELTRA"' "$f" /G || echo "status $? for $f" >> log; done < list; echo "lines $n" >> log'
vk_wait_for 'Source file missing\.nc does not exist\.'
vk_send a
for f in b c; do
  vk_wait_for "Source file: +$f\.nc|file name:  $f\.nc"
  vk_wait_for 'sucessfully stripped'
  vk_send Enter
done
vk_wait_status
printf 'status 1 for missing.nc\nlines 4\n' > want
cmp -s want log || vk_fail "the loop on a terminal: $(cat log)"
for f in a b c; do [ -s "$f.274" ] || vk_fail "the loop on a terminal did not process $f.nc"; done

# A send with Esc bytes and a list on standard input and no terminal: the whole
# program goes over the line, and standard input is left as it was.
{ echo '%'; for i in $(seq 1 3000); do echo "N$i G01 X$i.5"; done; echo '%'; } > big.nc
"$VELTRA" big.nc want.274 /G < /dev/null > /dev/null 2>&1 || vk_fail "reference strip"
printf '\033\033a.nc\nb.nc\n' > esc.txt
python3 - "$VELTRA" <<'PY' || vk_fail "the send with Esc on standard input"
import os, select, subprocess, sys
veltra = sys.argv[1]
master, slave = os.openpty()
env = dict(os.environ, VELTRA_AUX=os.ttyname(slave))
with open("esc.txt", "rb") as keys:
    proc = subprocess.Popen(["setsid", "sh", "-c", f'"{veltra}" big.nc COM1 /G; cat > rest.txt'],
                            env=env, stdin=keys, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
want = open("want.274", "rb").read()
got = b""
while len(got) < len(want):
    r, _, _ = select.select([master], [], [], 30)
    if not r:
        sys.exit(f"FAIL: the line got {len(got)} of {len(want)} bytes")
    got += os.read(master, 65536)
if proc.wait(timeout=60) != 0:
    sys.exit("FAIL: the shell's status")
if got != want:
    sys.exit("FAIL: the line got other bytes")
if open("rest.txt", "rb").read() != open("esc.txt", "rb").read():
    sys.exit("FAIL: veltra read its standard input")
PY
echo ok
