# Ctrl-Z in a menu and fg, in tmux at 80 x 25, for both programs: while stopped the
# shell has its own screen, settings and cursor back; after fg the menu stands again
# as it was, its colours included, takes its keys, and the run ends normally.
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
cd "$VK_WORK"
vk_start
vk_stty before
flag() { tmux -L "$VK_SOCKET" display -p -t vk "#{$1}"; }

# program, what shows once its menu stands, a text whose colours are checked, the keys
# that leave it.
cases=(
  "$VELTRA part.nc out.274|desired action|MENU ACTION ITEM|Escape"
  "$KORDIX part.nc|accepts default|ITEM TO CHANGE|Enter E"
)
# The screen's text and the colours of TEXT: what a user sees (a blank's foreground
# is invisible, and a redraw may send it otherwise).
seen() {
  local row
  row=$(vk_screen | grep -nF -- "$1" | head -1 | cut -d: -f1)
  vk_screen
  echo "colours $(vk_colours_at $((row - 1)) "$1")"
}
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r run shown text leave <<<"$c"
  n=$((n + 1))
  vk_begin "$run"
  vk_wait_for "$shown"
  sleep 0.3  # the menu's last cells after the text the wait saw
  before=$(seen "$text")
  at=$(vk_cursor)
  vk_send C-z
  vk_wait_for 'Stopped'
  [ "$(flag alternate_on)" = 0 ] || vk_fail "case $n: alternate screen on while stopped"
  [ "$(flag cursor_flag)" = 1 ] || vk_fail "case $n: cursor hidden while stopped"
  vk_stty "stopped$n"
  cmp -s "$VK_WORK"/stty.*.before "$VK_WORK"/stty.*."stopped$n" || vk_fail "case $n: stty settings not the shell's while stopped"
  # The line that started the program went on with 148 at the stop; fg's own status
  # is the program's.
  rm -f "$VK_WORK/status"
  vk_type "fg; echo \$? > $VK_WORK/status"
  vk_wait_gone 'Stopped'
  vk_wait_for "$shown"
  waited=0
  until [ "$(seen "$text")" = "$before" ] && [ "$(vk_cursor)" = "$at" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -lt 100 ] || { diff <(echo "$before") <(seen "$text") >&2; vk_fail "case $n: the menu after fg is not the one before"; }
  done
  # shellcheck disable=SC2086  # one argument a key
  vk_send $leave
  vk_wait_status
  vk_expect_status 0
  [ "$(flag alternate_on)" = 0 ] && [ "$(flag cursor_flag)" = 1 ] || vk_fail "case $n: screen or cursor not given back"
  vk_stty "after$n"
  cmp -s "$VK_WORK"/stty.*.before "$VK_WORK"/stty.*."after$n" || vk_fail "case $n: stty settings changed"
done
echo ok
