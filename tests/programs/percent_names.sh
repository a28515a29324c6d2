# A name holding printf conversions is text like any other: %s%n%x.nc shows as itself
# on the screens and in the messages of both programs, in their batch runs and menus,
# and the files made from it carry it too.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
cp "$SAMPLES/part.nc" '%s%n%x.nc'
# Short command lines, so the shell's echo of them takes one row wherever the build is.
ln -s "$VELTRA" veltra
ln -s "$KORDIX" kordix
# A print command that holds until told, so the printing line can be read.
mkfifo go
printf 'read x < go\ncat > printed\n' > printer.sh
vk_start
vk_type "cd $VK_WORK"

# veltra /G: both names on the menu, the printing line, the listing's header.
vk_begin "VELTRA_PRN='|sh printer.sh' ./veltra '%s%n%x.nc' /G /PS"
vk_wait_for 'Printing Source file'
vk_expect_row 8 '<S>ource \(CNC script\) file name:  %s%n%x\.nc░{15}'
vk_expect_row 9 '<T>arget \(274 format\) file name:  %s%n%x\.274░{14}'
vk_expect_row 21 '^║ {8}║      Printing Source file %s%n%x\.nc to LPT1\.'
echo > go
vk_wait_status
vk_expect_status 0
[ -s '%s%n%x.274' ] || vk_fail "no target %s%n%x.274"
grep -q $'File Name:  %s%n%x\\.nc\t' printed || vk_fail "listing header: $(head -c 80 printed | od -c | head -3)"

# veltra /G with the source's name as the target: renamed, and shown renamed.
vk_begin "./veltra '%s%n%x.nc' '%S%N%X.NC' /G"
vk_wait_for 'Renaming the Target file\.'
vk_wait_for '<T>arget \(274 format\) file name:  %S%N%X\.000░'
vk_wait_status
vk_expect_status 0
[ -s '%S%N%X.000' ] || vk_fail "no target %S%N%X.000"

# veltra's warning window: a missing source, named in it; A ends the run.
vk_begin "./veltra '%d%n%s.nc' /G"
vk_wait_for 'does not exist'
vk_expect_row 20 '^║ {8}║              Source file %d%n%s\.nc does not exist\. {9}║'
vk_send A
vk_wait_status
vk_expect_status 1

# veltra's menu: the existing target asked about, then both names in their fields.
vk_begin "./veltra '%s%n%x.nc' '%s%n%x.274'"
vk_wait_for 'already exists'
vk_expect_row 20 '^║ {8}║              Target file %s%n%x\.274 already exists\. {8}║'
vk_send o
vk_wait_for 'desired action'
vk_expect_row 8 '<S>ource \(CNC script\) file name:  %s%n%x\.nc░{15}'
vk_expect_row 9 '<T>arget \(274 format\) file name:  %s%n%x\.274░{14}'
vk_send Escape
vk_wait_status
vk_expect_status 0

# The same window without a screen is one line on standard error.
status=0
piped_keys 'a' -- timeout 60 setsid "$VELTRA" '%d%n%s.nc' /G > /dev/null 2> err.txt || status=$?
[ "$status" = 1 ] || vk_fail "veltra without a terminal: exit status $status"
grep -qx 'veltra: Source file %d%n%s\.nc does not exist\. (no terminal: Abort)' err.txt || vk_fail "veltra's line: $(cat err.txt)"

# kordix /R with the source's name as the backup: the rename said with the new name.
vk_begin "./kordix '%s%n%x.nc' '%S%N%X.NC' /R"
vk_wait_for '^Renaming the backup file to %S%N%X\.000$'
vk_wait_status
vk_expect_status 0
cmp -s '%S%N%X.000' "$SAMPLES/part.nc" || vk_fail "no backup %S%N%X.000"
vk_run "clear; ./kordix '%n%s.nc' /R"
vk_expect_status 2
vk_screen | grep -q '^Unable to open source file %n%s\.nc for reading\.$' || vk_fail "kordix's open failure"

# kordix's menu: the default backup, the question about it, a typed backup name.
cp "$SAMPLES/part.nc" '%x%n.nc'
echo keep > '%x%n.org'
vk_begin "./kordix '%x%n.nc'"
vk_wait_for 'accepts default\)'
vk_expect_row 14 '^ {17}<F>ilename of source {12}%x%n\.nc$'
vk_expect_row 15 '^ {17}<B>ackup filename {15}%x%n\.org$'
vk_send Enter
vk_wait_for 'Backup file %x%n\.org already exists\.'
vk_expect_row 23 '^ {17}Backup file %x%n\.org already exists\.$'
vk_send n
vk_wait_for 'Please type a new backup filename\.'
tmux -L "$VK_SOCKET" send-keys -t vk -l '%s%s%s.bak'
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_expect_row 15 '^ {17}<B>ackup filename {15}%s%s%s\.bak$'
vk_send r
vk_wait_for 'lines sucessfully renumbered\.'
vk_wait_status
vk_expect_status 0
cmp -s '%s%s%s.bak' "$SAMPLES/part.nc" || vk_fail "no backup %s%s%s.bak"
[ "$(cat '%x%n.org')" = keep ] || vk_fail "%x%n.org was changed"
echo ok
