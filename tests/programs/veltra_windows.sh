# The windows of a /G run that fails, as a user sees them at 80 x 25: the fatal windows,
# the warning for a third '%', a write that fails, and the exit status of each.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
printf '%%\nN10 G01 {open comment\n' > block.nc
printf 'N10 G01\n%%\nN20 X1\n' > one.nc
printf '%%\nN10\n%%\n%%\n' > three.nc
printf '%%\nN10\n%%\n' > good.nc
ln -s /dev/full link.274
vk_start
vk_type "cd $VK_WORK"

# The source ends inside a block comment.
vk_type "$VELTRA block.nc block.274 /G; echo EXIT=\$?"
vk_wait_for 'FATAL ERROR'
vk_expect_row 19 '^║ {8}╔═{24} FATAL ERROR ═{23}╗'
vk_expect_row 21 '^║ {8}║   Unexpected End of File\.  Expecting "}" block delimiter +║'
vk_expect_row 22 '^║ {8}║             Program may not transmit properly\. +║'
vk_send Escape
vk_wait_for '^EXIT=1'

# Fewer than two '%': the file delimiter, shown with one '%'.
vk_type "clear; $VELTRA one.nc one.274 /G; echo EXIT=\$?"
vk_wait_for 'Expecting "%" file delimiter'
vk_send Enter
vk_wait_for '^EXIT=1'
[ "$(cat one.274)" = $'%\r\nN20 X1\r' ] || vk_fail "one.274 lost what came before the end"

# A third '%': the warning; the target is complete.
vk_type "clear; $VELTRA three.nc three.274 /G; echo EXIT=\$?"
vk_wait_for ' WARNING '
vk_expect_row 21 '^║ {8}║   More than two \(2\) "%" characters found in source file\. +║'
vk_expect_row 22 '^║ {8}║                Target file may be incomplete\.'
vk_send Enter
vk_wait_for '^EXIT=1'
cmp -s three.274 <(printf '%%\r\nN10\r\n%%\r\n') || vk_fail "three.274 incomplete"

# A target that can't be written (past the file size limit) is an error, not a success.
vk_type "clear; (trap '' XFSZ; ulimit -f 0; exec $VELTRA good.nc full.274 /G); echo EXIT=\$?"
vk_wait_for 'FATAL ERROR'
vk_wait_for 'unable to write file full\.274'
vk_wait_for 'File too large'
vk_send Enter
vk_wait_for '^EXIT=1'

# A target that is a symbolic link is not written through.
vk_type "clear; $VELTRA good.nc link.274 /G; echo EXIT=\$?"
vk_wait_for 'VELTRA unable to open file link\.274'
vk_expect_row 22 '^║ {8}║ +Target file is a symbolic link\. +║'
vk_send Enter
vk_wait_for '^EXIT=1'
[ -L link.274 ] || vk_fail "the link was replaced"

# A source that can't be opened (a directory).
mkdir adir.nc
vk_type "clear; $VELTRA adir.nc out.274 /G; echo EXIT=\$?"
vk_wait_for 'VELTRA unable to open file adir\.nc'
vk_send Enter
vk_wait_for '^EXIT=1'
echo ok
