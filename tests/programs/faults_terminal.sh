# veltra and kordix killed with SIGINT, SIGTERM, SIGHUP or SIGQUIT in the menu, in each
# dialog, in each hold and in writes and waits that never finish by themselves (a FIFO
# target nobody reads, a print command that doesn't read or doesn't end): the status is 128 + the signal, and afterwards the terminal
# is the shell's again (the same stty settings, cursor shown, colours reset; for veltra
# also the normal screen with the earlier output, which kordix's plain screen clears as
# it always did).
source "$(dirname "$0")/lib.sh"
cp "$SAMPLES/part.nc" "$VK_WORK/part.nc"
cp "$SAMPLES/part.nc" "$VK_WORK/k.nc"
cd "$VK_WORK"
echo keep > old.274
echo keep > k.org
# A program well past a pipe's 64 KiB, so a reader that doesn't read stops the writer.
{
  echo '%'
  for i in $(seq 1 6000); do echo "N$i G01 X$i.0 Y-$i.5 F200 { feed }"; done
  echo '%'
} > big.nc
# The FIFO's reader is this script: it holds both ends and never reads.
mkfifo fifo.274
exec 3<>fifo.274
# Print commands that tell their process, so what is left of them can be ended.
echo 'echo $$ > cmd.pid; exec sleep 600' > noread.sh
echo 'echo $$ > cmd.pid; cat >/dev/null; exec sleep 600' > noend.sh
vk_start
vk_type "cd $VK_WORK"
vk_type "prn() { VELTRA_PRN=\"|sh \$1\" $VELTRA big.nc big.274 /G /PS; }"
vk_stty before

# command line | keys after it starts (tmux send-keys words, may be empty) | shown then
# | shown before the keys go
cases=(
  "$VELTRA part.nc out.274||desired action"
  "$VELTRA part.nc out.274|p|will toggle the source|desired action"
  "$VELTRA part.nc out.274|s|Please type a new CNC script|desired action"
  "$VELTRA part.nc|Enter|desired action|name of the transmittable"
  "$VELTRA part.nc||Please type the name of the transmittable"
  "$VELTRA gone.nc out.274||does not exist"
  "$VELTRA gone.nc out.274|n|Please type a new CNC script|does not exist"
  "$VELTRA part.nc old.274||already exists"
  "$VELTRA part.nc old.274|N|Please type the name of the transmittable|already exists"
  "$VELTRA part.nc nodir/x.274 /G||FATAL ERROR"
  "$VELTRA part.nc out.274 /G||sucessfully stripped"
  "$VELTRA big.nc fifo.274 /G||only take a moment"
  "prn noread.sh||Printing Source file"
  "prn noend.sh||Printing Source file"
  "$KORDIX||Please type the new source"
  "$KORDIX k.nc k.org||already exists"
  "$KORDIX k.nc k.org|N|Please type a new backup filename|already exists"
  "$KORDIX k.nc k.bak||desired menu item"
  "$KORDIX k.nc k.bak|I|min & max values|desired menu item"
)

tmux_flag() { tmux -L "$VK_SOCKET" display -p -t vk "#{$1}"; }
pane_pid=$(tmux_flag pane_pid)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r cmd keys shown ready _ <<<"$c"
  for sig in INT TERM HUP QUIT; do
    n=$((n + 1))
    vk_type "clear; echo BEFORE-$n"
    vk_wait_for "^BEFORE-$n"
    vk_type "$cmd"
    if [ -n "$keys" ]; then
      vk_wait_for "$ready"
      vk_send "$keys"
    fi
    vk_wait_for "$shown"
    pid=$(ps -o pid= --ppid "$pane_pid" | tr -d ' ' | head -1)
    [ -n "$pid" ] || vk_fail "no program running for: $cmd"
    sent=$(($(date +%s%N) / 1000000))
    kill -s "$sig" "$pid"
    waited=0
    # (The shell drops the rest of a command line whose program died of SIGINT, so the
    # end is seen on the process itself.)
    while kill -0 "$pid" 2>/dev/null; do
      sleep 0.05
      waited=$((waited + 1))
      [ "$waited" -lt 600 ] || vk_fail "SIG$sig did not end: $cmd"
    done
    what="SIG$sig in '$shown' of $cmd"
    took=$(($(date +%s%N) / 1000000 - sent))
    [ "$took" -le 1000 ] || vk_fail "$what took $took ms to end"
    vk_type "echo STATUS-$n-\$?"
    vk_wait_for "^STATUS-$n-"
    status=$(vk_screen | grep -o "^STATUS-$n-[0-9]*" | cut -d- -f3)
    [ "$status" = $((128 + $(kill -l "$sig"))) ] || vk_fail "status $status after $what"
    # The print command ends with the run: nothing of it is left running (a part the
    # system has yet to reap is no longer running).
    if [ -f cmd.pid ]; then
      left=$(cat cmd.pid)
      rm -f cmd.pid
      if [ -n "$left" ] && ps -o stat= -p "$left" | grep -qv '^Z'; then
        kill -9 "$left"
        vk_fail "the print command was left running after $what"
      fi
    fi
    vk_stty "after$n"
    cmp -s "$VK_WORK"/stty.*.before "$VK_WORK"/stty.*.after$n || vk_fail "stty settings changed by $what"
    [ "$(tmux_flag alternate_on)" = 0 ] || vk_fail "still on the alternate screen after $what"
    [ "$(tmux_flag cursor_flag)" = 1 ] || vk_fail "cursor hidden after $what"
    case "$cmd" in
      "$VELTRA"*) vk_screen | grep -q "^BEFORE-$n" || vk_fail "the shell's screen did not come back after $what" ;;
    esac
    vk_type "echo AFTER-$n"
    vk_wait_for "^AFTER-$n"
    vk_screen_attrs | grep "^AFTER-$n" | grep -q $'\e\\[' && vk_fail "colours not reset after $what"
  done
done
echo ok
