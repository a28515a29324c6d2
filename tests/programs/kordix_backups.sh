# What becomes of an existing backup: replaced by default (and with none/off), kept
# as NAME.~N~ (numbered/t, also from VERSION_CONTROL), as NAME~ (simple/never), or
# as numbered ones already are (existing/nil), as GNU cp keeps them.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
fail() { vk_fail "$@"; }
program() { printf '%%\r\nN%d X%d\r\n%%\r\n' "$1" "$1"; }
# Three runs, each on a new program k written to part.nc first; then the backups.
# Arguments: variables for the environment, --, options for kordix.
three_runs() {
  local vars=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  rm -f part.*
  for k in 1 2 3; do
    program "$k" > part.nc
    status=0
    env -u VERSION_CONTROL "${vars[@]}" setsid "$KORDIX" part.nc /R "$@" </dev/null >/dev/null 2>err || status=$?
    [ "$status" -eq 0 ] || fail "$* run $k: status $status: $(cat err)"
  done
  for f in part.org*; do printf '%s=%s ' "$f" "$(sed -n 2p "$f" | tr -d '\r')"; done
}
# what | environment and arguments | the backups after three runs
while IFS='|' read -r what args want; do
  [ -n "$what" ] || continue
  got=$(three_runs $args)
  [ "$got" = "$want" ] || fail "$what: $got, not $want"
done <<'EOT'
default|--|part.org=N3 X3 
none|-- --backup=none|part.org=N3 X3 
off|-- --backup=off|part.org=N3 X3 
numbered|-- --backup=numbered|part.org=N3 X3 part.org.~1~=N1 X1 part.org.~2~=N2 X2 
t|-- --backup=t|part.org=N3 X3 part.org.~1~=N1 X1 part.org.~2~=N2 X2 
VERSION_CONTROL alone|VERSION_CONTROL=numbered --|part.org=N3 X3 part.org.~1~=N1 X1 part.org.~2~=N2 X2 
--backup takes VERSION_CONTROL|VERSION_CONTROL=simple -- --backup|part.org=N3 X3 part.org~=N2 X2 
--backup over VERSION_CONTROL|VERSION_CONTROL=simple -- --backup=numbered|part.org=N3 X3 part.org.~1~=N1 X1 part.org.~2~=N2 X2 
simple|-- --backup=simple|part.org=N3 X3 part.org~=N2 X2 
never|-- --backup=never|part.org=N3 X3 part.org~=N2 X2 
existing, none numbered yet|-- --backup=existing|part.org=N3 X3 part.org~=N2 X2 
nil, none numbered yet|-- --backup|part.org=N3 X3 part.org~=N2 X2 
EOT
# existing with numbered backups there: numbered from the highest on.
rm -f part.*
program 7 > part.org.~4~
program 8 > part.org
program 9 > part.nc
setsid "$KORDIX" part.nc /R --backup=nil </dev/null >/dev/null 2>err || fail "existing with numbered ones: $(cat err)"
[ "$(sed -n 2p part.org.~5~ | tr -d '\r')" = "N8 X8" ] && [ ! -e part.org~ ] || fail "existing with numbered ones: $(ls part.*)"
# The first run has nothing to keep.
rm -f part.*
program 1 > part.nc
setsid "$KORDIX" part.nc /R --backup=numbered </dev/null >/dev/null 2>err || fail "numbered, first run: $(cat err)"
[ "$(ls part.* | tr '\n' ' ')" = "part.nc part.org " ] || fail "numbered, first run: $(ls part.*)"
# A word GNU doesn't know: refused before anything is done, on the command line as an
# unknown option, from VERSION_CONTROL for a plain --backup as a bad argument.
status=0
setsid "$KORDIX" part.nc /R --backup=sometimes </dev/null >/dev/null 2>err || status=$?
[ "$status" -eq 14 ] || fail "--backup=sometimes: status $status"
grep -qF "kordix: unknown option '--backup=sometimes'" err || fail "--backup=sometimes said $(cat err)"
status=0
VERSION_CONTROL=sometimes setsid "$KORDIX" part.nc /R --backup </dev/null >/dev/null 2>err || status=$?
[ "$status" -eq 1 ] || fail "VERSION_CONTROL=sometimes with --backup: status $status"
grep -qF "KORDIX: invalid argument 'sometimes' for --backup" err || fail "VERSION_CONTROL=sometimes said $(cat err)"
[ "$(ls part.* | tr '\n' ' ')" = "part.nc part.org " ] || fail "a refused word changed files: $(ls part.*)"
echo ok
