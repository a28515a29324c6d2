# Values kordix takes otherwise than written keep their results, and each says so on
# one line: in batch on standard error, in the menu on its message line.
# One case a row: switches | the value lines on standard error, in order.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
cases=(
  "/S5000 /I100|Warning: /S5000 is above 2000; 2000 is used.\nWarning: /I100 is above 50; 50 is used.\n"
  "/Sabc /I|Warning: /Sabc has no digits; 0 is used.\nWarning: /I has no digits; 1 is used.\n"
  "/S-5 /I0|Warning: /S-5 is below 0; 0 is used.\nWarning: /I0 is below 1; 1 is used.\n"
  "/M- /M+|Warning: /M+ after /M- changes nothing; Maintain Blocking stays OFF.\n"
  "/S100 /I5 /M+ /M-|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r switches want <<<"$c"
  cp "$SAMPLES/part.nc" part.nc
  # shellcheck disable=SC2086
  "$KORDIX" part.nc $switches /R < /dev/null 2> err.txt > /dev/null || vk_fail "$switches: status $?"
  sed -n 's/^kordix: part\.nc: \(Warning: .*\)/\1/p' err.txt > got.txt
  printf "$want" | cmp -s - got.txt || vk_fail "$switches: $(cat err.txt)"
done
# The values themselves are the clamped ones: /S5000 /I100 numbers from 2000 by 50.
cp "$SAMPLES/part.nc" part.nc
"$KORDIX" part.nc /S5000 /I100 /R < /dev/null > /dev/null 2>&1
grep -q '^N2000 ' part.nc && grep -q '^N2050 ' part.nc || vk_fail "the clamped values: $(head -4 part.nc)"

# The menu: the note on the message line, then gone; the value shown is the one used.
cp "$SAMPLES/part.nc" part.nc
vk_start
vk_type "cd $VK_WORK"
vk_begin "$KORDIX part.nc part.bak /S5000"
vk_wait_for 'Warning: /S5000 is above 2000; 2000 is used\.'
vk_expect_row 23 '^ {17}Warning: /S5000 is above 2000; 2000 is used\.$'
vk_wait_gone 'Warning: /S5000'
vk_screen | grep -q ' 2000$' || vk_fail "the menu does not show 2000"
vk_send Escape
vk_wait_status
echo ok
