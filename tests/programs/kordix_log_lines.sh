# kordix in a loop's log: with standard error a file or a pipe, every message after
# the banner is a line of its own, ended, that names the program's file, the text
# itself as on the screen; a count line on the same stream keeps a line of its own.
# One case a row: file | its content (printf) | status | the lines after the banner
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
banner=$'KORDIX\tVersion 1.03\n   Free software for the shop floor.  Use at your own risk.\n'
cases=(
  "good.nc|%%\nN5 X1\n%%\n|0|kordix: good.nc: Backing up source file...\nkordix: good.nc: Renumbering source file...\n"
  "open.nc|%%\nN5 X1\n|10|kordix: open.nc: Backing up source file...\nkordix: open.nc: Renumbering source file...\nkordix: open.nc: Unexpected End of File:  Expecting 2nd \"%%\".\t\n"
  "none.nc||2|kordix: none.nc: Unable to open source file none.nc for reading.\nkordix: none.nc: Terminating KORDIX.\n"
  "jump.nc|%%\nN1 GOTO 5\nN5 X1\n%%\n|0|kordix: jump.nc: Backing up source file...\nkordix: jump.nc: Renumbering source file...\nkordix: jump.nc: Warning: 1 references to block numbers were not changed (line 2: GOTO 5).  Use --targets.\n"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file content want_status want <<<"$c"
  [ "$file" = none.nc ] || printf "$content" > "$file"
  set +e
  "$KORDIX" "$file" /R < /dev/null 2>&1 >/dev/null | cat > err.txt
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" = "$want_status" ] || vk_fail "$file: status $status, expected $want_status"
  { printf '%s' "$banner"; printf "$want"; } > want.txt
  cmp -s want.txt err.txt || vk_fail "$file: standard error was: $(cat -A err.txt)"
done

# Both streams into one file: the count line is not glued to a message.
printf '%%\nN5 X1\n%%\n' > both.nc
"$KORDIX" both.nc /R < /dev/null > both.txt 2>&1 || vk_fail "both.nc: $?"
grep -qx 'kordix: both.nc: Renumbering source file...' both.txt || vk_fail "both streams: $(cat -A both.txt)"
grep -qx '1 lines sucessfully renumbered.' both.txt || vk_fail "both streams: $(cat -A both.txt)"
echo ok
