# veltra as a filter: "-" as the source reads standard input, "-" as the target (or
# /dev/stdout, /dev/stderr) writes the target there and nothing else; "--" ends the
# switches. Through pipes and redirections as a script uses them.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
cp "$SAMPLES/part.nc" part.nc
printf '%%\nN10 X1\n%%\nN20\n%%\n' > three.nc
"$VELTRA" part.nc want.274 /G < /dev/null > /dev/null 2>&1 || vk_fail "reference strip"
"$VELTRA" three.nc want3.274 /G < /dev/null > /dev/null 2> want3.err && vk_fail "three.nc: status 0"

# One case a row: the command (run by sh, no terminal) @ the file that must hold the
# target @ its exit status.
cases=(
  "\"\$VELTRA\" - - /G < part.nc | cat > out.274@out.274@0"
  "\"\$VELTRA\" part.nc - /G > out.274@out.274@0"
  "cat part.nc | \"\$VELTRA\" - out.274 /G@out.274@0"
  "\"\$VELTRA\" part.nc /dev/stdout /G | cat > out.274@out.274@0"
  "\"\$VELTRA\" part.nc /dev/stderr /G 2> out.274@out.274@0"
  "\"\$VELTRA\" /G -- -dash.nc@./-dash.274@0"
  "\"\$VELTRA\" - - /G < three.nc > out.274 2> err.txt@out.274@1"
)
cp part.nc ./-dash.nc
for c in "${cases[@]}"; do
  IFS='@' read -r cmd file want_status <<<"$c"
  rm -f out.274 ./-dash.274 err.txt
  status=0
  VELTRA="$VELTRA" setsid sh -c "$cmd" < /dev/null 2>> all.err || status=$?
  [ "$status" = "$want_status" ] || vk_fail "$cmd: status $status, expected $want_status"
  want=want.274
  [ "$want_status" = 0 ] || want=want3.274
  cmp -s "$want" "$file" || vk_fail "$cmd: $file differs: $(od -c "$file" | head -3)"
done
# The warning window's line went to standard error, not into the program (a stream
# is no file to name).
sed 's/^veltra: three\.nc: /veltra: /' want3.err | cmp -s - err.txt || vk_fail "three.nc's line: $(cat err.txt)"
# Appending keeps what was there: the stream is the shell's, never emptied.
echo kept > app.274
"$VELTRA" part.nc - /G < /dev/null >> app.274 2>/dev/null || vk_fail "appending: $?"
{ echo kept; cat want.274; } | cmp -s - app.274 || vk_fail "appending emptied the file"
# Standard output carries the program only: the bells and lines of a same-name
# warning go elsewhere.
"$VELTRA" part.nc - /PS /PT /G < /dev/null > out.274 2> err.txt || vk_fail "with listings: $?"
cmp -s want.274 out.274 || vk_fail "standard output holds more than the program"
# A lone "-" is a name, never a switch without a letter.
status=0
setsid "$VELTRA" - x.274 /G < /dev/null > /dev/null 2> err.txt || status=$?
! grep -q '^veltra: "$' err.txt || vk_fail "a stray veltra: \" line"

# On a terminal: the screen is drawn on it while the program goes down the pipe, the
# hold reading the terminal; with the target on the terminal itself, it shows the
# program as text and no screen.
vk_start
vk_type "cd $VK_WORK"
rm -f out.274
vk_begin "$VELTRA - - /G < part.nc | cat > out.274"
vk_wait_for 'sucessfully stripped'
vk_send Enter
vk_wait_status
vk_expect_status 0
cmp -s want.274 out.274 || vk_fail "on a terminal: the piped target differs"
vk_begin "$VELTRA part.nc - /G"
vk_wait_status
vk_expect_status 0
[ "$(tmux -L "$VK_SOCKET" display -p -t vk '#{alternate_on}')" = 0 ] || vk_fail "a screen over the target"
vk_screen | grep -q "^$(head -1 want.274 | tr -d '\r')\$" || vk_fail "the program is not shown"
echo ok
