# Without any terminal (a pipeline, CI): the run works, and not one escape sequence is
# written to standard output or standard error; a window's words come as one line.
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
cp "$SAMPLES/part.nc" part.nc
status=0
piped_keys '\r' -- setsid "$VELTRA" part.nc part.274 /G >out 2>err || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat err; exit 1; }
[ ! -s out ] || { echo "FAIL: standard output got bytes:"; od -c out | head; exit 1; }
[ ! -s err ] || { echo "FAIL: standard error got bytes:"; od -c err | head; exit 1; }
tail -c 3 part.274 | od -c | grep -q '%  \\r  \\n' || { echo "FAIL: target end"; od -c part.274 | tail -3; exit 1; }

# Fewer than two '%': status 1, the target keeps what was written.
printf 'N10 G01\n%%\nN20 X1\n' > one.nc
status=0
piped_keys '\r' -- setsid "$VELTRA" one.nc one.274 /G >out 2>err || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: one '%' gave status $status"; exit 1; }
cmp -s one.274 <(printf '%%\r\nN20 X1\r\n') || { echo "FAIL: one.274"; od -c one.274; exit 1; }
[ ! -s out ] || { echo "FAIL: standard output got bytes:"; od -c out | head; exit 1; }
# The fatal window's words, as one line on standard error and nothing more.
printf 'veltra: one.nc: Unexpected End of File. Expecting "%%" file delimiter Program may not transmit properly.\n' > want
cmp -s want err || { echo "FAIL: standard error:"; od -c err | head; exit 1; }
echo ok
