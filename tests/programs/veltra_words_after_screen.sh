# At 80 x 25: a run that ends after a " FATAL ERROR " or " WARNING " window leaves that
# window's words as one line in the terminal once the screen is back; a run that ends
# well leaves none.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
printf 'N10\n%%\nN20\n' > one.nc
printf '%%\nN10\n%%\n%%\n' > three.nc
cp "$SAMPLES/part.nc" part.nc
vk_start
vk_type "cd $VK_WORK"

# The line at the top of the cleared terminal, wrapped at 80 columns (joined again as
# the terminal wrapped it), then the prompt.
expect_words() {
  local top
  top=$(tmux -L "$VK_SOCKET" capture-pane -p -J -t vk | sed '/^\$/,$d' | tr -d '\n')
  [ "$top" = "$1" ] || vk_fail "the terminal shows '$top', expected '$1'"
}

vk_begin "$VELTRA one.nc one.274 /G"
vk_wait_for ' FATAL ERROR '
vk_send Enter
vk_wait_status
vk_expect_status 1
expect_words 'veltra: one.nc: Unexpected End of File. Expecting "%" file delimiter Program may not transmit properly.'

vk_begin "$VELTRA three.nc three.274 /G"
vk_wait_for 'More than two'
vk_send Enter
vk_wait_status
vk_expect_status 1
expect_words 'veltra: three.nc: More than two (2) "%" characters found in source file. Target file may be incomplete.'

# The source warning answered with Abort.
vk_begin "$VELTRA gone.nc"
vk_wait_for 'does not exist'
vk_send a
vk_wait_status
vk_expect_status 1
expect_words 'veltra: Source file gone.nc does not exist.'

# A warning the run goes on from (equal names renamed) leaves nothing.
vk_begin "$VELTRA part.nc PART.NC /G"
vk_wait_for 'sucessfully stripped'
vk_send Enter
vk_wait_status
vk_expect_status 0
expect_words ''
echo ok
