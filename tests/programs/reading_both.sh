# Both programs read a program the same way: a file of several programs with ( )
# comments holding '%', a lathe program, a program without '%' (with and without
# --whole-file), a Ctrl-Z with bytes behind it. veltra's target of the renumbered file
# is veltra's target of the original with only block numbers changed, and a second
# renumbering changes nothing.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
# The target without the digits after each N.
no_numbers() { sed -E 's/([Nn])[[:blank:]]*[-+]?[0-9]*[[:blank:]]?/\1/g' "$1"; }

printf '%%\r\nO0100 (MAIN, FEED 50%% FIRST PASS)\r\nN10 G90 G54\r\nN20 M98 P0200 $ call {sub\r\nN30 M30\r\nO0200 (SUB)\r\nN10 G91 X1\r\nN20 M99\r\n%%\r\n' > multi.nc
printf '%%\nO0007 (LATHE)\nN5 G71 P10 Q20 U0.01 W0.005 D0.05 F0.010\nN10 G00 X-0.062 Z0.1\nN20 G00 Z0.1\nN25 G70 P10 Q20\nN30 M30\n%%\n' > lathe.nc
printf 'N10 G90 (NO PERCENT)\nN20 X1\nN30 M30\n' > bare.nc
printf '%%\nN5 X1\n%%\n\x1aBINARY%%\x00\x01\xff' > ctrlz.nc

for name in multi lathe ctrlz; do
  cp "$name.nc" "$name.orig"
  vk_batch "$VELTRA" "$name.nc" "$name.before.274" /G
  [ "$VK_STATUS" -eq 0 ] || vk_fail "$name: veltra status $VK_STATUS: $(cat "$VK_WORK/batch.err")"
  vk_batch "$KORDIX" "$name.nc" /S100 /I5 /R
  [ "$VK_STATUS" -eq 0 ] || vk_fail "$name: kordix status $VK_STATUS: $(cat "$VK_WORK/batch.err")"
  cmp -s "$name.org" "$name.orig" || vk_fail "$name: the backup is not the original"
  vk_batch "$VELTRA" "$name.nc" "$name.after.274" /G
  [ "$VK_STATUS" -eq 0 ] || vk_fail "$name: veltra on the renumbered file: status $VK_STATUS"
  cmp -s <(no_numbers "$name.before.274") <(no_numbers "$name.after.274") ||
    vk_fail "$name: the tools disagree: $(diff <(no_numbers "$name.before.274") <(no_numbers "$name.after.274") | head -4)"
  cp "$name.nc" "$name.once"
  vk_batch "$KORDIX" "$name.nc" /S100 /I5 /R
  cmp -s "$name.nc" "$name.once" || vk_fail "$name: the second renumbering changed it"
done
# Every program's blocks are numbered; the comment's '%' ended nothing.
grep -q $'^N0120 M99\r$' multi.nc || vk_fail "multi: the second program: $(cat -A multi.nc | tail -3)"
grep -q $'^N0105 M98 P0200 \\$ call {sub\r$' multi.nc || vk_fail "multi: the \$ line: $(cat -A multi.nc)"
grep -q $'^\x1aBINARY%\x00\x01\xff' ctrlz.nc || vk_fail "ctrlz: the bytes after the Ctrl-Z were lost"

# Without '%': the statuses of old, with a pointer to --whole-file.
cp bare.nc bare.orig
vk_batch "$KORDIX" bare.nc /R
[ "$VK_STATUS" -eq 8 ] || vk_fail "bare: kordix status $VK_STATUS"
grep -q '(no %: see --whole-file)' "$VK_WORK/batch.err" || vk_fail "bare: kordix said: $(cat "$VK_WORK/batch.err")"
cmp -s bare.nc bare.orig || vk_fail "bare: kordix changed the file"
vk_batch "$VELTRA" bare.nc bare.274 /G
[ "$VK_STATUS" -eq 1 ] || vk_fail "bare: veltra status $VK_STATUS"
grep -q '(no %: see --whole-file)' "$VK_WORK/batch.err" || vk_fail "bare: veltra said: $(cat "$VK_WORK/batch.err")"
# With --whole-file: all of it is the body; veltra frames it, kordix adds nothing.
vk_batch "$VELTRA" --whole-file bare.nc bare.274 /G
[ "$VK_STATUS" -eq 0 ] || vk_fail "bare --whole-file: veltra status $VK_STATUS: $(cat "$VK_WORK/batch.err")"
cmp -s bare.274 <(printf '%%\r\nN10 G90 (NO PERCENT)\r\nN20 X1\r\nN30 M30\r\n%%\r\n') ||
  vk_fail "bare --whole-file: target $(od -c bare.274 | head -5)"
vk_batch "$KORDIX" --whole-file bare.nc /R
[ "$VK_STATUS" -eq 0 ] || vk_fail "bare --whole-file: kordix status $VK_STATUS: $(cat "$VK_WORK/batch.err")"
cmp -s bare.nc <(printf 'N0010 G90 (NO PERCENT)\nN0020 X1\nN0030 M30\n') ||
  vk_fail "bare --whole-file: kordix wrote $(cat -A bare.nc)"

# Numbers past five digits are written and warned about once; past 2147483647 the
# run stops with the source as it was.
{ printf '%%\n'; printf 'N1 X1\nN99990 X2\nN2 X3\n'; printf '%%\n'; } > big.nc
vk_batch "$KORDIX" big.nc /R
[ "$VK_STATUS" -eq 0 ] || vk_fail "big: status $VK_STATUS"
grep -q '^kordix: big\.nc: block numbers pass 99999 from line 4: many controls take 4 or 5 digits$' "$VK_WORK/batch.err" ||
  vk_fail "big: no warning: $(cat "$VK_WORK/batch.err")"
[ "$(grep -c 'pass 99999' "$VK_WORK/batch.err")" -eq 1 ] || vk_fail "big: warned more than once"
# In the menu the warning is on the message line, and goes before "Bye bye.".
{ printf '%%\n'; printf 'N1 X1\nN99990 X2\nN2 X3\n'; printf '%%\n'; } > bigm.nc
vk_start
vk_type "cd $VK_WORK"
vk_begin "$KORDIX bigm.nc"
vk_wait_for 'accepts default\)'
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_send r
vk_wait_for '^ {17}block numbers pass 99999 from line 4: many controls take 4 or'
vk_wait_for '^ {17}Bye bye\.$'
! vk_screen | grep -q 'digits' || vk_fail "bigm: the warning's tail stayed: $(vk_screen | tail -3)"
vk_wait_status
vk_expect_status 0
printf '%%\nN1 X1\nN2147483640 X2\nN3 X3\n%%\n' > huge.nc
cp huge.nc huge.orig
vk_batch "$KORDIX" huge.nc /I50 /R
[ "$VK_STATUS" -eq 12 ] || vk_fail "huge: status $VK_STATUS"
grep -q 'Block numbers would pass 2147483647 at line 4\.  Source restored from huge\.org' "$VK_WORK/batch.err" ||
  vk_fail "huge: said $(cat "$VK_WORK/batch.err")"
cmp -s huge.nc huge.orig || vk_fail "huge: the source was not restored"
# In the menu the message runs on into row 24, the backup's name whole before
# "Terminating KORDIX.".
cp huge.orig huge_program.nc
vk_begin "$KORDIX huge_program.nc /I50"
vk_wait_for 'accepts default\)'
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_send r
vk_wait_for 'Terminating KORDIX\.'
vk_wait_for '^ from huge_program\.org  Terminating KORDIX\.$'
vk_wait_status
vk_expect_status 12
cmp -s huge_program.nc huge.orig || vk_fail "huge_program: the source was not restored"
echo ok
