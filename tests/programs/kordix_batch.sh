# kordix part.nc /R from a shell at 80 x 25: the banner and the console lines of the
# run, the exit status, the files; and with standard error redirected, plain bytes.
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
# A short command line, so the shell's echo of it takes one row wherever the build is:
# batch output follows on from where the prompt left the cursor.
ln -s "$KORDIX" "$VK_WORK/kordix"
KORDIX=./kordix
vk_start
vk_type "cd $VK_WORK && clear && echo BEFORE-RUN"
vk_wait_for '^BEFORE-RUN'
vk_run "$KORDIX part.nc /R"
vk_expect_status 0
vk_expect_row 0 '^BEFORE-RUN'
vk_expect_row 2 '^KORDIX  Version 1\.03$'
vk_expect_row 3 '^   Free software for the shop floor\.  Use at your own risk\.$'
vk_expect_row 4 '^Renumbering source file\.\.\.18 lines sucessfully renumbered\.$'
cmp -s "$VK_WORK/part.org" "$SAMPLES/part.nc" || vk_fail "the backup differs from the original"
grep -q $'^N0010 G90 G21 G17\t{absolute, metric, XY plane}\r$' "$VK_WORK/part.nc" || vk_fail "first block not renumbered"
grep -q $'^N0160 M30\r$' "$VK_WORK/part.nc" || vk_fail "last block not renumbered"

# The same name twice: the backup becomes part.000, said on the console line.
cp "$SAMPLES/part.nc" "$VK_WORK/twice.nc"
vk_run "clear && $KORDIX twice.nc twice.nc /R"
vk_expect_status 0
vk_expect_row 2 '^Renumbering source file\.\.\.18 lines sucessfully renumbered\.$'
cmp -s "$VK_WORK/twice.000" "$SAMPLES/part.nc" || vk_fail "no backup twice.000"

cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
vk_run "clear && $KORDIX part.nc /R 2> $VK_WORK/err.txt"
vk_expect_status 0
vk_expect_row 0 '^18 lines sucessfully renumbered\.$'
if grep -q $'\e' "$VK_WORK/err.txt"; then vk_fail "escape sequences in the redirected standard error"; fi
expected=$'KORDIX\tVersion 1.03\n   Free software for the shop floor.  Use at your own risk.\nkordix: part.nc: Backing up source file...\nkordix: part.nc: Renumbering source file...\n'
cmp -s "$VK_WORK/err.txt" <(printf '%s' "$expected") || vk_fail "standard error was: $(od -c "$VK_WORK/err.txt" | head)"

vk_run "$KORDIX missing.nc /R"
vk_expect_status 2
vk_screen | grep -q '^Unable to open source file missing\.nc for reading\.$' || vk_fail "no open failure shown"
vk_screen | grep -q '^Terminating KORDIX\.' || vk_fail "no second line"
echo ok
