# A print command that never ends: without a terminal it is ended after
# VELTRA_PRINT_TIMEOUT silent seconds, with the printer error's line on standard error
# and the run's own status; in tmux, Esc in the printing window stops it. Nothing of
# the command is left behind.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
printf '%%\nN10 G01 X1\n%%\n' > src.nc

# Reads nothing and says nothing: the listing can't go, the command never ends.
hang="|echo \$\$ > '$VK_WORK/pid'; exec sleep 1000"
start=$(date +%s)
status=0
VELTRA_PRINT_TIMEOUT=2 VELTRA_PRN="$hang" timeout 60 setsid "$VELTRA" src.nc src.274 /G /PS </dev/null >/dev/null 2>err || status=$?
took=$(( $(date +%s) - start ))
[ "$status" = 0 ] || vk_fail "the silent print command: status $status: $(cat err)"
[ "$took" -lt 20 ] || vk_fail "the silent print command held the run for $took s"
grep -q "print command silent for 2 s, ended" err || vk_fail "said: $(cat err)"
! kill -0 "$(cat pid)" 2>/dev/null || vk_fail "the print command is still running"

# Reads everything and then never ends.
rm -f pid
status=0
VELTRA_PRINT_TIMEOUT=1 VELTRA_PRN="|cat >/dev/null; echo \$\$ > '$VK_WORK/pid'; exec sleep 1000" \
  timeout 60 setsid "$VELTRA" src.nc src.274 /G /PS </dev/null >/dev/null 2>err || status=$?
[ "$status" = 0 ] && grep -q "print command silent for 1 s, ended" err || vk_fail "after the listing: status $status, said $(cat err)"
! kill -0 "$(cat pid)" 2>/dev/null || vk_fail "the print command is still running after its listing"

# VELTRA_PRINT_TIMEOUT out of its range is refused before anything is printed.
status=0
VELTRA_PRINT_TIMEOUT=soon VELTRA_PRN="$hang" timeout 60 setsid "$VELTRA" src.nc src.274 /G /PS </dev/null >/dev/null 2>err || status=$?
[ "$status" = 1 ] && grep -q "VELTRA_PRINT_TIMEOUT" err || vk_fail "VELTRA_PRINT_TIMEOUT=soon: status $status, said $(cat err)"

# In a terminal Esc stops it: the printer error window tells why.
rm -f pid
vk_start
vk_begin "VELTRA_PRN=\"|echo \\\$\\\$ > $VK_WORK/pid; exec sleep 1000\" $VELTRA src.nc src.274 /G /PS"
vk_wait_for 'Printing Source file' 10
sleep 0.5
vk_send Escape
vk_wait_for 'stopped by Esc' 5
vk_send Enter
vk_wait_status
vk_expect_status 0
! kill -0 "$(cat pid)" 2>/dev/null || vk_fail "the print command is still running after Esc"
echo ok
