# What a script hands the programs on their standard streams. In a batch run (/G, /R)
# the holds take keys from the terminal only, never from a standard input that is not
# one (a `while read` loop's list); without a terminal there is no hold. Closed
# standard streams are opened on /dev/null, so nothing else takes their place. A
# write past `ulimit -f` fails as a write.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
for f in a b c; do cp "$SAMPLES/part.nc" "$f.nc"; done
printf 'a.nc\nb.nc\nc.nc\n' > list
cp "$SAMPLES/part.nc" part.nc
vk_start
vk_type "cd $VK_WORK"
vk_stty before
sane() {
  vk_stty "$1"
  cmp -s "$VK_WORK"/stty.*.before "$VK_WORK"/stty.*."$1" || vk_fail "stty settings changed ($1)"
  [ "$(tmux -L "$VK_SOCKET" display -p -t vk '#{alternate_on}')" = 0 ] || vk_fail "alternate screen left on ($1)"
}

# A loop over a list, on a terminal: every file is processed; Enter typed on the
# terminal cuts each success hold short.
vk_begin 'while read f; do '"$VELTRA"' "$f" "${f%.nc}.274" /G || break; done < list'
for f in a b c; do
  vk_wait_for "Source file: +$f\.nc|file name:  $f\.nc"
  vk_wait_for 'sucessfully stripped'
  vk_send Enter
  vk_wait_gone "file name:  $f\.nc"
done
vk_wait_status
vk_expect_status 0
for f in a b c; do [ -s "$f.274" ] || vk_fail "the loop did not process $f.nc"; done
sane veltra-loop

rm -f ./*.org
vk_run 'while read f; do '"$KORDIX"' "$f" /R || break; done < list'
vk_expect_status 0
for f in a b c; do cmp -s "$f.org" "$SAMPLES/part.nc" || vk_fail "the loop did not back up $f.nc"; done
sane kordix-loop

# Standard input closed: the menu reads /dev/null and ends at once with status 1.
vk_run "$VELTRA part.nc out.274 <&-"
vk_expect_status 1
sane veltra-stdin-closed
vk_run "$KORDIX part.nc part.bak <&-"
vk_expect_status 1
sane kordix-stdin-closed

# Standard output or error closed: the target and the backup get their own bytes only.
vk_batch "$VELTRA" part.nc want.274 /G
[ "$VK_STATUS" -eq 0 ] || vk_fail "reference run: $VK_STATUS"
for closed in '>&-' '2>&-' '>&- 2>&-'; do
  rm -f out.274
  vk_run "$VELTRA part.nc out.274 /G $closed"
  vk_expect_status 0
  cmp -s out.274 want.274 || vk_fail "veltra with $closed: target differs"
  cp "$SAMPLES/part.nc" k.nc
  rm -f k.org
  vk_run "$KORDIX k.nc /R $closed"
  vk_expect_status 0
  cmp -s k.org "$SAMPLES/part.nc" || vk_fail "kordix with $closed: backup differs"
done
sane streams-closed

# No terminal at all: no hold, and the list on standard input is left alone.
start=$(date +%s%N)
setsid "$VELTRA" part.nc out.274 /G <list >/dev/null 2>&1 || vk_fail "no-terminal run: $?"
took=$((($(date +%s%N) - start) / 1000000))
[ "$took" -lt 1500 ] || vk_fail "a run without a terminal held its message ($took ms)"

# Past the file size limit: the write fails (no SIGXFSZ death). kordix's backup fits,
# the longer rewrite doesn't: status 12. veltra's target doesn't fit: status 1.
{
  echo '%'
  for i in $(seq 1 120); do echo "N1 X$i"; done
  echo '%'
} > grow.nc
size=$(stat -c %s grow.nc)
[ "$size" -le 1024 ] || vk_fail "grow.nc is $size bytes"
status=0
(ulimit -f 1; setsid "$KORDIX" grow.nc /R </dev/null >/dev/null 2>&1) || status=$?
[ "$status" -eq 12 ] || vk_fail "kordix past ulimit -f: status $status"
{
  echo '%'
  for i in $(seq 1 400); do echo "N$i G01 X$i.0 Y-$i.5"; done
  echo '%'
} > big.nc
status=0
(ulimit -f 1; setsid "$VELTRA" big.nc big.274 /G </dev/null >/dev/null 2>&1) || status=$?
[ "$status" -eq 1 ] || vk_fail "veltra past ulimit -f: status $status"
echo ok
