# veltra --compare as a user runs it: a program against itself renumbered by kordix
# (the same; with --targets the same only when references are passed over), against
# a copy punched back with other spellings and line ends, against one with changes
# (the lines, at most 20 and the count), the tolerance, and the errors (status 2,
# one line on standard error). One case a row:
#   arguments | exit status | standard output (wanted exactly) | text in standard error
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
{ echo '%'; echo 'N10 G90 G01 X1. Y2.5 F100 (start)'; for i in $(seq 2 40); do echo "N$((i * 10)) X$i.25 Y-$i."; done
  echo 'N500 GOTO10'; echo 'N510 M99 P20'; echo '%'; } > master.nc
cp master.nc renum.nc
"$KORDIX" renum.nc /S100 /I5 /R </dev/null >/dev/null 2>&1
cp master.nc targets.nc
"$KORDIX" targets.nc /S100 /I5 /R --targets </dev/null >/dev/null 2>&1
# Punched back: no numbers, no comments, CR LF, lower case, other number spellings.
{ printf '%%\r\n'; printf 'g90g01x01.000y2.50f0100\r\n'; for i in $(seq 2 40); do printf 'x%s.250 y-%s.0\r\n' "$i" "$i"; done
  printf 'GOTO10\r\nM99P20\r\n%%\r\n'; } > back.nc
sed -e 's/X7.25/X7.26/' -e 's/Y-9\./Y-9.0004/' master.nc > rounded.nc
sed -e 's/^\(N[0-9]*\) X\([0-9]*\).25/\1 X\2.5/' master.nc > moved.nc
printf '%%\nN10 G01 X1\n%%\n' > a.nc
printf '%%\nN10 G01 X1\nN20 Y2\n%%\n' > longer.nc

failed=0
check() {
  local args=$1 want_status=$2 want_out=$3 want_err=$4 status=0
  # shellcheck disable=SC2086
  setsid "$VELTRA" $args > out 2> err < /dev/null || status=$?
  printf '%b' "$want_out" > want
  if [ "$status" != "$want_status" ] || ! cmp -s want out || { [ -n "$want_err" ] && ! grep -qF -- "$want_err" err; }; then
    echo "FAIL: veltra $args: status $status (want $want_status), standard output:"; cat out
    echo "wanted:"; cat want; echo "standard error:"; cat err
    failed=1
  fi
  if [ -z "$want_err" ] && [ -s err ]; then echo "FAIL: veltra $args wrote to standard error:"; cat err; failed=1; fi
}

check "--compare master.nc master.nc" 0 "" ""
check "--compare master.nc renum.nc" 0 "" ""
check "--compare master.nc back.nc" 0 "" ""
check "--compare master.nc targets.nc --ignore-references" 0 "" ""
check "--compare master.nc targets.nc" 1 "master.nc:42: targets.nc:42: GOTO10 ≠ GOTO100\nmaster.nc:43: targets.nc:43: P20 ≠ P105\n2 differences.\n" ""
check "--compare master.nc rounded.nc" 1 "master.nc:8: rounded.nc:8: X7.25 ≠ X7.26\nmaster.nc:10: rounded.nc:10: Y-9. ≠ Y-9.0004\n2 differences.\n" ""
check "--compare master.nc rounded.nc --tolerance 0.001" 1 "master.nc:8: rounded.nc:8: X7.25 ≠ X7.26\n1 difference.\n" ""
check "--compare --tolerance=0.01 master.nc rounded.nc" 0 "" ""
check "--compare a.nc longer.nc" 1 "a.nc:3: longer.nc:3: (end of program) ≠ Y2\n1 difference.\n" ""
check "--compare a.nc missing.nc" 2 "" "veltra: cannot open missing.nc: No such file or directory"
check "--compare a.nc" 2 "" "veltra: --compare needs two programs"
check "--compare a.nc a.nc --tolerance -1" 2 "" "veltra: --tolerance needs a number of 0 or more"
check "--compare a.nc a.nc --bogus" 2 "" "not '--bogus'"

# At most 20 lines, then the count of all.
setsid "$VELTRA" --compare master.nc moved.nc > out 2> err < /dev/null && status=0 || status=$?
if [ "$status" != 1 ] || [ "$(grep -c ' ≠ ' out)" != 20 ] || [ "$(tail -n 1 out)" != "39 differences, the first 20 shown." ]; then
  echo "FAIL: many differences: status $status"; cat out err; failed=1
fi

# A read error of either file is an error, never "the same".
if [ -r /proc/self/mem ]; then
  check "--compare a.nc /proc/self/mem" 2 "" "veltra: cannot read /proc/self/mem"
fi
exit $failed
