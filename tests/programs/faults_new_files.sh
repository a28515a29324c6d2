# Backups and targets are written as new files and renamed into place: hard links of
# an old backup or target keep their content (a snapshot made with cp -al survives),
# a file another user planted at the name in a shared sticky directory is never
# written into, root's new files get the source's owner, two veltra runs on one
# target leave one whole target, and a lock that can't be taken (few descriptors)
# refuses the run.
source "$(dirname "$0")/lib.sh"
work=$VK_WORK
cd "$work"
fail() { vk_fail "$@"; }
program() { { printf '%%\r\n'; for i in $(seq 1 "$1"); do printf 'N%d X%d\r\n' "$i" "$2"; done; printf '%%\r\n'; }; }
# One batch run without a terminal: its status in $status, its error output in err.
run() {
  status=0
  timeout 60 setsid "$@" </dev/null >/dev/null 2>err || status=$?
}

# ---- hard links of the old backup and target keep their content ---------------------
mkdir live
program 20 1 > live/part.nc
(cd live && run "$KORDIX" part.nc /S100 /R && [ "$status" -eq 0 ]) || fail "first kordix: $(cat err)"
(cd live && run "$VELTRA" part.nc part.274 /G && [ "$status" -eq 0 ]) || fail "first veltra: $(cat err)"
cp -al live snap1
program 30 2 > new.nc
mv new.nc live/part.nc
(cd live && run "$KORDIX" part.nc /S200 /R && [ "$status" -eq 0 ]) || fail "second kordix: $(cat err)"
(cd live && run "$VELTRA" part.org part.274 /G && [ "$status" -eq 0 ]) || fail "second veltra: $(cat err)"
cmp -s snap1/part.org <(program 20 1) || fail "the snapshot's backup was written through its link"
cmp -s live/part.org <(program 30 2) || fail "the second backup is not the second original"
grep -q 'X1' snap1/part.274 && ! grep -q 'X2' snap1/part.274 || fail "the snapshot's target was written through its link"
grep -q 'X2' live/part.274 || fail "the second target is not the second program's"

# ---- two veltra runs on one target: the last to finish wins, whole ------------------
{ echo '%'; for i in $(seq 1 600000); do echo "N$i G01 X$i.5 Y-$i {a comment}"; done; echo '%'; } > huge.nc
program 5 7 > small.nc
run "$VELTRA" huge.nc huge.274 /G
run "$VELTRA" small.nc small.274 /G
python3 - "$VELTRA" <<'PY' || fail "two veltra runs on one target"
import glob, os, subprocess, sys, time
veltra = sys.argv[1]
def start(src):
    return subprocess.Popen(["setsid", veltra, src, "y.274", "/G"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
big = start("huge.nc")
# The small run starts once the big one is writing.
deadline = time.monotonic() + 30
while not glob.glob(".y.274.*") and not os.path.exists("y.274"):
    if time.monotonic() > deadline or big.poll() is not None:
        sys.exit("the big run was never seen writing")
    time.sleep(0.001)
small = start("small.nc")
if small.wait() != 0 or big.wait() != 0:
    sys.exit("a run failed")
got = open("y.274", "rb").read()
if got != open("huge.274", "rb").read():
    sys.exit("y.274 is not the big run's whole target (%d bytes; small %s)" %
             (len(got), got == open("small.274", "rb").read()))
if glob.glob(".y.274.*"):
    sys.exit("a temporary file was left")
PY

# ---- few descriptors: a lock that can't be taken refuses the run -------------------
# Another kordix holds the backup; whatever the descriptor limit, the run must not go
# past it. Only the run's own descriptors count: nothing else is inherited.
program 200 1 > few.nc
printf 'another run is at it\r\n' > few.org
python3 - "$KORDIX" <<'PY' || fail "few descriptors"
import fcntl, resource, subprocess, sys
held = open("few.org")
fcntl.flock(held, fcntl.LOCK_EX)
source = open("few.nc", "rb").read()
for n in range(4, 17):
    def limit(n=n):
        resource.setrlimit(resource.RLIMIT_NOFILE, (n, n))
    run = subprocess.run(["setsid", sys.argv[1], "few.nc", "/R"], stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limit, timeout=60)
    said = run.stderr.decode(errors="replace")
    # Too few to open the source at all is a refusal too.
    refusals = ("is in use by another kordix.", "can't be locked: Too many open files.",
                "Unable to open source file few.nc for reading.")
    if run.returncode not in (2, 3) or not any(text in said for text in refusals):
        sys.exit(f"ulimit -n {n}: status {run.returncode}: {said!r}")
    if open("few.nc", "rb").read() != source or open("few.org").read() != "another run is at it\n":
        sys.exit(f"ulimit -n {n}: a file changed")
PY

# ---- other users: planted files are never written into; root's files get the owner ---
if [ "$(id -u)" -ne 0 ] || ! setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
  echo "skip: no unprivileged users can be made here (needs root and setpriv)"
  echo ok
  exit 0
fi
as() { local uid=$1; shift; setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"; }
chmod 755 "$work"
# The programs must be reachable by the other users.
as 4242 test -x "$KORDIX" -a -x "$VELTRA" || { echo "skip: the programs are not reachable by other users"; echo ok; exit 0; }
mkdir -m 1777 shared
as 65534 sh -c 'printf bait > shared/part.org; printf bait > shared/part.274; chmod 666 shared/part.org shared/part.274'
as 4242 sh -c "umask 077; { printf '%%\r\nN1 X1\r\n%%\r\n'; } > shared/part.nc"
st=0; as 4242 setsid "$KORDIX" shared/part.nc /R </dev/null >/dev/null 2>err || st=$?
[ "$st" -eq 3 ] || fail "kordix over a planted backup: status $st: $(cat err)"
grep -q "Backup file shared/part.org can't be replaced: Operation not permitted\." err || fail "kordix said $(cat err)"
st=0; as 4242 setsid "$VELTRA" shared/part.nc shared/part.274 /G </dev/null >/dev/null 2>err || st=$?
[ "$st" -eq 1 ] || fail "veltra over a planted target: status $st: $(cat err)"
grep -q "VELTRA unable to write file shared/part.274 Operation not permitted" err || fail "veltra said $(cat err)"
for planted in shared/part.org shared/part.274; do
  [ "$(cat $planted)" = bait ] && [ "$(stat -c %u:%a $planted)" = 65534:666 ] || fail "$planted was written into"
done
[ "$(ls -A shared | wc -l)" -eq 3 ] || fail "left behind in shared: $(ls -A shared)"
cmp -s shared/part.nc <(printf '%%\r\nN1 X1\r\n%%\r\n') || fail "the source changed"

# Root renumbers and strips a user's private program: the new files are the user's,
# and the user's own next run goes through.
mkdir own && chown 4242:4242 own
as 4242 sh -c "umask 077; { printf '%%\r\nN1 X1\r\n%%\r\n'; } > own/part.nc"
(cd own && run "$KORDIX" part.nc /R && [ "$status" -eq 0 ]) || fail "root's kordix: $(cat err)"
(cd own && run "$VELTRA" part.nc part.274 /G && [ "$status" -eq 0 ]) || fail "root's veltra: $(cat err)"
for made in own/part.org own/part.274; do
  [ "$(stat -c %u:%g:%a $made)" = 4242:4242:600 ] || fail "$made is $(stat -c %u:%g:%a $made)"
done
st=0; (cd own && as 4242 setsid "$KORDIX" part.nc /R </dev/null >/dev/null 2>"$work/err") || st=$?
[ "$st" -eq 0 ] || fail "the owner's run after root's: status $st: $(cat err)"
echo ok
