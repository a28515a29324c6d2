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

# A loop over a list, on a terminal, veltra run with SWITCHES: every file is
# processed; Enter typed on the terminal cuts each success hold short, and each hold
# shown before it that WARNING (a pattern) names.
veltra_loop() {
  local switches=$1 warning=${2:-}
  rm -f ./*.274
  vk_begin 'while read f; do '"$VELTRA"' "$f" "${f%.nc}.274" '"$switches"' || break; done < list'
  for f in a b c; do
    if [ -n "$warning" ]; then
      vk_wait_for "$warning"
      vk_send Enter
    fi
    vk_wait_for "Source file: +$f\.nc|file name:  $f\.nc"
    vk_wait_for 'sucessfully stripped'
    vk_send Enter
    vk_wait_gone "file name:  $f\.nc"
  done
  vk_wait_status
  vk_expect_status 0
  for f in a b c; do [ -s "$f.274" ] || vk_fail "the loop with $switches did not process $f.nc"; done
}
veltra_loop /G
sane veltra-loop
# An illegal switch's warning comes before the scan reaches /G; its hold too takes
# keys from the terminal, and the list stays the loop's.
veltra_loop '/Q /G' '"Q" is an illegal command line switch'
sane veltra-loop-warning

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
# Nor does an illegal switch's warning ahead of the batch switch read the list.
rm -f ./*.274 ./*.org
loop='while read f; do "$1" "$f" /Q "$2" || exit; done'
setsid bash -c "$loop" _ "$VELTRA" /G <list >/dev/null 2>&1 || vk_fail "no-terminal veltra loop: $?"
setsid bash -c "$loop" _ "$KORDIX" /R <list >/dev/null 2>&1 || vk_fail "no-terminal kordix loop: $?"
for f in a b c; do
  [ -s "$f.274" ] || vk_fail "the veltra loop without a terminal did not process $f.nc"
  [ -s "$f.org" ] || vk_fail "the kordix loop without a terminal did not back up $f.nc"
done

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
