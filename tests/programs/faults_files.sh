# Targets and backups that can't be written: a link to /dev/full (a name with a dot, so
# nothing is made under /dev), a directory that does not exist, a directory, a FIFO
# with no reader; and an auxiliary device that is missing. Each run must end (a FIFO
# must not block the open) with a failure status, and leave on disk the source as it
# was and the bad target as it was.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
fail() { vk_fail "$@"; }

# Runs a command with a few Enters as keys (they cut the error holds short); a run
# that is still going after a minute has hung.
run() {
  status=0
  piped_keys '\r\r\r' -- timeout 60 setsid "$@" >out 2>err || status=$?
  [ "$status" -ne 124 ] || fail "hung: $*"
}

# name of the bad file | how it is made | what it must still be afterwards
cases=(
  "full.out|ln -s /dev/full full.out|[ -L full.out ] && [ -c full.out ]"
  "nodir/x.out|true|[ ! -e nodir ]"
  "dir.out|mkdir dir.out|[ -d dir.out ] && [ -z \"\$(ls -A dir.out)\" ]"
  "fifo.out|mkfifo fifo.out|[ -p fifo.out ]"
)
for c in "${cases[@]}"; do
  IFS='|' read -r bad make check <<<"$c"
  rm -rf ./*
  cp "$SAMPLES/part.nc" part.nc
  eval "$make"
  run "$VELTRA" part.nc "$bad" /G
  [ "$status" -eq 1 ] || fail "veltra to $bad: status $status"
  cmp -s part.nc "$SAMPLES/part.nc" || fail "veltra to $bad changed the source"
  eval "$check" || fail "veltra to $bad: the bad target changed"

  # The same as kordix's backup: the source must stay exactly as it was.
  run "$KORDIX" part.nc "$bad" /R
  [ "$status" -eq 3 ] || [ "$status" -eq 5 ] || fail "kordix with backup $bad: status $status"
  cmp -s part.nc "$SAMPLES/part.nc" || fail "kordix with backup $bad changed the source"
  eval "$check" || fail "kordix with backup $bad: the bad backup changed"
done

# The auxiliary device missing: status 1, with or without a target file, and the
# source untouched.
rm -rf ./*
cp "$SAMPLES/part.nc" part.nc
for target in COM1 "part.274 /X"; do
  # shellcheck disable=SC2086
  VELTRA_AUX=$VK_WORK/no/such/tty run "$VELTRA" part.nc $target /G
  [ "$status" -eq 1 ] || fail "missing device ($target): status $status"
  cmp -s part.nc "$SAMPLES/part.nc" || fail "missing device ($target) changed the source"
done
[ ! -e COM1 ] && [ ! -e COM1. ] || fail "a COM1 file was written"
echo ok
