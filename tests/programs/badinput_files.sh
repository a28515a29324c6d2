# Sources and names no part program should have: random binary, NUL bytes, one line
# of 10 MB, a sparse program of 3 GB (sizes past 32 bits), names with blanks, '%', '$',
# bytes that are not UTF-8 and 4000 characters, and the same file under two spellings
# and through a link. Without a terminal; every run ends, and the source is never harmed.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
fail() { vk_fail "$@"; }
run() {
  vk_batch "$@"
  status=$VK_STATUS
}

# Random binary: veltra's target holds no brace, dollar or tab; kordix's backup is whole.
python3 -c 'import random, sys; random.seed(274); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(300000)))' > rand.bin
cp rand.bin rand.orig
run "$VELTRA" rand.bin rand.274 /G
[ "$status" -le 1 ] || fail "random binary: veltra status $status"
! LC_ALL=C grep -q $'[{$\t]' rand.274 || fail "random binary: a brace, dollar or tab in the target"
run "$KORDIX" rand.bin /R
[ "$status" -le 11 ] || fail "random binary: kordix status $status"
cmp -s rand.org rand.orig || fail "random binary: the backup is not whole"

# NUL bytes are plain bytes.
printf 'x\0%%\0N10\0X1\t\0\n%%\n' > nul.nc
run "$VELTRA" nul.nc nul.274 /G
[ "$status" -eq 0 ] || fail "NUL bytes: status $status"
cmp -s nul.274 <(printf '%%\0N10\0X1 \0\r\n%%\r\n') || fail "NUL bytes: target $(od -c nul.274 | head -3)"

# One line of 10 MB.
{ printf '%%'; head -c 10000000 /dev/zero | tr '\0' 'X'; printf '%%'; } > long.nc
run "$VELTRA" long.nc long.274 /G
[ "$status" -eq 0 ] || fail "10 MB line: status $status"
[ "$(stat -c %s long.274)" -eq 10000004 ] || fail "10 MB line: target of $(stat -c %s long.274) bytes"
run "$KORDIX" long.nc /R
[ "$status" -eq 0 ] || fail "10 MB line: kordix status $status"
cmp -s long.nc long.org || fail "10 MB line: kordix changed a program without N words"
rm -f long.*

# 3 GB, sparse: a '%' at each end and NUL bytes between.
printf '%%' > big.nc
truncate -s 3G big.nc
printf '%%' >> big.nc
run "$VELTRA" big.nc big.274 /G
[ "$status" -eq 0 ] || fail "3 GB: status $status"
[ "$(stat -c %s big.274)" -eq $((3 * 1024 * 1024 * 1024 + 3)) ] || fail "3 GB: target of $(stat -c %s big.274) bytes"
[ "$(head -c 1 big.274)" = "%" ] && tail -c 3 big.274 | cmp -s - <(printf '%%\r\n') || fail "3 GB: target ends wrong"
rm -f big.*

# Odd names: each strips to the same target as part.nc does, or is refused.
cp "$SAMPLES/part.nc" part.nc
run "$VELTRA" part.nc want.274 /G
long=$(printf 'd%.0s' $(seq 1 200))
mkdir -p "$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long"
for name in "a b.nc" "100%.nc" "%s%n.nc" "\$x.nc" $'\xff\xfe.nc' "$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/p.nc"; do
  cp part.nc "$name"
  run "$VELTRA" "$name" odd.274 /G
  cmp -s "$name" part.nc || fail "name '$name': the source changed"
  if [ "$status" -eq 0 ]; then
    cmp -s odd.274 want.274 || fail "name '$name': wrong target"
  else
    # A DOS name ends at a blank and holds 24 characters at most: refused, status 1.
    [ "$status" -eq 1 ] || fail "name '$name': status $status"
  fi
  rm -f odd.274
  run "$KORDIX" "$name" /R
  if [ "$status" -eq 0 ]; then
    backup="${name%.*}.org"  # the extension, from the last dot, replaced
    cmp -s "$backup" part.nc || fail "kordix, name '$name': no whole backup"
    rm -f "$backup"
  else
    cmp -s "$name" part.nc || fail "kordix, name '$name': failed (status $status) but the source changed"
  fi
  rm -f "$name"
done

# The same file as the target under another spelling or through a link: renamed, so
# the source stays; and kordix never takes the source as its own backup.
ln -s part.nc link.nc
for other in ./part.nc PART.NC link.nc; do
  run "$VELTRA" part.nc "$other" /G
  cmp -s part.nc "$SAMPLES/part.nc" || fail "target '$other': the source changed"
  run "$KORDIX" part.nc "$other" /R
  if [ "$status" -eq 0 ]; then
    backup=$(find . -maxdepth 1 -name '*.000' | head -1)
    [ -n "$backup" ] || fail "kordix backup '$other': where is the backup?"
    cmp -s "$backup" "$SAMPLES/part.nc" || fail "kordix backup '$other': not whole"
  else
    cmp -s part.nc "$SAMPLES/part.nc" || fail "kordix backup '$other': failed but changed the source"
  fi
  rm -f ./*.000 ./*.274
  cp "$SAMPLES/part.nc" part.nc
done

# Names typed on standard input. An endless line is read on in bounded memory until
# the run is stopped; a name longer than the buffer is refused and asked again, never
# cut to the name of another file.
for endless in "cat /dev/zero" "yes x | tr -d '\n'"; do
  status=0
  (ulimit -v 262144; bash -c "$endless" | timeout 3 setsid "$KORDIX" >/dev/null 2>&1) || status=$?
  [ "$status" -eq 124 ] || fail "endless typed line ($endless): kordix ended with status $status"
done
cut=$(printf 'p%.0s' {1..127})
cp "$SAMPLES/part.nc" "$cut"
status=0
piped_keys '%s\npart.nc\n\nr' "${cut}ppp.nc" -- timeout 120 setsid "$KORDIX" >/dev/null 2>typed.err || status=$?
[ "$status" -eq 0 ] || fail "too long a typed name: kordix status $status"
grep -q 'Name longer than 127 characters.  Please type a shorter one.' typed.err || fail "too long a typed name: not refused"
cmp -s "$cut" "$SAMPLES/part.nc" || fail "too long a typed name: kordix renumbered the file of its first 127 characters"
[ ! -e "${cut:0:120}.org" ] && [ ! -e "$cut.org" ] || fail "too long a typed name: a backup of the wrong file"
cmp -s part.org "$SAMPLES/part.nc" || fail "too long a typed name: the name typed after it was not used"
echo ok
