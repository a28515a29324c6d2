# Terminals veltra can't fully use: one smaller than 80 x 25 and one resized during a
# run (what fits is drawn, with a notice on the last row, and no crash), TERM unset or
# dumb. Each run ends normally and gives the terminal back.
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
cd "$VK_WORK"
vk_start
vk_type "cd $VK_WORK"
vk_stty before
resize() { tmux -L "$VK_SOCKET" resize-window -t vk -x "$1" -y "$2"; }
sane() {
  vk_stty "$1"
  cmp -s "$VK_WORK"/stty.*.before "$VK_WORK"/stty.*."$1" || vk_fail "stty settings changed ($1)"
  [ "$(tmux -L "$VK_SOCKET" display -p -t vk '#{alternate_on}')" = 0 ] || vk_fail "alternate screen left on ($1)"
}

resize 60 20
vk_type "clear; $VELTRA part.nc out.274; echo EXIT=\$?"
vk_wait_for 'Terminal is 60x20; veltra needs 80x25'
vk_expect_row 19 '^Terminal is 60x20; veltra needs 80x25'
vk_wait_for 'VELTRA Version'  # drawn as far as it fits, once the box has grown
resize 80 25
vk_wait_gone 'Terminal is'
vk_wait_for '^╚═'
vk_expect_row 21 'desired action'
resize 50 15
vk_wait_for 'Terminal is 50x15; veltra needs'
resize 80 25
vk_wait_gone 'Terminal is'
vk_send Escape
vk_wait_for '^EXIT=0'
sane resized

# TERM unset (built-in sequences) and dumb (nothing drawn): the run still strips.
for term in "env -u TERM" "env TERM=dumb"; do
  rm -f out.274
  vk_run "$term $VELTRA part.nc out.274 /G"
  vk_expect_status 0
  tail -c 3 out.274 | cmp -s - <(printf '%%\r\n') || vk_fail "$term: target incomplete"
  sane "${term// /-}"
done
echo ok
