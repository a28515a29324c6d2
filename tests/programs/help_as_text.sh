# Help where standard output is not the screen: the help screen's lines in order as
# plain text, each ended by a line end, and nothing else; kordix's banner first, as on
# the screen. -h and -V are --help and --version. A terminal without cursor addressing
# gets one notice first. In tmux at 80 x 25, and without any terminal.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"

T=$'\t'
cat > veltra.txt <<END
 VELTRA Version 1.03 
     EIA-274D CNC/NC Script File Stripping Utility
   Free software for the shop floor.  Use at your own risk.
USAGE: VELTRA [source.ext] [target.ext] [/P(S/T)] [/X] [/G] [?]
Command Line Options:
$T   source.ext:${T}Name of the file to be processed.
$T   target.ext:${T}Name of the stripped, RS-274 format file.
$T              ${T}If "COM1" is used for the target filename,
$T              ${T}the stripped file will be immediately
$T              ${T}transmitted via COM1.  No "target" file
$T              ${T}will be saved.
$T           /X:${T}Transmit target file immediately via COM1.
$T /PS &/or /PT:${T}Print source (S) and/or target (T) file
$T           /G:${T}Process file immediately (for batch files!)
$T              ${T}source.ext MUST be specified
$T              ${T}Default target name will be "xxxxxx.274"
$T              ${T}where "xxxxxx" is the source path\\basename.
$T      /? or ?:${T}Display this HELP screen
${T}--receive FILE:${T}Receive a program from the serial line into FILE
${T}--receive DIR/:${T}Receive programs into DIR, one file each
${T}     --serve:${T}Receive program after program until a signal
${T}--machine NAME:${T}Use the machine profile NAME (--machines lists them)
$T --whole-file:${T}A source without any % is all body
${T}--compare A B:${T}Compare two programs as the control reads them
$T  --no-screen:${T}No screen, no holds: every message a line (scripts)
$T            -:${T}Source from standard input, target to standard output
$T           --:${T}Every argument after it is a file name
$T   -h, --help:${T}This help; -V, --version: the version
END
cat > kordix.txt <<END
KORDIX
Version 1.03
   Free software for the shop floor.  Use at your own risk.
RS-274D CNC/NC Script File Renumbering Utility
USAGE: KORDIX [source.ext] [backup.ext] [/Ival] [/M(+/-)] [/Sval] [/R] [?]
Command Line Options:
$T   source.ext:${T}Name of (original) file to be renumbered
$T   backup.ext:${T}New name for the (unrenumbered) original file
$T        /Ival:${T}Set Increment value
$T              ${T}  val = an integer value between 1 and 50
$T              ${T}  Default: val = 10
$T   /M+ or /M-:${T}Set Maintain Blocking ON(+)(default) or OFF(-)
$T        /Sval:${T}Set Starting Block value
$T              ${T}  val = an integer value between 0 and 2000
$T              ${T}  Default: val = 10
$T           /R:${T}Renumber file immediately (for batch files)
$T              ${T}  source.ext MUST be specified
$T              ${T}  default backup name will be "source.org"
$T      /? or ?:${T}Display this HELP screen
$T    --targets:${T}GOTO n, M99/M97/M96 P n follow their blocks
$T              ${T}  =lathe: G70-G73 P and Q too; status 13 if one can't
$T      --check:${T}Report faults (status 13) and notes; change nothing
$T              ${T}  several programs may be named
$T --whole-file:${T}A file without any % is all body
$T--per-program:${T}Each program (O word) numbered from the start value
$T  --no-screen:${T}No screen, no holds: every message a line (scripts)
$T           --:${T}Every argument after it is a file name
$T   -h, --help:${T}This help; -V, --version: the version
END
printf 'VELTRA Version 1.03\n' > veltra.version
printf 'KORDIX Version 1.03\n' > kordix.version

# Without a terminal: every way of asking, byte for byte, and nothing on standard error.
for prog in veltra kordix; do
  bin=$VELTRA; [ "$prog" = kordix ] && bin=$KORDIX
  for ask in --help -h /? -? '?'; do
    status=0
    setsid "$bin" "$ask" < /dev/null > out 2> err || status=$?
    [ "$status" = 1 ] || vk_fail "$prog $ask: exit status $status"
    cmp "$prog.txt" out || vk_fail "$prog $ask wrote: $(od -c out | head -8)"
    [ ! -s err ] || vk_fail "$prog $ask wrote to standard error: $(cat err)"
  done
  for ask in --version -V; do
    status=0
    setsid "$bin" "$ask" < /dev/null > out 2> err || status=$?
    [ "$status" = 0 ] || vk_fail "$prog $ask: exit status $status"
    cmp "$prog.version" out || vk_fail "$prog $ask wrote: $(cat out)"
  done
done
# A third name: the refusal on standard error as a line of its own, the help as text.
status=0
setsid "$VELTRA" a b c < /dev/null > out 2> err || status=$?
[ "$status" = 1 ] && cmp veltra.txt out || vk_fail "veltra a b c: status $status, $(head -2 out)"
[ "$(cat err)" = "Too many filenames... Program terminated" ] || vk_fail "veltra a b c said: $(od -c err | head)"

# On a terminal, piped through cat: the same text, and the screen itself keeps nothing
# of a cursor move.
vk_start
vk_type "cd $VK_WORK"
vk_run "clear; $VELTRA --help | cat > v.out; $KORDIX -h | cat > k.out"
cmp veltra.txt v.out || vk_fail "veltra --help | cat wrote: $(od -c v.out | head -8)"
cmp kordix.txt k.out || vk_fail "kordix -h | cat wrote: $(od -c k.out | head -8)"

# -h on the terminal is the help screen itself.
vk_run "clear && $VELTRA -h"
vk_expect_status 1
vk_expect_row 9 '^  USAGE: VELTRA \[source\.ext\]'
vk_expect_row 23 '^ {14}/\? or \?: {2}Display this HELP screen$'
# The top row, left free by the banner, names the text help with every option.
vk_expect_row 0 '^  More options \(--receive, --no-screen, -\): veltra --help \| less$'
vk_run "clear && $KORDIX -h"
vk_expect_row 0 '^  More options \(--targets, --check, --no-screen\): kordix --help \| less$'
vk_expect_row 23 '^ {14}/\? or \?:  Display this HELP screen$'

# TERM=dumb: a menu run gets one notice (wrapped at 80 columns) and ends with status
# 1; a /G run goes on as without a terminal, no notice, no hold.
expect_top() {
  local top
  top=$(vk_screen | sed -n 1,2p | tr -d '\n')
  [ "${top:0:${#1}}" = "$1" ] || vk_fail "the terminal begins with '$top', expected '$1'"
}
cp "$SAMPLES/part.nc" part.nc
vk_run "clear; TERM=dumb $VELTRA part.nc part.274"
vk_expect_status 1
expect_top "veltra: this terminal (TERM=dumb) can't show the menu; use a terminal such as xterm, or /G."
vk_run "clear; TERM=dumb $KORDIX part.nc < /dev/null"
vk_expect_status 1
expect_top "kordix: this terminal (TERM=dumb) can't show the menu; use a terminal such as xterm, or /R."
rm -f part.274
vk_run "clear; TERM=dumb $VELTRA part.nc part.274 /G"
vk_expect_status 0
[ -s part.274 ] || vk_fail "TERM=dumb /G: no target"
! vk_screen | grep -q "can't show the menu" || vk_fail "TERM=dumb /G: the notice"
cp "$SAMPLES/part.nc" part.nc
vk_run "clear; TERM=dumb $KORDIX part.nc /R"
vk_expect_status 0
vk_screen | grep -q '^kordix: part\.nc: Renumbering source file\.\.\.' || vk_fail "TERM=dumb /R: $(vk_screen)"
echo ok
