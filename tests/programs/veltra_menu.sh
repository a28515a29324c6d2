# The menu as a user works it at 80 x 25: the default target accepted, C then G with
# the program also sent to the serial line, H and Esc, an illegal switch, and the
# colours of the main window and of a warning window.
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
cd "$VK_WORK"
: > aux.out
VK_ENV="VELTRA_AUX=$VK_WORK/aux.out" vk_start
vk_type "cd $VK_WORK"


# A source name only: the default target is offered, Enter accepts it.
vk_begin "$VELTRA part.nc"
vk_wait_for 'Please type the name of the transmittable'
vk_expect_row 9 '^║ {11}  Target \(274 format\) file name:  part\.274░{16}'
vk_expect_row 20 '^║ {8}║Please type the name of the transmittable \(274 format\) file\.║'
vk_expect_row 21 '^║ {8}║     Strike the "Enter" or "<CR>" key to accept default\. {4}║'
vk_expect_row 22 '^║ {8}║     Use "COM1" to directly transmit the formatted file {5}║'
vk_send Enter
vk_wait_for 'desired action'
vk_expect_row 6 '^║ {19}MENU ACTION ITEM {16}DEFAULT VALUE'
vk_expect_row 8 '^║ {11}<S>ource \(CNC script\) file name:  part\.nc░{17}'
vk_expect_row 9 '^║ {11}<T>arget \(274 format\) file name:  part\.274░{16}'
vk_expect_row 10 '^║ {11}<C>opy target file to COM1  \. \. \. NO░'
vk_expect_row 11 '^║ {11}<P>rint <S>ource file to LPT1 \. \. NO░'
vk_expect_row 12 '^║ {11}<P>rint <T>arget file to LPT1 \. \. NO░'
vk_expect_row 14 '^║ {11}<E>xit or <ESC>ape to abort program'
vk_expect_row 15 '^║ {11}<H>elp or <\?> \(aborts program\)'
vk_expect_row 17 '^║ {11}<G>o process source file \(Default option\)'
vk_expect_row 19 '^║ {8}╔═{60}╗'
vk_expect_row 21 '^║ {8}║   Please type the first letter of the desired action:  G   ║'
vk_expect_row 23 '^║ {8}╚═{60}╝'

# The colours: bright white frame and light grey text, both on blue.
[ "$(vk_colours_at 0 ╔)" = "15 4" ] || vk_fail "frame not bright white on blue"
[ "$(vk_colours_at 6 'MENU ACTION ITEM')" = "7 4" ] || vk_fail "text not light grey on blue"
[ "$(vk_colours_at 6 ║)" = "15 4" ] || vk_fail "frame not bright white on blue"

vk_send c
vk_wait_for 'Toggles either ON or OFF\.   ON if target = COM1'
vk_expect_row 10 'COM1  \. \. \. YES'
vk_send Enter   # cuts the 3-second hold
vk_wait_for 'desired action'
vk_send G
vk_wait_for 'sucessfully stripped'
vk_send Enter   # cuts the success hold
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after G"
[ -s part.274 ] || vk_fail "no target file"
cmp -s part.274 aux.out || vk_fail "the serial line did not get the target's bytes"

# H: the help screen on the plain console, status 0.
vk_begin "$VELTRA part.nc out.274"
vk_wait_for 'desired action'
vk_send H
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after H"
vk_expect_row 2 '^ {28} VELTRA Version 1\.03$'
vk_expect_row 9 '^  USAGE: VELTRA \[source\.ext\]'
vk_expect_row 23 '^ {14}/\? or \?: {2}Display this HELP screen'

# Esc: straight out, status 0, nothing written.
vk_begin "$VELTRA part.nc out.274"
vk_wait_for 'desired action'
vk_send Escape
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after Esc"
[ ! -e out.274 ] || vk_fail "Esc wrote the target"
vk_screen | grep -q 'VELTRA Version' && vk_fail "the window stayed after Esc"

# An illegal switch: its warning in red on light grey, cut by Enter; the run goes on.
vk_begin "$VELTRA /q part.nc out.274"
vk_wait_for 'illegal command line switch'
vk_expect_row 19 '^║ {9}╔═{25} WARNING ═{25}╗'
vk_expect_row 21 '^║ {9}║      "Q" is an illegal command line switch parameter\. {5}║'
attrs=$(vk_screen_attrs)
sed -n 22p <<<"$attrs" | grep -q $'\e\\[31m\e\\[47m║      "Q" is an illegal' || vk_fail "warning not red on light grey"
vk_send Enter
vk_wait_for 'desired action'
vk_screen | grep -q 'illegal command' && vk_fail "the warning stayed"
vk_send Escape
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after the illegal switch"
echo ok
