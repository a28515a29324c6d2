# The help screen and the refusal of a third name, on the plain screen after the run.
source "$(dirname "$0")/lib.sh"
vk_start
vk_type "cd $VK_WORK"
vk_run "clear && $VELTRA /?"
vk_expect_status 1
vk_expect_row 2 '^ {28} VELTRA Version 1\.03$'
vk_expect_row 4 '^ {13}     EIA-274D CNC/NC Script File Stripping Utility$'
vk_expect_row 9 '^  USAGE: VELTRA \[source\.ext\] \[target\.ext\] \[/P\(S/T\)\] \[/X\] \[/G\] \[\?\]$'
vk_expect_row 10 '^  Command Line Options:$'
vk_expect_row 11 '^ {11}source\.ext: {2}Name of the file to be processed\.$'
vk_expect_row 15 '^ {24}transmitted via COM1\.  No "target" file$'
vk_expect_row 18 '^ {9}/PS &/or /PT: {2}Print source \(S\) and/or target \(T\) file$'
vk_expect_row 22 '^ {24}where "xxxxxx" is the source path\\basename\.$'
vk_expect_row 23 '^ {14}/\? or \?: {2}Display this HELP screen$'

vk_run "clear && $VELTRA a b c"
vk_expect_status 1
vk_expect_row 7 '^ {19}Too many filenames\.\.\. Program terminated$'
vk_expect_row 9 '^  USAGE: VELTRA'
vk_expect_row 23 'Display this HELP screen$'

vk_run "clear && $VELTRA --version"
vk_expect_status 0
vk_expect_row 0 '^VELTRA Version 1\.03$'
echo ok
