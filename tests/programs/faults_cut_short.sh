# A renumbering killed with SIGKILL during the rewrite (as a power cut would end it):
# the record it left beside the source makes every later run refuse, in batch and in
# the menu, until kordix --restore has put the original back byte for byte, in place.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
fail() { vk_fail "$@"; }
python3 - <<'PY'
with open("orig.nc", "w") as f:
    f.write("%\n")
    for i in range(1, 400001):
        f.write(f"N{i} G01 X{i}.5 Y-{i}\n")
    f.write("%\n")
PY
CUT_SHORT='The renumbering of k.nc was cut short; its original is k.org.  kordix --restore k.nc puts it back.'

# Starts kordix on k.nc and kills it with SIGKILL in the middle of the rewrite: the
# write fault shim stalls the first write to the source that begins at $1 of the
# original's size and says so on a FIFO, so the kill lands there however fast the run.
kill_during_rewrite() {
  rm -f writing && mkfifo writing
  python3 - "$KORDIX" "$1" "$WRITE_FAULT" <<'PY' || fail "no kill during the rewrite"
import glob, os, select, signal, subprocess, sys
size = os.path.getsize("k.nc")
env = dict(os.environ, LD_PRELOAD=sys.argv[3], VK_FAULT="stall", VK_FAULT_FILE="k.nc",
           VK_FAULT_AFTER=str(int(size * float(sys.argv[2]))), VK_FAULT_NOTIFY="writing")
run = subprocess.Popen(["setsid", sys.argv[1], "k.nc", "/R"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
fifo = os.open("writing", os.O_RDONLY | os.O_NONBLOCK)
said = b""
while b"writing" not in said and run.poll() is None:
    if select.select([fifo], [], [], 60)[0]:
        said += os.read(fifo, 64)
    else:
        break
run.kill()
if run.wait() != -signal.SIGKILL or not glob.glob(".k.nc.kordix"):
    sys.exit("the run ended by itself, or its rewrite was done")
PY
}
run() {
  status=0
  timeout 60 setsid "$@" </dev/null >out 2>err || status=$?
}

cp orig.nc k.nc
inode=$(stat -c %i k.nc)
kill_during_rewrite 0.3
cmp -s k.nc orig.nc && fail "the source was not cut short"
cp k.nc cut.nc
[ -e .k.nc.kordix ] || fail "no record of the rewrite"

# Every run refuses, the source and the backup stay as they are.
run "$KORDIX" k.nc /R
[ "$status" -eq 15 ] || fail "the rerun: status $status: $(cat err)"
grep -qF "$CUT_SHORT" err || fail "the rerun said: $(cat err)"
run "$KORDIX" k.nc other.org /R
[ "$status" -eq 15 ] && [ ! -e other.org ] || fail "the rerun to another backup: status $status"
# A check reads the cut source only to say why it is refused.
run "$KORDIX" --check k.nc
[ "$status" -eq 15 ] && grep -qxF "$CUT_SHORT" err || fail "--check: status $status: $(cat err)"
cmp -s k.nc cut.nc && cmp -s k.org orig.nc || fail "a refused run changed a file"
# In the menu the two sentences take the two message rows.
vk_start
vk_type "cd $VK_WORK"
vk_begin "$KORDIX k.nc"
vk_wait_for 'accepts default\)'
vk_send Enter
# Told to overwrite the backup, the run still leaves it alone.
vk_wait_for 'Backup file k\.org already exists\.'
vk_send o
vk_wait_for 'Your Choice:  R'
vk_send r
vk_wait_for '^ {17}The renumbering of k\.nc was cut short; its original is k\.org\.$'
vk_wait_for '^ {17}kordix --restore k\.nc puts it back\.$'
vk_wait_status
vk_expect_status 15
cmp -s k.nc cut.nc && cmp -s k.org orig.nc || fail "the refused menu run changed a file"

# A backup that is not the recorded original is not copied back.
cp k.org keep.org
printf 'X' | dd of=k.org bs=1 seek=100 conv=notrunc status=none
run "$KORDIX" --restore k.nc
[ "$status" -eq 7 ] || fail "--restore from a changed backup: status $status: $(cat err)"
cmp -s k.nc cut.nc && [ -e .k.nc.kordix ] || fail "--restore from a changed backup touched something"
mv keep.org k.org

# --restore: the original back in the same file, the record gone, runs go again.
run "$KORDIX" --restore k.nc
[ "$status" -eq 0 ] || fail "--restore: status $status: $(cat err)"
grep -qF 'Source file k.nc restored from k.org.' err || fail "--restore said: $(cat err)"
cmp -s k.nc orig.nc || fail "--restore did not put the original back"
[ "$(stat -c %i k.nc)" = "$inode" ] || fail "--restore made a new file"
[ ! -e .k.nc.kordix ] || fail "--restore left the record"
run "$KORDIX" --restore k.nc
[ "$status" -eq 16 ] || fail "--restore with no record: status $status: $(cat err)"
cmp -s k.nc orig.nc || fail "--restore with no record changed the source"
run "$KORDIX" k.nc /R
[ "$status" -eq 0 ] || fail "the run after --restore: status $status: $(cat err)"
cmp -s k.org orig.nc || fail "the run after --restore: the backup is not the original"

# Killed late in the rewrite, through a link and from another directory: the same.
cp orig.nc k.nc
rm -f k.org
kill_during_rewrite 0.6
mkdir elsewhere
ln -s ../k.nc elsewhere/link.nc
cd elsewhere
run "$KORDIX" link.nc /R
[ "$status" -eq 15 ] || fail "the rerun through a link: status $status"
grep -qF "cut short; its original is $VK_WORK/k.org." err || fail "the rerun elsewhere said: $(cat err)"
run "$KORDIX" --restore link.nc
[ "$status" -eq 0 ] || fail "--restore through a link: status $status: $(cat err)"
cd ..
cmp -s k.nc orig.nc || fail "--restore through a link did not put the original back"

# An interrupt during the backup copy ends the run with nothing left behind.
rm -f k.org
python3 - "$KORDIX" <<'PY' || fail "SIGTERM during the copy"
import glob, signal, subprocess, sys, time
run = subprocess.Popen(["setsid", sys.argv[1], "k.nc", "/R"], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
deadline = time.monotonic() + 60
while not glob.glob(".k.org.*") and run.poll() is None and time.monotonic() < deadline:
    pass
run.send_signal(signal.SIGTERM)
run.wait()
left = glob.glob(".k.*") + glob.glob("k.org")
if run.returncode == 0:
    print("the copy ended before the signal")
elif left:
    sys.exit(f"left behind: {left}")
PY
cmp -s k.nc orig.nc || fail "SIGTERM during the copy changed the source"
echo ok
