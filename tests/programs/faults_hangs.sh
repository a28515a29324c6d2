# Writes and waits that never finish by themselves: a FIFO target whose reader doesn't
# read, a print command that doesn't read, one that doesn't end. INT, TERM, HUP and
# QUIT each end the run within a second, with status 128 + the signal, and leave
# nothing of a print command running. Without a terminal (setsid), as in a job; the same waits on a terminal are in faults_terminal.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
fail() { vk_fail "$@"; }

# A program well past a pipe's 64 KiB, so a reader that doesn't read stops the writer.
{
  echo '%'
  for i in $(seq 1 6000); do echo "N$i G01 X$i.0 Y-$i.5 F200 { feed }"; done
  echo '%'
} > big.nc

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits until the process sits in a wait (poll) for good, not just passing through one.
wait_blocked() {
  local pid=$1 seen=0 tries=0
  while [ "$seen" -lt 4 ]; do
    kill -0 "$pid" 2>/dev/null || fail "ended by itself before the signal: $what"
    if grep -q poll "/proc/$pid/wchan" 2>/dev/null; then seen=$((seen + 1)); else seen=0; fi
    sleep 0.05
    tries=$((tries + 1))
    [ "$tries" -lt 400 ] || fail "never blocked: $what"
  done
}

# Starts the command without a terminal, waits until it blocks, sends the signal and
# checks how fast and with which status it ended. With PIDFILE set, a print command
# writes its pid there: the signal waits for it, and afterwards nothing of the command
# may be left running, neither it nor anything else in the run's session.
trial() {
  local sig=$1
  shift
  rm -f cmd.pid
  setsid "$@" </dev/null >out 2>err &
  local pid=$!
  wait_blocked "$pid"
  local tries=0
  while [ -n "${PIDFILE:-}" ] && [ ! -s "$PIDFILE" ]; do
    sleep 0.05
    tries=$((tries + 1))
    [ "$tries" -lt 400 ] || fail "the print command never wrote its pid: $what"
  done
  local sent
  sent=$(now_ms)
  kill -s "$sig" "$pid"
  local status=0
  wait "$pid" || status=$?
  local took=$(($(now_ms) - sent))
  [ "$took" -le 1000 ] || fail "SIG$sig took $took ms to end: $what"
  [ "$status" -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig gave status $status: $what"
  [ -n "${PIDFILE:-}" ] || return 0
  local command_pid left
  command_pid=$(cat "$PIDFILE")
  left=$(ps -o pid=,stat=,args= -s "$pid" | awk '$2 !~ /^Z/' || true)
  # (A part the system has yet to reap is no longer running.)
  if ps -o stat= -p "$command_pid" | grep -qv '^Z' || [ -n "$left" ]; then
    kill -9 "$command_pid" 2>/dev/null || true
    fail "left running after SIG$sig ($what): $command_pid $left"
  fi
}

for sig in INT TERM HUP QUIT; do
  # A FIFO target with a reader that never reads: this script holds both ends, so
  # the open finds a reader.
  rm -f fifo.274
  mkfifo fifo.274
  exec 3<>fifo.274
  what="veltra writing a FIFO nobody reads"
  trial "$sig" "$VELTRA" big.nc fifo.274 /G
  exec 3>&-

  # The print commands tell their process, so what is left of them can be ended.
  what="a print command that doesn't read"
  VELTRA_PRN='|echo $$ > cmd.pid; exec sleep 600' PIDFILE=cmd.pid trial "$sig" "$VELTRA" big.nc big.274 /G /PS

  what="a print command that doesn't end"
  VELTRA_PRN='|echo $$ > cmd.pid; cat >/dev/null; exec sleep 600' PIDFILE=cmd.pid trial "$sig" "$VELTRA" big.nc big.274 /G /PS

  # A pipeline whose first part doesn't read: every part of it ends with the run.
  what="a print pipeline"
  VELTRA_PRN='|echo $$ > cmd.pid; sleep 600 | cat' PIDFILE=cmd.pid trial "$sig" "$VELTRA" big.nc big.274 /G /PS
done
echo ok
