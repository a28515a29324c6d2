# Files as they are met where several people and programs work, each fault staged for
# real: links planted at the backup's and the target's names in a shared directory,
# devices and a FIFO with a reader as the backup, devices as the source, the permission
# bits of new files, a rewrite past the file size limit and on a full disk (a small
# tmpfs, where mounting works), and many runs on one file at once.
source "$(dirname "$0")/lib.sh"
work=$VK_WORK
cd "$work"
fail() { vk_fail "$@"; }
# One batch command without a terminal: its status in $status, its error output in err.
run() {
  vk_batch "$@"
  status=$VK_STATUS
  cp "$VK_WORK/batch.err" err
}
# A program with CR LF line ends, so that its text-mode copy is byte for byte the same.
program() { { printf '%%\r\n'; for i in $(seq 1 "$1"); do printf 'N%d X1\r\n' "$i"; done; printf '%%\r\n'; }; }

# ---- links planted in a shared directory ------------------------------------------
mkdir -m 1777 shared
mkdir -m 0700 private
printf 'secret\n' > private/secret
program 3 > shared/part.nc
ln -s "$work/private/secret" shared/part.org
ln -s "$work/private/secret" shared/part.274
run "$KORDIX" shared/part.nc /R
[ "$status" -eq 3 ] || fail "kordix with a planted backup link: status $status"
grep -q 'Backup file shared/part.org is a symbolic link\.' err || fail "kordix's message: $(cat err)"
run "$VELTRA" shared/part.nc shared/part.274 /G
[ "$status" -eq 1 ] || fail "veltra with a planted target link: status $status"
[ "$(cat private/secret)" = secret ] || fail "the linked file was written"
[ -L shared/part.org ] && [ -L shared/part.274 ] || fail "a planted link was replaced"
cmp -s shared/part.nc <(program 3) || fail "the source changed"

# ---- special files as the backup: refused before anything is written ----------------
mkfifo reader.org
exec 3<>reader.org  # the FIFO has a reader (and a writer, so the open doesn't wait)
ln -s /dev/null null.org
for backup in /dev/null /dev/zero /dev/tty null.org reader.org; do
  program 3 > part.nc
  run "$KORDIX" part.nc "$backup" /R
  [ "$status" -eq 3 ] || fail "kordix with backup $backup: status $status"
  cmp -s part.nc <(program 3) || fail "kordix with backup $backup changed the source"
done
exec 3>&-
[ -L null.org ] && [ -p reader.org ] || fail "a special backup was replaced"
# A device as the source: nothing to renumber in place, and nothing read into a backup.
for source in /dev/zero /dev/null; do
  run "$KORDIX" "$source" dev.org /R
  [ "$status" -eq 2 ] || fail "kordix on the source $source: status $status"
  [ ! -e dev.org ] || fail "kordix on the source $source made a backup"
done

# ---- new files get the source's permission bits, under the umask --------------------
for bits in 600:022:600 644:077:600 640:002:640; do
  IFS=: read -r mode mask want <<<"$bits"
  rm -f mode.*
  program 3 > mode.nc
  chmod "$mode" mode.nc
  (umask "$mask"; run "$KORDIX" mode.nc /R; [ "$status" -eq 0 ] || fail "kordix on a $mode source: $status")
  (umask "$mask"; run "$VELTRA" mode.nc mode.274 /G; [ "$status" -eq 0 ] || fail "veltra on a $mode source: $status")
  for made in mode.org mode.274; do
    got=$(stat -c %a "$made")
    [ "$got" = "$want" ] || fail "$made of a $mode source under umask $mask has $got, not $want"
  done
done

# ---- the rewrite fails: the source is restored, and the rerun is safe ---------------
# The renumbered text is longer than the original: it passes a limit the original fits.
program 30000 > orig.nc
cp orig.nc ref.nc
run "$KORDIX" ref.nc /R
size=$(stat -c %s orig.nc)
cp orig.nc limit.nc
run bash -c "ulimit -f $(((size + 2047) / 1024)); exec \"$KORDIX\" limit.nc /R"
[ "$status" -eq 12 ] || fail "past the file size limit: status $status"
grep -q 'Error in writing source file limit\.nc\.  Source restored from limit\.org' err \
  || fail "past the file size limit: $(cat err)"
cmp -s limit.nc orig.nc || fail "past the file size limit the source was not restored"
run "$KORDIX" limit.nc /R
[ "$status" -eq 0 ] && cmp -s limit.nc ref.nc || fail "the rerun after the restore: status $status"

# The same on a disk that is full: a tmpfs that holds the source and the backup but
# not the longer rewrite beside the backup.
disk_full() {
  set -euo pipefail
  mount -t tmpfs -o size=$((4 * pages))k tmpfs "$work/disk" || exit 77
  cp orig.nc disk/part.nc
  status=0
  (cd disk && setsid "$KORDIX" part.nc /R </dev/null >/dev/null 2>"$work/err") || status=$?
  echo "$status" > status
  cmp -s disk/part.nc orig.nc && echo restored > restored || true
  umount "$work/disk"
}
# In pages: room for the source and the backup, not for the backup and the rewrite.
original_pages=$(((size + 4095) / 4096))
renumbered_pages=$(($(stat -c %s ref.nc) / 4096 + 1))
pages=$(((3 * original_pages + renumbered_pages) / 2))
[ "$renumbered_pages" -gt $((original_pages + 1)) ] || fail "the renumbered program is too little longer"
mkdir disk
export -f disk_full
export KORDIX work pages
tmpfs=0
unshare -m --propagation private bash -c disk_full || tmpfs=$?
if [ "$tmpfs" -eq 0 ]; then
  [ "$(cat status)" -eq 12 ] || fail "on a full disk: status $(cat status): $(cat err)"
  grep -q 'Source restored from part\.org' err || fail "on a full disk: $(cat err)"
  [ -e restored ] || fail "on a full disk the source was not restored"
else
  echo "skip: no tmpfs can be mounted here ($tmpfs)"
fi

# ---- many runs on one file at once: one after the other, never two on one text ------
program 500 > many.nc
for k in 1 2 3 4 5 6 7 8; do
  ( st=0; timeout 60 setsid "$KORDIX" many.nc /R </dev/null >/dev/null 2>"err.$k" || st=$?; echo "$st" > "status.$k" ) &
done
wait
done_runs=0
for k in 1 2 3 4 5 6 7 8; do
  case $(cat "status.$k") in
    0) done_runs=$((done_runs + 1)) ;;
    2) grep -q 'Source file many\.nc is in use by another kordix\.' "err.$k" || fail "run $k: $(cat "err.$k")" ;;
    3) grep -q 'Backup file many\.org is in use by another kordix\.' "err.$k" || fail "run $k: $(cat "err.$k")" ;;
    *) fail "run $k of many at once: status $(cat "status.$k")" ;;
  esac
done
[ "$done_runs" -ge 1 ] || fail "no run of many at once got through"
echo "runs at once: $done_runs of 8 got through, the others were refused"
# What that many runs one after the other give.
program 500 > serial.nc
for k in $(seq 1 "$done_runs"); do run "$KORDIX" serial.nc /R; done
cmp -s many.nc serial.nc || fail "$done_runs runs at once gave another text than one after the other"
echo ok
