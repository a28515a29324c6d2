# Printing after a /G run: the listings of the source and the target reach a file
# printer and a command printer byte for byte; in tmux, a printer that isn't there
# brings up the " PRINTER ERROR " window, answered with R, I and A, and a printer
# that turns up lets Retry go on.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
printf '%%\nN10\tG01 {c}X1\n%%\n' > src.nc

# One page per file: header, the lines with CR LF and the tab expanded, a form feed.
{
  printf '\r\t\tFile Name:  src.nc\t\t\t\tPage 1\n\n\r'
  printf '%%\r\nN10     G01 {c}X1\r\n%%\r\n\f'
  printf '\r\t\tFile Name:  src.274\t\t\t\tPage 1\n\n\r'
  printf '%%\r\nN10 G01 X1\r\n%%\r\n\f'
} > want.prn

piped_keys '\r' -- env VELTRA_PRN="$VK_WORK/file.prn" setsid "$VELTRA" src.nc src.274 /G /PS /PT >/dev/null 2>&1 \
  || vk_fail "file printer run: exit status $?"
cmp want.prn file.prn || vk_fail "file printer got: $(od -c file.prn | head -20)"

piped_keys '\r' -- env VELTRA_PRN="|cat > '$VK_WORK/cmd.prn'" setsid "$VELTRA" src.nc src.274 /G /PS /PT >/dev/null 2>&1 \
  || vk_fail "command printer run: exit status $?"
cmp want.prn cmd.prn || vk_fail "command printer got: $(od -c cmd.prn | head -20)"

# A failing print command is reported but leaves the exit status alone.
piped_keys '\r\r' -- env VELTRA_PRN="|cat >/dev/null; exit 4" setsid "$VELTRA" src.nc src.274 /G /PS >/dev/null 2>&1 \
  || vk_fail "a failing print command changed the exit status to $?"

# A printer that is the source or the target (by name, through a link, or as another
# name of the file) is refused: status 1, and neither file changes.
cp src.274 want.274
ln -s src.nc link-to-src
for prn in src.nc "$VK_WORK/link-to-src" hard-to-target; do
  for print in /PS /PT; do
    # Each run puts a new target in place: the link goes to the one the run finds.
    ln -f src.274 hard-to-target
    status=0
    piped_keys '\r\r' -- env VELTRA_PRN="$prn" setsid "$VELTRA" src.nc src.274 /G $print >/dev/null 2>&1 || status=$?
    [ "$status" -eq 1 ] || vk_fail "printer $prn ($print): exit status $status"
    cmp -s src.nc <(printf '%%\nN10\tG01 {c}X1\n%%\n') || vk_fail "printer $prn ($print) changed the source"
    cmp -s src.274 want.274 || vk_fail "printer $prn ($print) changed the target"
  done
done
rm hard-to-target

# A printer under /dev that isn't there reads as an I/O error.
lp=/dev/shm/veltra-print-$$
rm -f "$lp"
trap 'rm -f "$lp"; vk_cleanup' EXIT
VK_ENV="VELTRA_PRN=$lp"
vk_start
vk_type "cd $VK_WORK && echo READY"
vk_wait_for '^READY'

# Waits until the whole frame stands in one capture: after a key the old window
# may still show while the next one is being drawn over it.
window_rows() {
  local want screen waited=0
  want=$'^║ {8}╔═+ PRINTER ERROR ═+╗.*\n║ {8}║ {9}LPT1 I/O error reported\\.  Status Error = 8X {8}║.*\n'
  want+=$'║ {8}║ {15}Please put the printer ON LINE\\. {14}║.*\n║ {8}║ {16}<A>bort, <I>gnore, or <R>etry {15}║'
  while screen=$(vk_screen | sed -n 20,23p); ! [[ "$screen" =~ $want ]]; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -lt 400 ] || vk_fail "no PRINTER ERROR window; rows 19-22 are:"$'\n'"$screen"
  done
}

# R with the printer still missing: the window again. I prints anyway (and fails),
# A drops the target; the failure is told after the stage and the run ends with 0.
vk_type "$VELTRA src.nc src.274 /G /PS /PT; echo EXIT=\$?"
vk_wait_for 'sucessfully stripped'
vk_send Enter
window_rows
vk_send x
sleep 0.3
window_rows
vk_send R
sleep 0.3
window_rows
vk_send I
window_rows
vk_send A
vk_wait_for 'cannot open: No such file or directory'
vk_expect_row 21 "^║ {8}║ {9}VELTRA unable to print on /dev/shm/veltra-print-"
vk_expect_row 22 '^║ {8}║ {5}cannot open: No such file or directory {17}║'
vk_send Enter
vk_wait_for '^EXIT=0'
[ ! -e "$lp" ] || vk_fail "a file was made for a missing printer"

# The printer turns up (here as a file) and Retry prints both listings.
vk_type "clear; $VELTRA src.nc src.274 /G /PS /PT; echo EXIT=\$?"
vk_wait_for 'sucessfully stripped'
vk_send Enter
window_rows
: > "$lp"
vk_send R
vk_wait_for '^EXIT=0'
cmp want.prn "$lp" || vk_fail "after Retry the printer got: $(od -c "$lp" | head -20)"

# The refusal as it is shown: in the printer error window's place.
ln -sf "$VK_WORK/src.274" "$lp"
vk_type "clear; $VELTRA src.nc src.274 /G /PS; echo EXIT=\$?"
vk_wait_for 'sucessfully stripped'
vk_send Enter
vk_wait_for 'It is the target file\.'
vk_expect_row 21 "^║ {8}║ {9}VELTRA unable to print on /dev/shm/veltra-print-"
vk_expect_row 22 '^║ {8}║ {5}It is the target file\. +║'
vk_send Enter
vk_wait_for '^EXIT=1'
cmp -s src.274 want.274 || vk_fail "the refused printer changed the target"
echo ok
