# Alt+key as the terminal sends it (Esc and the letter at once) is one key: no key in
# the menus, an illegal reply at the overwrite warning, a hold like Space (Alt+D) in a
# timed message. A typed UTF-8 name opens the file of that name.
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
cp "$SAMPLES/part.nc" "$VK_WORK/pé.nc"
cd "$VK_WORK"
echo keep > old.274
vk_start
vk_type "cd $VK_WORK"

vk_expect_exit() { vk_wait_status; [ "$VK_STATUS" = "$1" ] || vk_fail "exit status $VK_STATUS, expected $1 ($2)"; }

# veltra's menu: M-g, M-e, M-x are no keys; the menu waits on, Esc still ends it.
vk_begin "$VELTRA part.nc out.274"
vk_wait_for 'desired action'
for key in M-g M-e M-x M-o; do
  vk_send "$key"
  sleep 0.2
  [ -s status ] && vk_fail "veltra's menu ended at $key"
  vk_expect_row 21 'desired action'
done
vk_send Escape
vk_expect_exit 0 "veltra's menu after Alt keys"

# The overwrite warning: M-o is an illegal reply, asked again; o then overwrites.
vk_begin "$VELTRA part.nc old.274"
vk_wait_for 'already exists'
vk_send M-o
vk_wait_for 'Illegal reply'
vk_send o
vk_wait_for 'desired action'
vk_send Escape
vk_expect_exit 0 "overwrite warning after M-o"

# The success hold: Alt+D (second code 32) holds it like Space until the next key.
vk_begin "$VELTRA part.nc out.274 /G"
vk_wait_for 'sucessfully stripped'
vk_send M-d
sleep 3.5   # past the 2-3 seconds of the hold
[ -s status ] && vk_fail "Alt+D did not hold the message"
vk_expect_row 21 'sucessfully stripped'
vk_send x   # ends the hold (and is dropped)
vk_expect_exit 0 "hold with Alt+D"

# kordix's menu: M-i and M-e are no keys; Esc still ends it.
vk_begin "$KORDIX part.nc part.bak"
vk_wait_for 'desired menu item'
for key in M-i M-e M-r; do
  vk_send "$key"
  sleep 0.2
  [ -s status ] && vk_fail "kordix's menu ended at $key"
done
vk_wait_for 'desired menu item'
vk_send Escape
vk_expect_exit 0 "kordix's menu after Alt keys"
[ ! -e part.bak ] || vk_fail "kordix renumbered after Alt keys"

# A name typed in a UTF-8 terminal: its UTF-8 bytes name the file (no "does not
# exist"), and the target gets the same name with the new extension.
vk_begin "$VELTRA"
vk_wait_for 'Please type a new CNC script file name'
vk_send -l 'pé.nc'
vk_send Enter
vk_wait_for 'name of the transmittable'
vk_send Enter
vk_wait_for 'desired action'
vk_send g
vk_wait_for 'sucessfully stripped'
vk_send Enter
vk_expect_exit 0 "typed UTF-8 name"
[ -s 'pé.274' ] || vk_fail "no target pé.274: $(ls)"

# The same in kordix's line entry: the backup of the typed name is pé.org.
vk_begin "$KORDIX"
vk_wait_for 'Please type the new source'
vk_send -l 'pé.nc'
vk_send Enter
vk_wait_for 'accepts default'
vk_expect_row 14 'source +pé\.nc$'
vk_send Enter
vk_wait_for 'Your Choice'
vk_send r
vk_expect_exit 0 "kordix, typed UTF-8 name"
cmp -s 'pé.org' "$SAMPLES/part.nc" || vk_fail "no backup pé.org: $(ls)"
echo ok
