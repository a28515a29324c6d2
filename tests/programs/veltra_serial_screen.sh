# A send on the screen, in tmux at 80 x 25, to a simulated machine that reads slowly
# and then holds DC3: the progress row changes, the wait the machine asked for shows,
# Esc stops the transfer with a fatal window that says how many bytes went out, Ctrl-C
# ends veltra at once; the terminal's and the line's settings are as before. A
# receive waiting for its first byte ends at Esc.
. "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
{ echo '%'; for i in $(seq 1 3000); do echo "N$i G01 X$i.5 Y-$i"; done; echo '%'; } > big.nc

machine_stop() {  # DIR: the line's settings must be as before
  kill "$machine_pid"; wait "$machine_pid" || true
  [ "$(cat "$1/settings")" = same ] || vk_fail "the line's settings: $(cat "$1/settings")"
}
trap '[ -z "$machine_pid" ] || kill "$machine_pid" 2>/dev/null || true; vk_cleanup' EXIT

vk_start
vk_stty before

# Progress, then the machine's XOFF, then Esc.
machine_start m1 --rate 3000 --hold-after 6000 --no-ixon
vk_begin "VELTRA_FLOW=xonxoff VELTRA_AUX=$(cat m1/path) $VELTRA big.nc COM1 /G"
vk_wait_for 'Sent [0-9]+ bytes +[0-9]+%' 10
first=$(vk_row 22)
vk_wait_for 'about [0-9]+:[0-9]{2} left' 10
[ "$(vk_row 22)" != "$first" ] || vk_fail "the progress row never changed"
vk_wait_for 'Machine asked to wait \(XOFF\) for 0:0[1-9]' 15
vk_send Escape
vk_wait_for 'Transfer to /dev/pts/[0-9]+ stopped after [0-9]+ bytes\.' 5
vk_wait_for 'FATAL ERROR'
sent=$(vk_screen | grep -Eo 'stopped after [0-9]+' | grep -Eo '[0-9]+$')
vk_send Enter
vk_wait_status
vk_expect_status 1
machine_stop m1
[ "$sent" = "$(cat m1/got)" ] || vk_fail "the window says $sent bytes, the machine got $(cat m1/got)"
vk_stty after1
cmp -s "$VK_WORK"/stty.*.before "$VK_WORK"/stty.*.after1 || vk_fail "terminal settings changed by Esc"

# Esc while the kernel holds the line (the write can't go on): stopped too.
machine_start m4 --rate 100000 --hold-after 2000
vk_begin "VELTRA_AUX=$(cat m4/path) $VELTRA big.nc COM1 /G"
vk_wait_for 'Sent [0-9]+ bytes' 10
sleep 0.3
vk_send Escape
vk_wait_for 'Transfer to /dev/pts/[0-9]+ stopped after [0-9]+ bytes\.' 5
vk_send Enter
vk_wait_status
vk_expect_status 1
machine_stop m4

# Ctrl-C while the kernel holds the line (a blocked write): ended at once, 130.
machine_start m2 --rate 100000 --hold-after 2000
vk_type "clear; VELTRA_AUX=$(cat m2/path) $VELTRA big.nc COM1 /G"
vk_wait_for 'Sent [0-9]+ bytes' 10
sleep 0.5
pane_pid=$(tmux -L "$VK_SOCKET" display -p -t vk '#{pane_pid}')
pid=$(ps -o pid= --ppid "$pane_pid" | tr -d ' ' | head -1)
start=$(date +%s%N)
vk_send C-c
# (The shell drops the rest of a command line whose program died of SIGINT, so the
# end is seen on the process itself, and the status asked for afterwards.)
while kill -0 "$pid" 2>/dev/null; do
  sleep 0.02
  [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 5000 ] || vk_fail "Ctrl-C did not end veltra"
done
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$took" -lt 1000 ] || vk_fail "Ctrl-C took $took ms"
vk_type 'echo "STATUS=$?"'
vk_wait_for '^STATUS=130$'
machine_stop m2
vk_stty after2
cmp -s "$VK_WORK"/stty.*.before "$VK_WORK"/stty.*.after2 || vk_fail "terminal settings changed by Ctrl-C"

# A receive that waits for its first byte ends at Esc, status 1, the file empty.
machine_start m3
vk_begin "VELTRA_AUX=$(cat m3/path) $VELTRA --receive got.nc"
vk_wait_for 'Waiting for the program from the machine'
vk_wait_for 'Received 0 bytes'
vk_send Escape
vk_wait_status
vk_expect_status 1
[ ! -e got.nc ] && [ -z "$(ls -A | grep veltra-receive)" ] || vk_fail "a receive that got no byte left a file"
machine_stop m3
vk_stty after3
cmp -s "$VK_WORK"/stty.*.before "$VK_WORK"/stty.*.after3 || vk_fail "terminal settings changed by the receive"
echo ok
