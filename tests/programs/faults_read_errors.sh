# Read errors at every pass of both programs, from a library preloaded into them that
# fails read (or pread) with EIO once some bytes of one file came through: never taken
# for the end of the text. Before kordix empties the source, the run ends with the
# status of that read and nothing changed; during the rewrite the source is restored
# from the backup; veltra shows the error and leaves the old target as it was, and
# tells a listing cut short.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
[ -f "${READ_ERROR_SHIM:-}" ] || vk_fail "no read error library (READ_ERROR_SHIM)"
# A body of about 60 kB and a tail after the second % as long: an error at 30000 bytes
# falls in the body, one at 90000 after the body, where a run would end in success.
{
  printf '%%\r\n'
  for i in $(seq 1 5000); do printf 'N%d X1 Y2\r\n' "$i"; done
  printf '%%\r\n'
  for i in $(seq 1 5000); do printf '(tail %05d)\r\n' "$i"; done
} > orig.nc
printf 'an earlier backup\r\n' > old.org
printf 'an earlier target\r\n' > old.274

# What is in the directory besides the run's files: nothing (no temporary file, no record).
leftovers() { ls -A | grep -vxE 'orig\.nc|old\.org|old\.274|tl\.nc|tl\.org|tl\.274|err' || true; }

# what | program and arguments | file | call | nth open | after | status | message | backup after
while IFS='|' read -r what cmd file call nth after want message backup_after; do
  [ -n "$what" ] || continue
  rm -f tl.*
  cp orig.nc tl.nc
  cp old.org tl.org
  cp old.274 tl.274
  status=0
  env LD_PRELOAD="$READ_ERROR_SHIM" VK_EIO_FILE="$file" VK_EIO_CALL="$call" VK_EIO_OPEN="$nth" VK_EIO_AFTER="$after" \
    timeout 60 setsid $cmd </dev/null >/dev/null 2>err || status=$?
  [ "$status" = "$want" ] || vk_fail "$what: status $status, not $want: $(cat err)"
  grep -qF "$message" err || vk_fail "$what: no '$message' in: $(cat err)"
  cmp -s tl.nc orig.nc || vk_fail "$what: the source is not the original"
  case $backup_after in
    old) cmp -s tl.org old.org || vk_fail "$what: the earlier backup changed" ;;
    orig) cmp -s tl.org orig.nc || vk_fail "$what: the backup is not the original" ;;
  esac
  cmp -s tl.274 old.274 || vk_fail "$what: the earlier target changed"
  [ -z "$(leftovers)" ] || vk_fail "$what: left behind: $(leftovers)"
done <<EOT
kordix, the copy, in the body|$KORDIX tl.nc /R|tl.nc|||30000|4|Error in closing source file tl.nc|old
kordix, the copy, after the body|$KORDIX tl.nc /R|tl.nc|||90000|4|Error in closing source file tl.nc|old
kordix, the backup's digest|$KORDIX tl.nc /R|tl.org|pread|1|30000|7|Unable to reopen backup file tl.org for reading.|orig
kordix --targets, the read that checks the backup, in the body|$KORDIX tl.nc /R --targets|tl.org|read|1|30000|7|Unable to reopen backup file tl.org for reading.|orig
kordix --targets, the read that checks the backup, after the body|$KORDIX tl.nc /R --targets|tl.org|read|1|90000|7|Unable to reopen backup file tl.org for reading.|orig
kordix, the rewrite, in the body|$KORDIX tl.nc /R|tl.org|read|1|30000|12|Error in writing source file tl.nc.  Source restored from tl.org|orig
kordix, the rewrite, after the body|$KORDIX tl.nc /R|tl.org|read|1|90000|12|Error in writing source file tl.nc.  Source restored from tl.org|orig
kordix --targets, the rewrite|$KORDIX tl.nc /R --targets|tl.org|read|2|90000|12|Error in writing source file tl.nc.  Source restored from tl.org|orig
veltra, in the body|$VELTRA tl.nc tl.274 /G|tl.nc|||30000|1|VELTRA unable to read file tl.nc Input/output error|old
veltra, after the body|$VELTRA tl.nc tl.274 /G|tl.nc|||90000|1|VELTRA unable to read file tl.nc Input/output error|old
EOT

# --targets on a program whose block numbers are out of step all over (too many runs of
# numbers to keep from the read that checks the backup): a read of its own learns the
# references' blocks, and its read error ends the run with nothing changed.
rm -f tl.*
awk 'BEGIN { print "%"; for (i = 1; i <= 40000; ++i) print "N" (i * 100 + i * i % 97) (i == 7 ? " GOTO 500" : " X1"); print "%" }' > tl.nc
cp tl.nc scattered.nc
status=0
env LD_PRELOAD="$READ_ERROR_SHIM" VK_EIO_FILE=tl.org VK_EIO_CALL=read VK_EIO_OPEN=2 VK_EIO_AFTER=30000 \
  timeout 60 setsid "$KORDIX" tl.nc /R --targets </dev/null >/dev/null 2>err || status=$?
[ "$status" = 7 ] || vk_fail "the learning read of --targets: status $status: $(cat err)"
grep -qF "Error in reading backup file tl.org: Input/output error." err || vk_fail "the learning read of --targets: $(cat err)"
cmp -s tl.nc scattered.nc || vk_fail "the learning read of --targets: the source changed"
cmp -s tl.org scattered.nc || vk_fail "the learning read of --targets: the backup is not the original"
rm -f tl.* scattered.nc

# veltra's listing of the source (its second read) cut short by the error: said in the
# printer's window, and the run keeps the stripping's status.
rm -f tl.*
cp orig.nc tl.nc
status=0
env LD_PRELOAD="$READ_ERROR_SHIM" VK_EIO_FILE=tl.nc VK_EIO_CALL=read VK_EIO_OPEN=2 VK_EIO_AFTER=30000 \
  VELTRA_PRN="$VK_WORK/listing.prn" timeout 60 setsid "$VELTRA" tl.nc tl.274 /G /PS </dev/null >/dev/null 2>err || status=$?
[ "$status" -eq 0 ] || vk_fail "veltra's listing: status $status: $(cat err)"
grep -qF "Input/output error reading tl.nc" err || vk_fail "veltra's listing: the read error was not said: $(cat err)"
[ -s listing.prn ] || vk_fail "veltra's listing: nothing printed"

# The same runs without the error go through: the failures above are the error's.
rm -f tl.*
cp orig.nc tl.nc
setsid "$KORDIX" tl.nc /R </dev/null >/dev/null 2>err || vk_fail "kordix without the error: $(cat err)"
setsid "$VELTRA" orig.nc tl.274 /G </dev/null >/dev/null 2>err || vk_fail "veltra without the error: $(cat err)"
echo ok
