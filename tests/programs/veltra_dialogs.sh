# The file-name dialogs as a user answers them at 80 x 25: a missing source given a new
# name, an existing target answered with O, N and A, and equal names renamed.
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
cd "$VK_WORK"
echo keep > old.274
vk_start
vk_type "cd $VK_WORK"

vk_expect_exit() { vk_wait_status; [ "$VK_STATUS" = "$1" ] || vk_fail "exit status $VK_STATUS, expected $1 ($2)"; }

# A missing source: N, then a new name in the source field.
vk_begin "$VELTRA gone.nc out.274"
vk_wait_for 'does not exist'
vk_expect_row 19 '^║ {8}╔═{26} WARNING ═{25}╗'
vk_expect_row 20 '^║ {8}║              Source file gone\.nc does not exist\. {11}║'
vk_expect_row 21 '^║ {8}║         \(N\)ew Source filename or \(A\)bort program:  \(N\)     ║'
vk_send n
vk_wait_for 'Please type a new CNC script file name for processing'
vk_expect_row 21 '^║ {8}║   Please type a new CNC script file name for processing\.   ║'
vk_send -l part.nc
vk_send Enter
vk_wait_for 'desired action'
vk_expect_row 8 '<S>ource \(CNC script\) file name:  part\.nc░{17}'
vk_send Escape
vk_expect_exit 0 "missing source, N"

# An existing target, O: the menu goes on with it.
vk_begin "$VELTRA part.nc old.274"
vk_wait_for 'already exists'
vk_expect_row 20 '^║ {8}║              Target file old\.274 already exists\. {11}║'
vk_expect_row 21 '^║ {8}║          \(O\)verwrite, \(N\)ew filename, or \(A\)bort:  \(O\)     ║'
vk_send x
vk_wait_for 'Illegal reply'
vk_expect_row 21 '^║ {8}║               Illegal reply\.  Please try again\.        '
vk_expect_row 22 '\(O\)verwrite, \(N\)ew filename, or \(A\)bort:  \(O\)'
vk_send o
vk_wait_for 'desired action'
vk_expect_row 9 '<T>arget \(274 format\) file name:  old\.274░'
vk_send Escape
vk_expect_exit 0 "existing target, O"

# N: a new name in the target field.
vk_begin "$VELTRA part.nc old.274"
vk_wait_for 'already exists'
vk_send N
vk_wait_for 'Please type the name of the transmittable'
vk_send -l new.274
vk_send Enter
vk_wait_for 'desired action'
vk_expect_row 9 '<T>arget \(274 format\) file name:  new\.274░{17}'
vk_send Escape
vk_expect_exit 0 "existing target, N"

# A: the program ends with 1 and the file stays as it was.
vk_begin "$VELTRA part.nc old.274"
vk_wait_for 'already exists'
vk_send A
vk_expect_exit 1 "existing target, A"
[ "$(cat old.274)" = keep ] || vk_fail "old.274 was changed"
vk_screen | grep -q 'VELTRA Version' && vk_fail "the window stayed after A"

# Equal names: the warning, then the target renamed.
vk_begin "$VELTRA part.nc PART.NC"
vk_wait_for 'MUST be different'
vk_expect_row 21 '^║ {8}║     The Source and Target file names MUST be different!    ║'
vk_send Enter   # cuts the first hold
vk_wait_for 'Renaming the Target file\.'
vk_expect_row 22 '^║ {8}║ {18}Renaming the Target file\.'
vk_send Enter   # and the second
vk_wait_for 'desired action'
vk_expect_row 9 '<T>arget \(274 format\) file name:  PART\.000░{16}'
vk_send Escape
vk_expect_exit 0 "equal names"
echo ok
