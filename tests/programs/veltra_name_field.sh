# veltra's name fields under a person's hands, in tmux at 80 x 25: typing over the
# offered target replaces it, Ctrl-U clears, no control byte enters a name, a path
# longer than the field scrolls and is kept whole (shown by its end, cut with «),
# and Tab completes a name from its directory.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
cp "$SAMPLES/part.nc" mill.nc
mkdir -p customer_acme/op1
cp "$SAMPLES/part.nc" customer_acme/op1/bracket_left_side_rev3.nc
vk_start
vk_type "cd $VK_WORK"

# x.274 typed over the offered mill.274 is x.274, not x.274274.
vk_begin "$VELTRA mill.nc"
vk_wait_for 'Please type the name of the transmittable'
vk_send -l 'x.274'
vk_send Enter
vk_wait_for 'desired action'
vk_expect_row 9 '<T>arget \(274 format\) file name:  x\.274░{19}'
# Ctrl-U, Ctrl-A, Ctrl-E and Ctrl-W: the field cleared, moved in, no control byte kept.
vk_send t
vk_wait_for 'Please type the name of the transmittable'
vk_send C-u
vk_send -l 'ctl'
vk_send C-a C-e C-w
vk_send -l '.274'
vk_send Enter
vk_wait_for 'desired action'
vk_expect_row 9 '<T>arget \(274 format\) file name:  ctl\.274░{17}'
vk_send Escape
vk_wait_status
vk_expect_status 0

# A long path typed whole, by Tab completion: the program is found and stripped.
vk_begin "$VELTRA"
vk_wait_for 'Please type a new CNC script file name'
vk_send -l 'cust'
vk_send Tab
vk_wait_for 'file name:  customer_acme/'
vk_send -l 'op1/br'
vk_send Tab
vk_wait_for 'left_side_rev3\.nc░'
vk_send Enter
vk_wait_for 'Please type the name of the transmittable'
vk_send Enter
vk_wait_for 'desired action'
# The source shown by its end, cut at the left with a mark, never wrapped.
vk_expect_row 8 '<S>ource \(CNC script\) file name:  «acket_left_side_rev3\.nc *║$'
vk_send g
vk_wait_for 'sucessfully stripped'
vk_send Enter Enter
vk_wait_status
vk_expect_status 0
[ -s customer_acme/op1/bracket_left_side_rev3.274 ] || vk_fail "the long name was not kept whole"
echo ok
