# kordix's menu as a user works it at 80 x 25: a file renumbered from the menu, the
# existing-backup question for equal names, help, exit, and a failed run whose
# messages stay above the shell's prompt.
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
cd "$VK_WORK"
vk_start
vk_type "cd $VK_WORK"


# No names: both are asked for, then the list; R renumbers.
vk_begin "$KORDIX"
vk_wait_for 'Please type the new source \(original\) filename\.'
vk_expect_row 12 '^ {18}ITEM TO CHANGE: {14}DEFAULT:$'
vk_expect_row 14 '^ {17}<F>ilename of source {12}nosource\.$'
vk_expect_cursor 14,49
tmux -L "$VK_SOCKET" send-keys -t vk -l part.nc
vk_send Enter
vk_wait_for 'accepts default\)'
vk_expect_row 15 '^ {17}<B>ackup filename {15}part\.org$'
vk_expect_cursor 15,49
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_expect_row 10 '^ {13}Please type the first letter of the desired menu item:$'
vk_expect_row 16 '^ {17}<I>ncrement Value {15}10$'
vk_expect_row 17 '^ {17}<M>aintain Blocking {13}YES$'
vk_expect_row 18 '^ {17}<S>tarting Value {16}10$'
vk_expect_row 21 '^ {17}<R>enumber file$'
vk_expect_cursor 23,31
vk_send i
vk_wait_for 'The min & max values are 1 & 50 \(<CR>:  No change\)'
tmux -L "$VK_SOCKET" send-keys -t vk -l 5
vk_send Enter
vk_wait_for '<I>ncrement Value {15}5$'
vk_wait_for 'Your Choice:  R'
vk_send r
vk_wait_for '^ {17}Renumbering source file\.\.\.18 lines sucessfully renumbered\.$'
vk_wait_for '^ {17}Bye bye\.$'
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after R"
cmp -s part.org "$SAMPLES/part.nc" || vk_fail "the backup differs from the original"
grep -q $'^N0015 T01 M06' part.nc || vk_fail "not renumbered by 5: $(grep -m3 '^N' part.nc)"
[[ "$(vk_row 24)" =~ ^\$\ ?$ ]] || vk_fail "the prompt is not on the last row"

# Equal names: first the question about the existing backup, which is the source;
# after O the backup becomes A.000. Then E.
cp "$SAMPLES/part.nc" A.NC
vk_begin "$KORDIX A.NC A.NC"
vk_wait_for 'Backup file A\.NC already exists\.'
vk_expect_row 23 '^ {17}Backup file A\.NC already exists\.$'
vk_expect_row 24 '^ {17}\(O\)verwrite, \(N\)ew filename, or \(A\)bort:  \(O\)$'
vk_expect_cursor 24,60
vk_send Escape
vk_wait_for 'Illegal reply\. Try again!'
vk_send o
vk_wait_for 'The source and backup file names MUST be different!$'
vk_wait_for '<B>ackup filename {15}A\.000$'
vk_wait_for 'Your Choice:  R'
vk_send e
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after E"
vk_expect_row 23 '^ {17}KORDIX terminated by user\.$'
[[ "$(vk_row 24)" =~ ^\$\ ?$ ]] || vk_fail "the prompt is not below the message"
cmp -s A.NC "$SAMPLES/part.nc" || vk_fail "E changed the source"
[ ! -e A.000 ] || vk_fail "E wrote a backup"

# A at the same question ends kordix there, status 0, nothing written.
vk_begin "clear; $KORDIX A.NC A.NC"
vk_wait_for 'Backup file A\.NC already exists\.'
vk_send a
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after A at the backup question"
vk_expect_row 23 '^ {17}KORDIX terminated by user\.$'
cmp -s A.NC "$SAMPLES/part.nc" || vk_fail "A changed the source"
[ ! -e A.000 ] || vk_fail "A wrote a backup"

# H: the help below the header, status 0.
vk_begin "$KORDIX part.nc part.bak"
vk_wait_for 'Your Choice:  R'
vk_send h
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after H"
vk_expect_row 2 '^ {33}KORDIX$'
vk_expect_row 9 '^  USAGE: KORDIX \[source\.ext\]'
vk_expect_row 14 '^ {26}val = an integer value between 1 and 50$'
vk_expect_row 23 '^ {14}/\? or \?:  Display this HELP screen$'
[[ "$(vk_row 24)" =~ ^\$\ ?$ ]] || vk_fail "the prompt is not below the help"

# A failed run: its two lines stay on the screen, the prompt comes below them.
vk_begin "$KORDIX missing.nc"
vk_wait_for 'accepts default\)'
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_send Enter
vk_wait_status
[ "$VK_STATUS" = 2 ] || vk_fail "exit status $VK_STATUS for a missing source"
vk_expect_row 22 '^ {17}Unable to open source file missing\.nc for reading\.$'
vk_expect_row 23 '^ {17}Terminating KORDIX\.$'
[[ "$(vk_row 24)" =~ ^\$\ ?$ ]] || vk_fail "the prompt is not below the messages"

# Names are typed as DOS line input takes them: Esc clears what was typed, cursor and
# function keys are no part of the name, Backspace takes back one; what is typed
# replaces the offered name. A name too long for its buffer is refused on the message
# line and asked again.
cp "$SAMPLES/part.nc" part.nc
vk_begin "$KORDIX"
vk_wait_for 'Please type the new source \(original\) filename\.'
tmux -L "$VK_SOCKET" send-keys -t vk -l junk
vk_wait_for '^ {17}<F>ilename of source {12}junk$'
vk_send Escape
vk_wait_for '^ {17}<F>ilename of source$'
tmux -L "$VK_SOCKET" send-keys -t vk -l pa
vk_send Up Left F1 Home
tmux -L "$VK_SOCKET" send-keys -t vk -l rx
vk_send BSpace
tmux -L "$VK_SOCKET" send-keys -t vk -l t.nc
vk_wait_for '^ {17}<F>ilename of source {12}part\.nc$'
vk_expect_cursor 14,56
vk_send Enter
vk_wait_for 'accepts default\)'
vk_expect_row 14 '^ {17}<F>ilename of source {12}part\.nc$'
tmux -L "$VK_SOCKET" send-keys -t vk -l "$(printf 'b%.0s' {1..130})"
vk_send Enter
vk_wait_for '^ {17}Name longer than 127 characters\.  Please type a shorter one\.$'
vk_expect_row 23 '^ {17}New name for \(unrenumbered\) original \(<CR> accepts default\)$'
vk_expect_row 15 '^ {17}<B>ackup filename$'
vk_expect_cursor 15,49
tmux -L "$VK_SOCKET" send-keys -t vk -l part.bak
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_expect_row 15 '^ {17}<B>ackup filename {15}part\.bak$'
vk_expect_row 24 '^$'
vk_send r
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after typed names"
cmp -s part.bak "$SAMPLES/part.nc" || vk_fail "the backup of the typed names differs from the original"
! ls -A | LC_ALL=C grep -q '[^[:print:]]' || vk_fail "a file name holds a control byte: $(ls -Ab)"

# A long path is typed with Tab: the directory completes with its '/', a second Tab
# shows the names that begin alike on the second message row, and the field shows the
# end being typed after a «, never running past its row.
jobs=a_rather_long_directory_name_for_jobs
mkdir -p "$jobs"
cp "$SAMPLES/part.nc" "$jobs/bracket_op1.nc"
cp "$SAMPLES/part.nc" "$jobs/bracket_op2.nc"
vk_begin "$KORDIX"
vk_wait_for 'Please type the new source \(original\) filename\.'
tmux -L "$VK_SOCKET" send-keys -t vk -l a_ra
vk_send Tab
vk_wait_for "^ {17}<F>ilename of source {12}«ong_directory_name_for_jobs/$"
tmux -L "$VK_SOCKET" send-keys -t vk -l br
vk_send Tab
vk_wait_for "^ {17}<F>ilename of source {12}«.{17}/bracket_op$"
vk_send Tab
vk_wait_for '^ {17}bracket_op1\.nc  bracket_op2\.nc$'
tmux -L "$VK_SOCKET" send-keys -t vk -l 2.nc
vk_wait_for "^ {17}<F>ilename of source {12}«.{13}/bracket_op2\.nc$"
vk_expect_cursor 14,78
vk_send Enter
vk_wait_for 'accepts default\)'
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_send r
vk_wait_status
[ "$VK_STATUS" = 0 ] || vk_fail "exit status $VK_STATUS after a completed name"
[ -e "$jobs/bracket_op2.org" ] || vk_fail "no backup beside the completed name: $(ls "$jobs")"

# Standard input ends at the first name: a clear message and status 1, no loop.
vk_begin "$KORDIX < /dev/null"
vk_wait_status
[ "$VK_STATUS" = 1 ] || vk_fail "exit status $VK_STATUS at the end of input"
vk_screen | grep -q '^ \{17\}End of input while reading a file name\.  KORDIX terminated\.$' || vk_fail "no end-of-input message"
vk_stty after
echo ok
