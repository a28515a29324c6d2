# The progress of a send on the screen, in tmux at 80 x 25, against a simulated machine
# that reads at a known rate: the share and the time left follow what went out on the
# wire, not what was read; a machine that takes nothing shows as such after 2 s; the
# end of the send is confirmed under the report; a line that closes while the machine
# holds it ends the send in a fatal window.
. "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
{ echo '%'; for i in $(seq 1 20000); do echo "N$i G01 X$i.5 Y-$i"; done; echo '%'; } > big.nc
{ echo '%'; for i in $(seq 1 300); do echo "N$i G01 X$i.5 Y-$i"; done; echo '%'; } > small.nc
setsid "$VELTRA" big.nc big.274 /G </dev/null >/dev/null 2>&1
size=$(stat -c %s big.274)

machine_stop() { kill "$machine_pid"; wait "$machine_pid" || true; }
trap '[ -z "$machine_pid" ] || kill "$machine_pid" 2>/dev/null || true; vk_cleanup' EXIT

vk_start

# A machine that takes 20000 bytes a second: after some seconds the row's share and
# time left are those of what it has taken.
rate=20000
machine_start m1 --rate $rate
vk_begin "VELTRA_AUX=$(cat m1/path) $VELTRA big.nc COM1 /G"
vk_wait_for 'about [0-9]+:[0-9]{2} left' 4
t0=$(date +%s%N)
sleep 5
row=$(vk_row 22)
elapsed=$(( ($(date +%s%N) - t0) / 1000000 ))
machine_stop m1
vk_wait_status
[[ "$row" =~ Sent\ ([0-9]+)\ bytes\ +([0-9]+)%\ +about\ ([0-9]+):([0-9]{2})\ left ]] || vk_fail "progress row: $row"
left=$(( BASH_REMATCH[3] * 60 + 10#${BASH_REMATCH[4]} ))
share=${BASH_REMATCH[2]}
# What the machine has had by then, at its rate, and what it still needs.
got=$(cat m1/got)
true_left=$(( (size - got) / rate ))
true_share=$(( got * 100 / size ))
[ $(( left * 100 )) -ge $(( true_left * 75 )) ] && [ $(( left * 100 )) -le $(( true_left * 125 )) ] ||
  vk_fail "the row says $left s left, the machine needs $true_left s ($row)"
[ $(( share - true_share )) -le 5 ] && [ $(( true_share - share )) -le 5 ] ||
  vk_fail "the row says $share%, the machine has $true_share% ($row)"

# A machine that holds the line under the kernel's XON/XOFF: no byte taken, counted on.
machine_start m2 --rate 100000 --hold-after 3000
vk_begin "VELTRA_AUX=$(cat m2/path) $VELTRA big.nc COM1 /G"
vk_wait_for 'No byte taken for 0:0[2-9]' 8
vk_wait_for 'No byte taken for 0:0[3-9]' 3
machine_stop m2
vk_wait_status

# A send that ends: the success message, and the confirmation under it.
machine_start m3 --rate 100000
vk_begin "VELTRA_AUX=$(cat m3/path) $VELTRA small.nc COM1 /G"
vk_wait_for 'sucessfully stripped' 10
vk_wait_for "Sent $(setsid "$VELTRA" small.nc small.274 /G </dev/null >/dev/null 2>&1; stat -c %s small.274) bytes to /dev/pts/[0-9]+ in 0:0[0-9]\." 3
vk_wait_status
vk_expect_status 0
machine_stop m3

# The line closes while the machine holds it with DC3: the fatal window says so.
machine_start m4 --rate 100000 --hold-after 3000 --no-ixon --close-after 1
vk_begin "VELTRA_FLOW=xonxoff VELTRA_AUX=$(cat m4/path) $VELTRA big.nc COM1 /G"
vk_wait_for 'The line to /dev/pts/[0-9]+ closed after [0-9]+ bytes\.' 10
vk_wait_for 'FATAL ERROR'
vk_send Enter
vk_wait_status
vk_expect_status 1
machine_stop m4
echo ok
