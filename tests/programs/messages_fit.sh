# Messages that don't fit their row or window, in tmux at 80 x 25: veltra's warning
# shortens a long name in its middle and keeps its words; kordix's reference warning,
# longer than its row, is cleared from both rows it wrote when it goes; its menu shows
# a long path by its end, cut with «, never wrapped.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
printf '%%\nN1 GOTO 5\nN5 X1\n%%\n' > jump.nc
vk_start
vk_type "cd $VK_WORK"

vk_begin "$VELTRA customer_acme/op1/bracket.nc"
vk_wait_for 'does not exist\.'
vk_expect_row 20 '^║ {8}║ {14}Source file custome\.\.\.acket\.nc does not exist\.║'
vk_send a
vk_wait_status
vk_expect_status 1

vk_begin "$KORDIX jump.nc"
vk_wait_for 'accepts default\)'
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_send r
vk_wait_for 'Use --targets'
vk_expect_row 24 '^: GOTO 5\)\.  Use --targets\.$'  # written on into row 24
vk_wait_for '^ {17}Bye bye\.$'
vk_wait_status
vk_expect_status 0
! vk_screen | grep -q 'Use --targets' || vk_fail "the warning's tail stayed on the screen"
mkdir -p customer_acme/op1/deeper_directory_name
cp jump.nc customer_acme/op1/deeper_directory_name/bracket_left.nc
vk_begin "$KORDIX customer_acme/op1/deeper_directory_name/bracket_left.nc"
vk_wait_for 'accepts default\)'
vk_expect_row 14 '^ {17}<F>ilename of source {12}«.{29}$'
vk_expect_row 14 'bracket_left\.nc$'
vk_expect_row 15 '^ {17}<B>ackup filename {15}«.*bracket_left\.org$'
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_send e
vk_wait_status
echo ok
