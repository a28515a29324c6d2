# --no-screen in a terminal: both programs run as without one. Nothing is drawn (the
# alternate screen is never entered), no hold waits for a key, every message is a line
# on standard error, and a question takes the answer that changes nothing: no key is
# typed in any of these runs.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
for f in a b; do cp "$SAMPLES/part.nc" "$f.nc"; done
printf 'a.nc\nmissing.nc\nb.nc\n' > list
vk_start
vk_type "cd $VK_WORK"
# Runs a command line to its end with no key typed: status 0, the alternate screen off.
run_without_keys() {
  vk_begin "$1"
  vk_wait_status
  vk_expect_status 0
  [ "$(tmux -L "$VK_SOCKET" display -p -t vk '#{alternate_on}')" = 0 ] || vk_fail "the alternate screen is on: $1"
}

# A loop of /G runs, one with a missing source: done without a key.
run_without_keys 'while read -r f; do '"$VELTRA"' --no-screen "$f" /G /Q || echo "status $? for $f"; done < list'
vk_screen | grep -q '^veltra: "Q" is an illegal command line switch parameter\.$' || vk_fail "no warning line"
vk_screen | grep -q '^veltra: Source file missing\.nc does not exist\. (no terminal: Abort)$' || vk_fail "no question line"
vk_screen | grep -q '^status 1 for missing\.nc$' || vk_fail "no status 1 for the missing file"
! vk_screen | grep -q 'MENU ACTION ITEM\|sucessfully stripped' || vk_fail "the menu or its message was drawn"
for f in a b; do [ -s "$f.274" ] || vk_fail "$f.nc not stripped"; done

# kordix: each message a line of its own naming the file, no line taken back.
run_without_keys "$KORDIX a.nc /R --no-screen /Q"
vk_screen | grep -q '^kordix: a\.nc: Backing up source file\.\.\.$' || vk_fail "kordix: no backing-up line"
vk_screen | grep -q '^kordix: a\.nc: Renumbering source file\.\.\.$' || vk_fail "kordix: no renumbering line"
vk_screen | grep -q 'lines sucessfully renumbered\.' || vk_fail "kordix: no count line"
cmp -s a.org "$SAMPLES/part.nc" || vk_fail "kordix: the backup differs"

# "--" ends the switches: what follows is a name, a --no-screen too (the screen is
# drawn then), and a name that begins with '-'.
cp a.nc ./-dash.nc
vk_begin "$VELTRA /G -- -dash.nc --no-screen"
vk_wait_for 'sucessfully stripped'
vk_send Enter
vk_wait_status
vk_expect_status 0
[ -s ./--no-screen ] || vk_fail "the target --no-screen was not written"
echo ok
