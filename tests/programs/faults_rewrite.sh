# The disk failing under kordix's rewrite of the source, with a preloaded write fault
# ($WRITE_FAULT) on the source file only: a full disk fails the rewrite and the copy
# back, and the original is named where it still is (and put back by --restore); an
# interrupt in the middle of the rewrite waits until the source is whole, then ends the
# run by the signal.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
fail() { vk_fail "$@"; }

cp "$SAMPLES/part.nc" done.nc
setsid "$KORDIX" done.nc /R </dev/null >/dev/null 2>err || fail "the plain run failed: $(cat err)"

# A full disk: status 12, the message with the backup's name, the backup kept whole.
cp "$SAMPLES/part.nc" part.nc
status=0
VK_FAULT=full VK_FAULT_FILE=part.nc LD_PRELOAD=$WRITE_FAULT \
  timeout 60 setsid "$KORDIX" part.nc /R </dev/null >out 2>err || status=$?
[ "$status" -eq 12 ] || fail "full disk: status $status, stderr $(cat err)"
grep -qF $'Error in writing source file part.nc.  Original is in part.org\nTerminating KORDIX.' err ||
  fail "full disk: stderr was $(od -c err | head)"
cmp -s part.org "$SAMPLES/part.nc" || fail "full disk: the backup is not the original"
# The source is left cut short: refused until --restore has put the original back.
status=0
setsid "$KORDIX" part.nc /R </dev/null >out 2>err || status=$?
[ "$status" -eq 15 ] || fail "the rerun after a full disk: status $status, stderr $(cat err)"
setsid "$KORDIX" --restore part.nc </dev/null >out 2>err || fail "--restore after a full disk: $(cat err)"
cmp -s part.nc "$SAMPLES/part.nc" || fail "--restore after a full disk: the source is not the original"

# An interrupt once the rewrite has begun: the source ends renumbered whole.
cp "$SAMPLES/part.nc" part.nc
rm -f part.org
mkfifo writing resume
VK_FAULT=stall VK_FAULT_FILE=part.nc VK_FAULT_NOTIFY=writing VK_FAULT_RESUME=resume LD_PRELOAD=$WRITE_FAULT \
  timeout 60 setsid "$KORDIX" part.nc /R </dev/null >out 2>err &
pid=$!
read -r line <writing
[ "$line" = writing ] || fail "no word from the rewrite"
kill -INT "$(pgrep -P "$pid" -x kordix || echo "$pid")" 2>/dev/null || true
echo go >resume  # the stalled write goes on after the interrupt
status=0
wait "$pid" || status=$?
[ "$status" -eq 130 ] || fail "interrupted rewrite: status $status, stderr $(cat err)"
cmp -s part.nc done.nc || fail "interrupted rewrite: the source is not renumbered whole"
cmp -s part.org "$SAMPLES/part.nc" || fail "interrupted rewrite: the backup is not the original"
echo ok
