# kordix's help screen and the refusal of a third name, on the plain screen at 80 x 25.
source "$(dirname "$0")/lib.sh"
vk_start
vk_type "cd $VK_WORK"
vk_run "clear && $KORDIX ?"
vk_expect_status 1
vk_expect_row 2 '^ {33}KORDIX$'
vk_expect_row 3 '^ {31}Version 1\.03$'
vk_expect_row 4 '^ {16}Free software for the shop floor\.  Use at your own risk\.$'
vk_expect_row 6 '^ {16}RS-274D CNC/NC Script File Renumbering Utility$'
vk_expect_row 9 '^  USAGE: KORDIX \[source\.ext\] \[backup\.ext\] \[/Ival\] \[/M\(\+/-\)\] \[/Sval\] \[/R\] \[\?\]$'
vk_expect_row 10 '^  Command Line Options:$'
vk_expect_row 11 '^ {11}source\.ext:  Name of \(original\) file to be renumbered$'
vk_expect_row 12 '^ {11}backup\.ext:  New name for the \(unrenumbered\) original file$'
vk_expect_row 14 '^ {26}val = an integer value between 1 and 50$'
vk_expect_row 16 '^ {11}/M\+ or /M-:  Set Maintain Blocking ON\(\+\)\(default\) or OFF\(-\)$'
vk_expect_row 18 '^ {26}val = an integer value between 0 and 2000$'
vk_expect_row 20 '^ {19}/R:  Renumber file immediately \(for batch files\)$'
vk_expect_row 22 '^ {26}default backup name will be "source\.org"$'
vk_expect_row 23 '^ {14}/\? or \?:  Display this HELP screen$'

vk_run "clear && $KORDIX a b c"
vk_expect_status 1
vk_expect_row 8 '^ {19}Too many filenames\.\.\. Program terminated$'
vk_expect_row 9 '^  USAGE: KORDIX'
vk_expect_row 23 'Display this HELP screen$'
echo ok
