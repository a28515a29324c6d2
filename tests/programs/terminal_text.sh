# What reaches the terminal is text the user can read, whatever TERM says: a name's
# control bytes show as characters (no title set, nothing run), terminfo padding is
# never written, and a UTF-8 name shows in its CP437 characters.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
cp "$SAMPLES/part.nc" "pé.nc"
vk_start
vk_type "cd $VK_WORK"
title() { tmux -L "$VK_SOCKET" display -p -t vk '#{pane_title}'; }
before=$(title)

# A name carrying a title sequence, on a terminal without cursor addressing.
vk_run "clear; TERM=dumb $KORDIX \$'y\\e]2;OWNED\\a.nc' /R"
vk_wait_for 'source file y←\]2;OWNED\.nc for reading'
[ "$(title)" = "$before" ] || vk_fail "the name set the title to '$(title)'"
vk_run "clear; TERM=dumb LC_ALL=C $KORDIX \$'y\\e[2J\\e]2;OWNED\\a.nc' /R"
# (The line names the file first, so it wraps: read as the terminal joined it.)
tmux -L "$VK_SOCKET" capture-pane -p -J -t vk | grep -q 'source file y?\[2J?\]2;OWNED\.nc for reading' ||
  vk_fail "the C locale's name: $(vk_screen)"
[ "$(title)" = "$before" ] || vk_fail "the name set the title to '$(title)' (C locale)"

# A /G run there runs as without a terminal: the question takes Abort by itself.
vk_begin "TERM=dumb $VELTRA \$'y\\e]2;OWNED\\a.nc' /G"
vk_wait_for 'Source file y.\]2;OWNED.?\.nc does not exist'
vk_wait_status
[ "$(title)" = "$before" ] || vk_fail "the name set the title to '$(title)' (veltra)"

# Padding in the terminfo entry (vt100: cup has $<5>).
vk_begin "TERM=vt100 $VELTRA pé.nc out.274"
vk_wait_for 'first letter of the desired action'
vk_screen | grep -q '\$<' && vk_fail "terminfo padding written"
# pé.nc is p, é, ., n, c: the name's UTF-8 shown as the characters it stands for.
vk_expect_row 8 '<S>ource \(CNC script\) file name:  pé\.nc'
# In the entry field too, é is one character: End goes after the c.
vk_send s
vk_wait_for 'file name:  pé\.nc░'
vk_send End
vk_expect_cursor 8,51
vk_send Enter
vk_wait_for 'name of the transmittable'
vk_send Enter
vk_wait_for 'desired action'
vk_expect_row 8 'file name:  pé\.nc░'
vk_send Escape
vk_wait_status

# The printing line as well, while a print command holds until told.
mkfifo go
printf 'read x < go\ncat > printed\n' > printer.sh
vk_begin "VELTRA_PRN='|sh printer.sh' $VELTRA pé.nc /G /PS"
vk_wait_for 'Printing Source file pé\.nc to LPT1\.'
echo > go
vk_wait_status
vk_expect_status 0
grep -q $'File Name:  pé\\.nc\t' printed || vk_fail "listing header: $(head -c 80 printed | od -c | head -3)"

vk_begin "$VELTRA nö.nc out.274"
vk_wait_for 'Source file nö\.nc does not exist\.'
vk_send a
vk_wait_status

vk_begin "$KORDIX pé.nc"
vk_wait_for 'accepts default\)'
vk_expect_row 14 '<F>ilename of source {12}pé\.nc$'
vk_expect_row 15 '<B>ackup filename {15}pé\.org$'
vk_send Enter
vk_wait_for 'Your Choice:'
vk_send Escape
vk_wait_status

# Typed in a UTF-8 terminal, é is one character on the screen and UTF-8 in the name.
vk_begin "$KORDIX"
vk_wait_for 'Please type the new source \(original\) filename\.'
vk_send -l 'pxé'
vk_send BSpace BSpace
vk_send -l 'é.nc'
vk_expect_row 14 '<F>ilename of source {12}pé\.nc'
vk_send Enter
vk_wait_for 'accepts default\)'
vk_expect_row 15 '<B>ackup filename {15}pé\.org$'
vk_send Enter
vk_wait_for 'Your Choice:'
vk_send r
vk_wait_for 'Bye bye\.'
vk_wait_status
[ -s pé.org ] || vk_fail "no backup pé.org: $(ls)"
echo ok
