# A restarted send (--from, --from-line): what --dry-run prints, exactly; the refusals
# and --force on standard error; the send over a simulated machine with XON/XOFF, whose
# received text is the preamble and then the stripped target from the block on; the
# log line; the menu's row and the refusal's fatal window in tmux at 80 x 25.
. "$(dirname "$0")/lib.sh"
support=$(cd "$(dirname "$0")/../support" && pwd)
cd "$VK_WORK"

cat > mill.nc <<'NC'
(PLATE) $ head
%
N10 G21 G17 G40 G49 G80 G90 G94
N20 G54 T3
N30 M06 { the face mill }
N40 G43 H3 Z50.
N50 S900 M03
N60 M08
N70 G00 X-10. Y5.
N80 G01 Z-1.5 F300.
N90 X110.	{ across,
  to the far edge }
N100 Y25.
N110 X-10.
N120 G00 Z50.
N130 G81 X20. Y20. Z-8. R2. F80.
N140 X40.
N150 G80 M09
N160 M30
%
NC

# --dry-run: the preamble with its sources, then the first five blocks; nothing sent.
expect_dry_run() {  # ARGS... ; the expected text on standard input
  local want status=0
  want=$(cat)
  VELTRA_AUX=$VK_WORK/no-such-line timeout 60 setsid "$VELTRA" mill.nc "$@" --dry-run </dev/null \
    >dry.out 2>dry.err || status=$?
  [ "$status" = 0 ] || vk_fail "--dry-run $*: status $status: $(cat dry.err)"
  [ "$(cat dry.out)" = "$want" ] || vk_fail "--dry-run $*: printed
$(cat dry.out)
expected
$want"
  [ ! -s dry.err ] || vk_fail "--dry-run $*: said $(cat dry.err)"
}
expect_dry_run --from N100 <<'TXT'
G21 (line 3)
G17 (line 3)
G90 (line 3)
G94 (line 3)
G54 (line 4)
T3 M06 (lines 4, 5)
G43 H3 (line 6)
S900 M03 (line 7)
M08 (line 8)
G00 Z50. (line 6)
G00 X110. Y5. (lines 9, 11)
G01 Z-1.5 F300. (line 10)
N100 Y25. (line 13)
N110 X-10. (line 14)
N120 G00 Z50. (line 15)
N130 G81 X20. Y20. Z-8. R2. F80. (line 16)
N140 X40. (line 17)
TXT
# A line inside the block joined by its comment restarts that block.
expect_dry_run --from-line 12 <<'TXT'
G21 (line 3)
G17 (line 3)
G90 (line 3)
G94 (line 3)
G54 (line 4)
T3 M06 (lines 4, 5)
G43 H3 (line 6)
S900 M03 (line 7)
M08 (line 8)
G00 Z50. (line 6)
G00 X-10. Y5. (line 9)
G01 Z-1.5 F300. (line 10)
N90 X110.  (line 11)
N100 Y25. (line 13)
N110 X-10. (line 14)
N120 G00 Z50. (line 15)
N130 G81 X20. Y20. Z-8. R2. F80. (line 16)
TXT

# Refusals: status 1, one line each on standard error naming the line, nothing sent.
expect_refused() {  # WANT-STDERR ARGS...
  local want=$1 status=0
  shift
  touch line.out
  : > line.out
  VELTRA_AUX=$VK_WORK/line.out timeout 60 setsid "$VELTRA" mill.nc COM1 /G "$@" </dev/null >/dev/null 2>ref.err ||
    status=$?
  [ "$status" = 1 ] || vk_fail "$*: status $status, expected 1"
  grep -qxF -- "$want" ref.err || vk_fail "$*: said '$(cat ref.err)', expected '$want'"
  [ ! -s line.out ] || vk_fail "$*: a refused restart sent $(wc -c < line.out) bytes"
}
expect_refused "veltra: VELTRA cannot restart the program at N140: line 16: inside the canned cycle G81" --from N140
expect_refused "veltra: VELTRA cannot restart the program at N77: no block N77" --from N77
expect_refused "veltra: VELTRA cannot restart the program at N77: no block N77" --from N77 --force
expect_refused "veltra: VELTRA cannot restart the program at line 40: line 40 is past the program's body (it ends at line 20)" --from-line 40
expect_refused "veltra: --from needs a block number, such as --from N48210." --from X12
expect_refused "veltra: --dry-run goes with --from or --from-line." --dry-run
# A mistyped option is refused, never taken for a send from the start.
expect_refused "veltra: unknown option '--frm=N140' (did you mean '--from=N140'?)" --frm=N140
expect_refused "veltra: unknown option '--form' (did you mean '--from'?)" --form N140
expect_refused "veltra: unknown option '--Whole-file' (did you mean '--whole-file'?)" --Whole-file
# ... with the usage after it, and no target written.
rm -f mill.274
status=0
timeout 60 "$VELTRA" --recieve mill.nc </dev/null >/dev/null 2>ref.err || status=$?
[ "$status" = 1 ] || vk_fail "--recieve: status $status, expected 1"
printf '%s\n' "veltra: unknown option '--recieve' (did you mean '--receive'?)" \
  'USAGE: VELTRA [source.ext] [target.ext] [/P(S/T)] [/X] [/G] [?]' | cmp -s - ref.err ||
  vk_fail "--recieve: said '$(cat ref.err)'"
[ ! -e mill.274 ] || vk_fail "--recieve: a target was written"
# The source is read twice: a pipe can't be restarted; a file as standard input can.
status=0
cat mill.nc | "$VELTRA" - --from N100 --dry-run >/dev/null 2>dry.err || status=$?
[ "$status" = 1 ] && grep -qxF "veltra: cannot restart at N100: the source is no file (a restart reads it twice)" dry.err ||
  vk_fail "a restart from a pipe: status $status: $(cat dry.err)"
"$VELTRA" - --from N100 --dry-run <mill.nc >dry.out 2>dry.err || vk_fail "a restart from a redirected file: $(cat dry.err)"
[ "$(head -n 1 dry.out)" = "G21 (line 3)" ] || vk_fail "a restart from a redirected file printed $(cat dry.out)"
status=0
"$VELTRA" mill.nc --from N140 --dry-run </dev/null >dry.out 2>dry.err || status=$?
[ "$status" = 1 ] && [ ! -s dry.out ] || vk_fail "a refused --dry-run: status $status, printed $(cat dry.out)"
[ "$(cat dry.err)" = "veltra: cannot restart at N140: line 16: inside the canned cycle G81" ] ||
  vk_fail "a refused --dry-run said: $(cat dry.err)"

# The whole target, for the sends below.
vk_batch "$VELTRA" mill.nc mill.274 /G
[ "$VK_STATUS" = 0 ] || vk_fail "stripping mill.nc: status $VK_STATUS"

# A program without any '%' (--whole-file) restarts with one opening '%', also at its
# very first block.
grep -v '^%' mill.nc > bare.nc
for from in "--from N150" "--from-line 1"; do
  vk_batch "$VELTRA" bare.nc bare.274 /G --whole-file $from
  [ "$VK_STATUS" = 0 ] || vk_fail "--whole-file $from: status $VK_STATUS: $(cat "$VK_WORK/batch.err")"
  [ "$(tr -d '\r' < bare.274 | sed -n 2p)" != "%" ] || vk_fail "--whole-file $from sent two '%': $(cat bare.274)"
  [ "$(tr -d '\r' < bare.274 | tail -n 3)" = "$(printf 'N150 G80 M09\nN160 M30\n%%')" ] ||
    vk_fail "--whole-file $from ends $(tail -n 3 bare.274)"
done

# The send: over a pseudo-terminal whose machine stops the sender with XOFF while its
# buffer is full. Received: '%', the preamble, then the target from the block's line.
python3 - "$VELTRA" "$support" <<'PY'
import os, subprocess, sys
sys.path.insert(0, sys.argv[2])
from machine import Machine

veltra = sys.argv[1]
target = open("mill.274", "rb").read()

def send(args, log):
    m = Machine(ixon=False)
    env = dict(os.environ, VELTRA_AUX=m.path, VELTRA_FLOW="xonxoff", VELTRA_LOG=log)
    proc = subprocess.Popen(["setsid", veltra, "mill.nc", "COM1", "/G"] + args, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    m.run_flow(proc, rate=2000, high=64, low=16)
    # Beside the line that tells what went out.
    err = "".join(l for l in proc.stderr.read().decode().splitlines(True) if not l.startswith("veltra: Sent "))
    status = proc.wait()
    m.close()
    return status, m.got, err

preamble = (b"G21\r\nG17\r\nG90\r\nG94\r\nG54\r\nT3 M06\r\nG43 H3\r\nS900 M03\r\nM08\r\n"
            b"G00 Z50.\r\nG00 X110. Y5.\r\nG01 Z-1.5 F300.\r\n")
rest = target[target.index(b"N100 "):]
status, got, err = send(["--from", "N100"], "send.log")
if status != 0:
    sys.exit(f"FAIL: --from N100: status {status}: {err}")
if got != b"%\r\n" + preamble + rest:
    sys.exit(f"FAIL: --from N100: the machine got {got!r}")
if err:
    sys.exit(f"FAIL: --from N100 said: {err}")
fields = open("send.log").read().rstrip("\n").split("\t")
if fields[1] != "send" or fields[6] != "ok" or fields[-1] != "from N100" or fields[4] != str(len(got)):
    sys.exit(f"FAIL: the log line: {fields}")

# --force sends the refused restart inside the cycle, says which check it skipped, and
# the log says so.
status, got, err = send(["--from", "N140", "--force"], "force.log")
if status != 0 or not got.endswith(target[target.index(b"N140 "):]):
    sys.exit(f"FAIL: --force: status {status}, got {got!r}")
if err != "veltra: --force: skipped: line 16: inside the canned cycle G81\n":
    sys.exit(f"FAIL: --force said: {err!r}")
if open("force.log").read().rstrip("\n").split("\t")[-1] != "from N140 forced":
    sys.exit(f"FAIL: the forced log line: {open('force.log').read()!r}")
PY

# A machine profile: its restart_retract lines take the place of the G00 to the highest
# Z, and its leader goes first, before the opening '%'.
mkdir -p cfg/veltra/machines
cat > cfg/veltra/machines/mill.conf <<CONF
device = $VK_WORK/line.out
leader = 4
restart_retract = G91 G28 Z0
restart_retract = G90
CONF
: > line.out
XDG_CONFIG_HOME=$VK_WORK/cfg vk_batch "$VELTRA" --machine mill mill.nc COM1 /G --from N100
[ "$VK_STATUS" = 0 ] || vk_fail "--machine mill --from N100: status $VK_STATUS: $(cat "$VK_WORK/batch.err")"
python3 - <<'PY'
import sys
got = open("line.out", "rb").read()
target = open("mill.274", "rb").read()
want = (b"\0" * 4 + b"%\r\nG21\r\nG17\r\nG90\r\nG94\r\nG54\r\nT3 M06\r\nG43 H3\r\nS900 M03\r\nM08\r\n"
        b"G91 G28 Z0\r\nG90\r\nG90 G00 X110. Y5.\r\nG01 Z-1.5 F300.\r\n" + target[target.index(b"N100 "):])
if got != want:
    sys.exit(f"FAIL: with the profile the line got {got!r}")
PY

# On the screen: the menu shows where the send restarts; a refusal is a fatal window
# that names the line.
vk_start
vk_begin "VELTRA_AUX=$VK_WORK/line.out $VELTRA mill.nc COM1 --from N100"
vk_wait_for 'Restart the send from \. \. \. \. \. \. N100'
vk_send Escape
vk_wait_status
vk_expect_status 0
vk_begin "VELTRA_AUX=$VK_WORK/line.out $VELTRA mill.nc COM1 /G --from N140"
vk_wait_for 'FATAL ERROR'
vk_wait_for 'VELTRA cannot restart the program at N140:'
vk_wait_for 'line 16: inside the canned cycle G81'
vk_send Enter
vk_wait_status
vk_expect_status 1
echo ok
