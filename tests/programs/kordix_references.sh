# kordix and the words that name blocks, as a user meets them: a lathe program's
# cycles left alone with a warning that names --targets=lathe (also after plain
# --targets), followed with --targets=lathe, a jump that can't be followed (status 13,
# in batch and in the menu), and --check, which changes nothing and fails only for
# faults of the program; an option kordix doesn't know, refused before anything is done.
# (In a file each message on standard error is a line of its own that names the file.)
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
lathe="$CORPUS/lathe_hp_2.nc"

cp "$lathe" lathe.nc
status=0
"$KORDIX" lathe.nc /S100 /I5 /R </dev/null >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || vk_fail "default run: status $status"
grep -q '^kordix: lathe\.nc: Warning: 4 references to block numbers were not changed (line 23: G71 P10)\.  Use --targets=lathe\.$' err.txt ||
  vk_fail "no warning on a line of its own: $(tail -c 300 err.txt)"
grep -q '^G71 P10 Q20 ' lathe.nc || vk_fail "the default run changed the cycle"
grep -q '^N0100 G00 G42' lathe.nc || vk_fail "the default run did not renumber"
cmp -s lathe.org "$lathe" || vk_fail "the backup differs"

cp "$lathe" lathe.nc
status=0
"$KORDIX" --targets=lathe lathe.nc /S100 /I5 /R </dev/null >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || vk_fail "--targets=lathe: status $status"
! grep -q 'Warning' err.txt || vk_fail "--targets=lathe still warns"
grep -q '^G71 P100 Q105 U0.01' lathe.nc || vk_fail "G71 does not name its blocks: $(grep G71 lathe.nc)"
grep -q '^G70 P100 Q105 F0.004' lathe.nc || vk_fail "G70 does not name its blocks: $(grep G70 lathe.nc)"
grep -q '^N0100 G00 G42 X-0.062' lathe.nc || vk_fail "N10 is not N0100"
grep -q '^N0105 G00 G40 Z0.1' lathe.nc || vk_fail "N20 is not N0105"
cmp -s lathe.org "$lathe" || vk_fail "the backup differs"
# Plain --targets leaves the lathe cycles alone (on a mill G73's P and Q are no blocks),
# and says so as the run without it does, naming the option that follows them.
cp "$lathe" lathe.nc
status=0
"$KORDIX" --targets lathe.nc /S100 /I5 /R </dev/null >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || vk_fail "--targets: status $status"
grep -q '^G71 P10 Q20 ' lathe.nc || vk_fail "--targets changed a lathe cycle"
grep -q '^kordix: lathe\.nc: Warning: 4 references to block numbers were not changed (line 23: G71 P10)\.  Use --targets=lathe\.$' err.txt ||
  vk_fail "--targets: no warning: $(tail -c 300 err.txt)"
# A jump first: the warning of a run without --targets names --targets.
printf '%%\nN5 X1\nN6 GOTO 5\nN7 G70 P5 Q6\n%%\n' > mixed.nc
"$KORDIX" mixed.nc /R </dev/null >out.txt 2>err.txt || vk_fail "mixed: status $?"
grep -q '^kordix: [^:]*: Warning: 3 references to block numbers were not changed (line 3: GOTO 5)\.  Use --targets\.$' err.txt ||
  vk_fail "mixed: $(tail -c 300 err.txt)"

# A jump that names no block: left as it is, said, status 13 after a whole renumbering.
printf '%%\nN5 X1\nN6 GOTO 77\nN7 GOTO 5\n%%\n' > jump.nc
status=0
"$KORDIX" --targets jump.nc /R </dev/null >out.txt 2>err.txt || status=$?
[ "$status" -eq 13 ] || vk_fail "dangling jump: status $status"
grep -q 'line 3: GOTO 77: no block N77$' err.txt || vk_fail "not said: $(tail -c 200 err.txt)"
grep -q '^3 lines sucessfully renumbered\.$' out.txt || vk_fail "count line: $(cat out.txt)"
cmp -s jump.nc <(printf '%%\nN0010 X1\nN0020 GOTO 77\nN0030 GOTO 10\n%%\n') || vk_fail "jump.nc: $(cat jump.nc)"

# --check reads only: faults as FILE:LINE: lines, what a renumbering would move as
# FILE:LINE: note: lines; nothing written.
printf '%%\nN10 X1\nN10 X2\nN30 M99 P10\nN40 GOTO 50\nN50 GOTO #1\nN60 GOTO 40\n$%0130d\nN70 M30\n%%\n' 0 > check.nc
cp check.nc check.before
status=0
"$KORDIX" --check /S100 check.nc >out.txt 2>err.txt || status=$?
[ "$status" -eq 13 ] || vk_fail "--check: status $status"
expected='check.nc:3: duplicate block number N10 (first on line 2)
check.nc:4: M99 P10: N10 occurs twice
check.nc:5: note: GOTO 50: N50 becomes N0140
check.nc:6: GOTO #1: not a number
check.nc:7: note: GOTO 40: N40 becomes N0130'
[ "$(cat out.txt)" = "$expected" ] || vk_fail "--check said: $(cat out.txt)"
cmp -s check.nc check.before || vk_fail "--check changed the file"
[ ! -e check.org ] || vk_fail "--check made a backup"
# A name without an extension: the lines name the file an editor opens.
cp check.nc O1234
status=0
"$KORDIX" --check /S100 O1234 >out.txt 2>err.txt || status=$?
[ "$(head -1 out.txt)" = 'O1234:3: duplicate block number N10 (first on line 2)' ] ||
  vk_fail "--check O1234 said: $(head -1 out.txt)"
# References that would move are notes only: the status stays 0, so a check can gate
# a job. The lathe cycles are noted without =lathe too.
status=0
"$KORDIX" --check /S100 /I5 "$lathe" >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || vk_fail "lathe check: status $status, $(cat out.txt err.txt)"
grep -q '^/.*lathe_hp_2.nc:23: note: G71 P10: N10 becomes N0100 (--targets=lathe follows it)$' out.txt ||
  vk_fail "lathe check said: $(cat out.txt)"
status=0
"$KORDIX" --check --targets=lathe /S100 /I5 "$lathe" >out.txt 2>&1 || status=$?
[ "$status" -eq 0 ] || vk_fail "lathe check with =lathe: status $status"
grep -q 'lathe_hp_2.nc:23: note: G71 P10: N10 becomes N0100$' out.txt || vk_fail "lathe check said: $(cat out.txt)"
# Several programs: every one checked, 13 when any has a fault.
printf '%%\nN10 X1\nN20 GOTO 10\n%%\n' > clean.nc
printf '%%\nN10 X1\nN20 GOTO 30\n%%\n' > dangling.nc
status=0
"$KORDIX" --check /S100 /I5 clean.nc dangling.nc "$lathe" >out.txt 2>err.txt || status=$?
[ "$status" -eq 13 ] || vk_fail "several: status $status"
grep -q '^dangling.nc:3: GOTO 30: no block N30$' out.txt || vk_fail "several said: $(cat out.txt)"
grep -q 'lathe_hp_2.nc:54: note: G70 P10' out.txt || vk_fail "the file after the fault was not checked: $(cat out.txt)"
status=0
"$KORDIX" --check clean.nc >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] && [ ! -s out.txt ] || vk_fail "a clean check: status $status, $(cat out.txt)"
# What the renumbering refuses (no regular file), --check refuses at once, reading
# nothing: a device that never ends and a FIFO whose writer never writes.
mkfifo silent.fifo
sleep 30 > silent.fifo 2>/dev/null </dev/null &
writer=$!
for name in /dev/zero silent.fifo; do
  status=0
  timeout 10 "$KORDIX" --check "$name" clean.nc >out.txt 2>err.txt || status=$?
  [ "$status" -eq 2 ] || vk_fail "--check $name: status $status"
  grep -q "^Unable to open source file $name for reading\.$" err.txt || vk_fail "--check $name said: $(cat err.txt)"
done
kill "$writer" 2>/dev/null || true
wait "$writer" 2>/dev/null || true
# A program another kordix holds (its lock) is not read half rewritten: refused, status 2.
(exec 9<clean.nc; flock 9; exec sleep 30) >/dev/null 2>&1 </dev/null &
holder=$!  # the sleep itself holds the lock: killing it frees the file
for _ in $(seq 100); do flock -n clean.nc true || break; sleep 0.05; done
status=0
"$KORDIX" --check clean.nc >out.txt 2>err.txt || status=$?
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
[ "$status" -eq 2 ] || vk_fail "--check on a locked file: status $status"
grep -q '^Source file clean.nc is in use by another kordix\.$' err.txt || vk_fail "--check locked said: $(cat err.txt)"

# A file of a main program and its subprogram, each numbered from N10 as CAM posts
# write them: the numbers belong to their program, GOTO stays in it, M99 P returns
# into the one caller; --per-program numbers each program from the start value.
printf '%%\nO0100\nN10 M98 P200\nN20 GOTO 10\nN30 M30\nO0200\nN10 X1\nN20 GOTO 10\nN30 M99 P20\n%%\n' > multi.nc
cp multi.nc multi.before
status=0
"$KORDIX" --check multi.nc >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || vk_fail "multi --check: status $status, $(cat out.txt err.txt)"
[ "$(cat out.txt)" = 'multi.nc:8: note: GOTO 10: N10 becomes N0040' ] || vk_fail "multi --check said: $(cat out.txt)"
"$KORDIX" --targets multi.nc /R </dev/null >out.txt 2>err.txt || vk_fail "multi --targets: status $?, $(cat err.txt)"
cmp -s multi.nc <(printf '%%\nO0100\nN0010 M98 P200\nN0020 GOTO 10\nN0030 M30\nO0200\nN0040 X1\nN0050 GOTO 40\nN0060 M99 P20\n%%\n') ||
  vk_fail "multi --targets: $(cat multi.nc)"
cp multi.before multi.nc
"$KORDIX" --targets --per-program multi.nc /S100 /R </dev/null >out.txt 2>err.txt || vk_fail "--per-program: status $?"
cmp -s multi.nc <(printf '%%\nO0100\nN0100 M98 P200\nN0110 GOTO 100\nN0120 M30\nO0200\nN0100 X1\nN0110 GOTO 100\nN0120 M99 P110\n%%\n') ||
  vk_fail "--per-program: $(cat multi.nc)"
# Without --targets, the same file warns about what now points elsewhere.
cp multi.before multi.nc
"$KORDIX" multi.nc /R </dev/null >out.txt 2>err.txt || vk_fail "multi plain: status $?"
grep -q '^kordix: multi\.nc: Warning: 1 references to block numbers were not changed (line 8: GOTO 10)\.  Use --targets\.$' err.txt ||
  vk_fail "multi plain: $(tail -c 300 err.txt)"

# An option kordix doesn't know: refused before any file is opened, the usage shown,
# nothing written; the DOS switches keep their warning, naming the whole argument.
for typo in --target=lathe --Targets --targets=yes --targets=mill; do
  cp jump.nc typo.nc
  status=0
  "$KORDIX" typo.nc "$typo" /R </dev/null >out.txt 2>err.txt || status=$?
  [ "$status" -eq 14 ] || vk_fail "$typo: status $status"
  head -1 err.txt | grep -q "^kordix: unknown option '$typo' (did you mean '--targets[=a-z]*'?)$" ||
    vk_fail "$typo said: $(cat err.txt)"
  grep -q '^USAGE: KORDIX ' err.txt || vk_fail "$typo: no usage line"
  [ ! -e typo.org ] && cmp -s typo.nc jump.nc && [ ! -s out.txt ] || vk_fail "$typo: something was written"
done
grep -q "did you mean '--targets=lathe'" <("$KORDIX" --target=lathe 2>&1) || vk_fail "--target=lathe: wrong hint"
cp jump.nc quiet.nc
"$KORDIX" /Q quiet.nc /R </dev/null >out.txt 2>err.txt || vk_fail "/Q: status $?"
grep -q 'Warning:  /Q is an illegal command line switch parameter\.' err.txt || vk_fail "/Q said: $(cat err.txt)"

# A program whose block numbers are out of step (40000 blocks, too many runs of
# numbers for the rewrite to keep): the warning is the one --check's notes give, a jump
# forward and one back, learnt by a read of the backup after the rewrite.
number() { echo $(($1 * 100 + $1 * $1 % 97)); }
awk 'BEGIN { print "%"; for (i = 1; i <= 40000; ++i) { w = "X1"
             if (i == 100) w = "GOTO " (20000 * 100 + 20000 * 20000 % 97)
             if (i == 25000) w = "GOTO " (5 * 100 + 5 * 5 % 97)
             print "N" (i * 100 + i * i % 97) " " w }; print "%" }' > scattered.nc
"$KORDIX" --check /M- scattered.nc >out.txt 2>err.txt || vk_fail "--check of the scattered program: $(cat err.txt)"
[ "$(grep -c ': note: GOTO ' out.txt)" = 2 ] || vk_fail "--check of the scattered program: $(head -c 300 out.txt)"
cp scattered.nc scattered.before
"$KORDIX" scattered.nc /M- /R </dev/null >out.txt 2>err.txt || vk_fail "the scattered program: status $?: $(cat err.txt)"
grep -q "^kordix: scattered\.nc: Warning: 2 references to block numbers were not changed (line 101: GOTO $(number 20000))\.  Use --targets\.\$" err.txt ||
  vk_fail "the scattered program's warning: $(tail -c 300 err.txt)"
cmp -s scattered.org scattered.before || vk_fail "the scattered program's backup differs"

# The menu takes --targets too: the message line tells for 2 seconds, status 13.
printf '%%\nN5 X1\nN6 GOTO 77\nN7 GOTO 5\n%%\n' > jump2.nc
vk_start
vk_type "cd $VK_WORK"
vk_begin "$KORDIX --targets jump2.nc"
vk_wait_for 'accepts default\)'
vk_send Enter
vk_wait_for 'Your Choice:  R'
vk_send r
vk_wait_for '^ {17}line 3: GOTO 77: no block N77$'
vk_wait_for '^ {17}Bye bye\.$'
vk_wait_status
[ "$VK_STATUS" = 13 ] || vk_fail "menu: exit status $VK_STATUS"
cmp -s jump2.nc <(printf '%%\nN0010 X1\nN0020 GOTO 77\nN0030 GOTO 10\n%%\n') || vk_fail "jump2.nc: $(cat jump2.nc)"
echo ok
