# Shared helpers for the whole-program tests: a private tmux server at 80 x 25 with a
# plain shell, keys sent as a user types them, and waits for screen content.
set -euo pipefail
# The screens are read as UTF-8. A script that runs the programs in the locale it was
# started in sets VK_LOCALE=keep before sourcing this.
[ "${VK_LOCALE:-}" = keep ] || export LC_ALL=C.UTF-8
VK_SUPPORT=$(cd "$(dirname "$0")/../support" && pwd)
source "$VK_SUPPORT/piped_keys.sh"

VK_SOCKET="vk-test-$$-$RANDOM"
VK_WORK=$(mktemp -d)
export HOME="$VK_WORK"

vk_cleanup() {
  tmux -L "$VK_SOCKET" kill-server >/dev/null 2>&1 || true
  rm -rf "$VK_WORK" 2>/dev/null || { sleep 0.2; rm -rf "$VK_WORK"; }
}
trap vk_cleanup EXIT

vk_fail() {
  echo "FAIL: $*" >&2
  if tmux -L "$VK_SOCKET" has-session -t vk 2>/dev/null; then
    echo "--- screen ---" >&2
    vk_screen >&2 || true
  fi
  exit 1
}

# Starts the shell in tmux; TERM and locale as a user's terminal has them.
vk_start() {
  tmux -L "$VK_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s vk \
    "env -i HISTFILE= PATH=/usr/bin:/bin HOME=$VK_WORK TERM=xterm-256color LANG=C.UTF-8 ${VK_ENV:-} PS1='$ ' bash --norc --noprofile"
  tmux -L "$VK_SOCKET" set-option -g status off >/dev/null
  tmux -L "$VK_SOCKET" resize-window -t vk -x 80 -y 25 >/dev/null 2>&1 || true
  vk_wait_for '^\$'
}

vk_send() { tmux -L "$VK_SOCKET" send-keys -t vk "$@"; }
# Types a command line and Enter.
vk_type() { tmux -L "$VK_SOCKET" send-keys -t vk -l "$1"; tmux -L "$VK_SOCKET" send-keys -t vk Enter; }

vk_screen() { tmux -L "$VK_SOCKET" capture-pane -p -t vk; }
# One screen row (0-based), as captured.
vk_row() { vk_screen | sed -n "$(($1 + 1))p"; }
# Screen with attributes, for colour checks.
vk_screen_attrs() { tmux -L "$VK_SOCKET" capture-pane -p -e -t vk; }
# The colours in force where TEXT (a fixed string) first shows on ROW (0-based), as
# "FG BG" in ANSI numbers (-1 the terminal's own). The capture sends only changes, so
# the rows above count too; a blank's foreground is invisible and may differ.
vk_colours_at() {
  local row=$1 text=$2 prefix sgr fg=-1 bg=-1 p
  prefix=$(vk_screen_attrs | sed -n "1,$((row + 1))p")
  prefix=${prefix%%"$text"*}
  while read -r sgr; do
    sgr=${sgr#$'\e['}
    sgr=${sgr%m}
    IFS=';' read -ra params <<<"${sgr:-0}"
    for ((p = 0; p < ${#params[@]}; ++p)); do
      case ${params[p]} in
        0 | "") fg=-1 bg=-1 ;;
        3[0-7]) fg=$((params[p] - 30)) ;;
        9[0-7]) fg=$((params[p] - 90 + 8)) ;;
        39) fg=-1 ;;
        4[0-7]) bg=$((params[p] - 40)) ;;
        10[0-7]) bg=$((params[p] - 100 + 8)) ;;
        49) bg=-1 ;;
        38 | 48) [ "${params[p + 1]:-}" = 5 ] && { [ "${params[p]}" = 38 ] && fg=${params[p + 2]} || bg=${params[p + 2]}; p=$((p + 2)); } ;;
      esac
    done
  done < <(grep -oE $'\e\\[[0-9;]*m' <<<"$prefix")
  echo "$fg $bg"
}

# Waits until the screen shows the pattern (an extended regex), up to $2 seconds.
vk_wait_for() {
  local pattern=$1 limit=${2:-20} waited=0
  while ! vk_screen | grep -Eq -- "$pattern"; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -lt $((limit * 20)) ] || vk_fail "screen never showed: $pattern"
  done
}

vk_wait_gone() {
  local pattern=$1 limit=${2:-20} waited=0
  while vk_screen | grep -Eq -- "$pattern"; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -lt $((limit * 20)) ] || vk_fail "screen still shows: $pattern"
  done
}

vk_expect_row() {
  local row=$1 pattern=$2 line
  line=$(vk_row "$row")
  [[ "$line" =~ $pattern ]] || vk_fail "row $row is '$line', expected /$pattern/"
}

# The terminal settings after a program must be the shell's own again.
vk_stty() { vk_type "stty -g > $VK_WORK/stty.\$\$.$1; echo STTY-$1"; vk_wait_for "^STTY-$1"; }

# Types a command line (after clearing the screen) whose exit status lands in a file,
# so the screen the program leaves is not scrolled by the shell's own output;
# vk_wait_status waits for the status.
vk_begin() { rm -f "$VK_WORK/status"; vk_type "clear; $1; echo \$? > $VK_WORK/status"; }
vk_wait_status() {
  local waited=0
  while [ ! -s "$VK_WORK/status" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -lt 600 ] || vk_fail "no exit status"
  done
  VK_STATUS=$(cat "$VK_WORK/status")
}
# The same without the clearing, waiting for the status at once.
vk_run() {
  rm -f "$VK_WORK/status"
  vk_type "$1; echo \$? > $VK_WORK/status"
  vk_wait_status
}
vk_expect_status() { [ "$VK_STATUS" = "$1" ] || vk_fail "exit status $VK_STATUS, expected $1"; }
vk_cursor() { tmux -L "$VK_SOCKET" display -p -t vk '#{cursor_y},#{cursor_x}'; }
# Waits up to 5 seconds for the cursor to stand there: the text may show before the
# cursor's move reaches the terminal.
vk_expect_cursor() {
  local at waited=0
  while at=$(vk_cursor) && [ "$at" != "$1" ]; do
    sleep 0.05
    waited=$((waited + 1))
    [ "$waited" -lt 100 ] || vk_fail "cursor at $at, expected $1"
  done
}

# Runs a command with no terminal at all, in its own session, a few Enters on its
# standard input for any question; the status lands in VK_STATUS, its error output in
# $VK_WORK/batch.err.
vk_batch() {
  VK_STATUS=0
  piped_keys '\r\r\r' -- timeout 120 setsid "$@" >/dev/null 2>"$VK_WORK/batch.err" || VK_STATUS=$?
  [ "$VK_STATUS" -lt 124 ] || vk_fail "ended with status $VK_STATUS: $*"
}

# A machine tool on a pseudo-terminal (support/machine.py DIR ARGS...) in the
# background; returns once it has written its line's path into DIR.
machine_pid=
machine_start() {  # DIR ARGS...
  local dir=$1; shift
  mkdir -p "$dir"
  python3 "$VK_SUPPORT/machine.py" "$dir" "$@" &
  machine_pid=$!
  local waited=0
  while [ ! -s "$dir/path" ]; do
    sleep 0.05; waited=$((waited + 1))
    [ "$waited" -lt 200 ] || vk_fail "the machine never started"
  done
}
