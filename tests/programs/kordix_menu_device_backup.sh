# A device typed in kordix's menu as the backup name: after the existing-backup
# question it is refused on the message rows with status 3, and the source is kept.
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
cd "$VK_WORK"
vk_start
vk_type "cd $VK_WORK"

for backup in /dev/null /dev/zero; do
  vk_begin "$KORDIX"
  vk_wait_for 'Please type the new source \(original\) filename\.'
  tmux -L "$VK_SOCKET" send-keys -t vk -l part.nc
  vk_send Enter
  vk_wait_for 'accepts default\)'
  tmux -L "$VK_SOCKET" send-keys -t vk -l "$backup"
  vk_send Enter
  vk_wait_for "Backup file ${backup//./\\.} already exists\."
  vk_send o
  vk_wait_for 'Your Choice:  R'
  vk_send r
  vk_wait_for "^ {17}Backup file ${backup//./\\.} is not a regular file\.$"
  vk_wait_for '^ {17}Terminating KORDIX\.$'
  vk_wait_status
  vk_expect_status 3
  cmp -s part.nc "$SAMPLES/part.nc" || vk_fail "the source changed with the backup $backup"
done
echo ok
