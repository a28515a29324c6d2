# kordix on the public part programs, twice each: the backup is the original byte for
# byte, the second run changes nothing, and nothing but block numbers ever changes.
# Then the sample with the settings of a first try: its comments stay whole.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
fail() { vk_fail "$@"; }
# The text with every block number's digits taken out (its N kept).
no_numbers() { sed -E 's/^([[:blank:]]*(\/[1-9]?)?[[:blank:]]*)([Nn])[[:blank:]]*[-+]?[0-9]*[[:blank:]]?/\1\3/' "$1"; }

for original in "$CORPUS"/*.nc "$CORPUS"/*.gcode; do
  name=$(basename "$original")
  cp "$original" "$name"
  status=0
  "$KORDIX" "$name" /S100 /I5 /R </dev/null >/dev/null 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name: status $status"
  backup="${name%.*}.org"
  cmp -s "$backup" "$original" || fail "$name: the backup differs from the original"
  cmp -s <(no_numbers "$name") <(no_numbers "$original") || fail "$name: more than block numbers changed"
  cp "$name" once
  "$KORDIX" "$name" /S100 /I5 /R </dev/null >/dev/null 2>&1 || fail "$name: second run failed"
  cmp -s "$name" once || fail "$name: the second run changed it: $(diff "$name" once | head -4)"
  rm -f "$name" "$backup" once
done

cp "$SAMPLES/part.nc" part.nc
"$KORDIX" part.nc /S100 /I5 /R </dev/null >/dev/null 2>&1 || fail "sample: status $?"
grep -q $'^{ drilling cycle,\r$' part.nc || fail "sample: the comment changed: $(grep -n drill part.nc)"
grep -q $'^N0100 G90 G21 G17\t{absolute, metric, XY plane}\r$' part.nc || fail "sample: first block"
cmp -s part.org "$SAMPLES/part.nc" || fail "sample: the backup differs"
echo ok
