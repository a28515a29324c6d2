# Files standing for the serial device: the source or the target as the device (by
# any name, a link too) is refused with nothing written, as is an unknown VELTRA_FLOW; a regular file is emptied
# first, so it holds exactly what was sent; parallel sends log whole lines.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
fail() { vk_fail "$@"; }
cp "$SAMPLES/part.nc" part.nc
cp part.nc part.orig
setsid "$VELTRA" part.nc part.274 /G </dev/null >/dev/null 2>&1
cp part.274 target.orig
ln -s part.nc link.nc
mkdir sub

# Each refusal holds its fatal window: run them side by side.
run() {  # NAME AUX ARGS...: the status into NAME.status, what it said into NAME.said
  local name=$1 aux=$2; shift 2
  { st=0; VELTRA_AUX=$aux setsid "$VELTRA" "$@" </dev/null >/dev/null 2>"$name.said" || st=$?; echo $st > "$name.status"; } &
}
run source part.nc part.nc COM1 /G
run link link.nc part.nc COM1 /G
run spelled ./sub/../part.nc part.nc COM1 /G
run target part.274 part.nc part.274 /X /G
run newtarget new.274 part.nc new.274 /X /G
: > flow.aux
VELTRA_FLOW=xon run flow flow.aux part.nc COM1 /G
wait
[ "$(cat flow.status)" = 1 ] || fail "VELTRA_FLOW=xon: status $(cat flow.status)"
grep -q "VELTRA_FLOW must be xonxoff, rtscts or none" flow.said || fail "VELTRA_FLOW=xon: said $(cat flow.said)"
[ ! -s flow.aux ] || fail "VELTRA_FLOW=xon: bytes were sent"
for name in source link spelled target newtarget; do
  [ "$(cat $name.status)" = 1 ] || fail "$name: status $(cat $name.status)"
  grep -q "The serial device is the source or the target file" $name.said || fail "$name: said $(cat $name.said)"
done
cmp -s part.nc part.orig || fail "the source changed"
cmp -s part.274 target.orig || fail "the existing target changed"
[ ! -s new.274 ] || fail "the new target got bytes"

# A file standing for the device holds exactly what was sent, nothing of before.
head -c 100000 /dev/zero | tr '\0' x > aux.txt
VELTRA_AUX=aux.txt setsid "$VELTRA" part.nc COM1 /G </dev/null >/dev/null 2>&1 || fail "send to a file: status $?"
cmp -s aux.txt target.orig || fail "the file standing for the device holds more than was sent"

# Parallel sends to one log: one whole line each.
for i in $(seq 1 8); do
  : > aux$i  # the file standing for the device is there before the send opens it
  VELTRA_LOG=transfers.log VELTRA_AUX=aux$i setsid "$VELTRA" part.nc COM1 /G </dev/null >/dev/null 2>&1 &
done
wait
size=$(stat -c %s target.orig)
[ "$(wc -l < transfers.log)" = 8 ] || fail "log: $(cat transfers.log)"
awk -F'\t' -v size="$size" -v file="$PWD/part.nc" 'NF != 8 || $2 != "send" || $4 != file || $5 != size || $7 != "ok" { bad = 1 }
  END { exit bad }' transfers.log || fail "log lines: $(cat transfers.log)"
[ "$(cut -f1 transfers.log | grep -Ec '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}$')" = 8 ] ||
  fail "log times: $(cut -f1 transfers.log)"
[ "$(cut -f3 transfers.log | sort -u | wc -l)" = 8 ] || fail "log devices: $(cut -f3 transfers.log)"

# A log that can't be written: one warning, the transfer's status.
status=0
VELTRA_LOG=sub/missing/log VELTRA_AUX=aux1 setsid "$VELTRA" part.nc COM1 /G </dev/null >/dev/null 2>warn || status=$?
[ "$status" = 0 ] || fail "an unwritable log changed the status to $status"
[ "$(grep -c 'transfer log' warn)" = 1 ] || fail "warning: $(cat warn)"
echo ok
