# Without a terminal every window veltra would open is one line on standard error,
# "veltra: " and the window's text with its blanks closed up; the run goes on as with
# the window, named by the file it is about where its text names none; in a menu run piped keys still answer its question, while a /G run reads
# no key from standard input and takes the answer that changes nothing (Abort), said
# at the end of the line; a bell is dropped. One case a row:
#   keys | command line | exit status | the lines on standard error
VK_LOCALE=keep
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
printf '%%\nN10 G01 X1\n%%\n' > part.nc
printf 'N10\n%%\nN20\n' > one.nc
printf '%%\nN10 {open\n' > brace.nc
printf '%%\nN10\n%%\n%%\n' > three.nc
: > out.274

failed=0
check() {
  local keys=$1 args=$2 want_status=$3 want=$4 status=0
  # shellcheck disable=SC2086
  piped_keys "$keys" -- env $ENV_EXTRA setsid "$VELTRA" $args > out 2> err || status=$?
  printf '%b' "$want" > want
  if [ "$status" != "$want_status" ] || ! cmp -s want err; then
    echo "FAIL: veltra $args: status $status (want $want_status), standard error:"; cat err
    echo "wanted:"; cat want
    failed=1
  fi
  if grep -q $'\e' out err; then echo "FAIL: veltra $args wrote an escape sequence"; failed=1; fi
  # Standard output gets nothing, not even the bells of the windows.
  if [ -s out ]; then echo "FAIL: veltra $args wrote to standard output:"; od -c out | head -3; failed=1; fi
}

ENV_EXTRA=
check 'A' 'nosuch.nc' 1 'veltra: Source file nosuch.nc does not exist.\n'
check 'N' 'nosuch.nc' 1 'veltra: Source file nosuch.nc does not exist.\n\nVELTRA: no more keys on standard input.  Program aborted.\n'
check 'N' 'nosuch.nc /G' 1 'veltra: Source file nosuch.nc does not exist. (no terminal: Abort)\n'
check 'Xa' 'part.nc out.274' 1 'veltra: Target file out.274 already exists.\n'
check 'OG\r\r' 'part.nc out.274' 0 'veltra: Target file out.274 already exists.\n'
check '\r' 'one.nc x.274 /G' 1 'veltra: one.nc: Unexpected End of File. Expecting "%" file delimiter Program may not transmit properly.\n'
check '\r' 'brace.nc x.274 /G' 1 'veltra: brace.nc: Unexpected End of File. Expecting "}" block delimiter Program may not transmit properly.\n'
check '\r' 'three.nc x.274 /G' 1 'veltra: three.nc: More than two (2) "%" characters found in source file. Target file may be incomplete.\n'
check '\r\r' '/q part.nc x.274 /G' 0 'veltra: "Q" is an illegal command line switch parameter.\n'
check '\r\r' 'part.nc PART.NC /G' 0 'veltra: part.nc: The Source and Target file names MUST be different! Renaming the Target file.\n'
check '\r' 'part.nc no/dir/x.274 /G' 1 'veltra: VELTRA unable to open file no/dir/x.274 Target file may be READ ONLY. Please check attributes\n'
ENV_EXTRA="VELTRA_AUX=$VK_WORK/no/such/tty"
check '\r' 'part.nc x.274 /X /G' 1 "veltra: VELTRA unable to open file $VK_WORK/no/such/tty No such file or directory\n"
# A printer under /dev that isn't there reads as an I/O error: in a /G run the
# window's answer is Abort (the listing dropped, the status the stripping's); in a menu
# run the piped keys answer it: R looks again, I prints anyway, and the printer's
# fault is told after the stage (G and two Enters start the run and end its holds).
lp=/dev/shm/veltra-no-lp-$$
ENV_EXTRA="VELTRA_PRN=$lp"
printer='veltra: part.nc: LPT1 I/O error reported. Status Error = 8X Please put the printer ON LINE. <A>bort, <I>gnore, or <R>etry'
fault="veltra: VELTRA unable to print on $lp cannot open: No such file or directory\n"
check 'I' 'part.nc x.274 /G /PS' 0 "$printer (no terminal: Abort)\n"
rm -f x.274
check 'G\r\rRI' 'part.nc x.274 /PS' 0 "$printer\n$printer\n$fault"
[ "$failed" = 0 ] || exit 1
echo ok
