#!/usr/bin/env bash
# Benchmarks: veltra and kordix against the plain copy on a large generated program,
# peak memory, the serial line into a pseudo-terminal, the menu's terminal bytes, and
# the microbenchmarks of the passes. Prints medians and ratios. Not a test: the
# figures depend on the machine and on what else runs on it.
#
#   bash scripts/bench.sh
#
# Environment: RUNS (runs per figure, default 7), SIZE (default 200M), BIG_SIZE (the
# memory check's large file, default 2G; 0 skips it), BUILD_DIR (default build-release).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/${BUILD_DIR:-build-release}
runs=${RUNS:-7}
size=${SIZE:-200M}
big_size=${BIG_SIZE:-2G}

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target veltra kordix gen_program peak_rss >/dev/null
cmake --build "$build" --target passes_bench >/dev/null 2>&1 || true
cmake --build "$build" --target screen_bytes >/dev/null 2>&1 || true
veltra=$build/veltra
kordix=$build/kordix
gen=$build/bench/gen_program
peak_rss=$build/bench/peak_rss

# A tmpfs folder where there is one (no disk under the figures), and one on the disk.
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
    mem=$(mktemp -d /dev/shm/vk-bench.XXXXXX)
else
    mem=$(mktemp -d)
fi
disk=$(mktemp -d "$build/bench-disk.XXXXXX")
trap 'rm -rf "$mem" "$disk"' EXIT
printf '\n' >"$mem/enter"  # cuts the hold after the success message short

# Every run of the programs: no controlling terminal (nothing is drawn), Enter on
# standard input, output dropped.
run_quiet() { setsid -w "$@" <"$mem/enter" >/dev/null 2>&1; }

now_us() { echo $(($(date +%s%N) / 1000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }

# compare LABEL PREP CMD_A CMD_B: RUNS alternating timed runs of the two shell
# commands in the current folder, each after the untimed PREP (one warm-up of each
# first); sets a_us, b_us to the medians.
compare() {
    local label=$1 prep=$2 cmd_a=$3 cmd_b=$4 i s
    local ta=() tb=()
    eval "$prep"; eval "$cmd_a"; eval "$prep"; eval "$cmd_b"
    for ((i = 0; i < runs; ++i)); do
        eval "$prep"; s=$(now_us); eval "$cmd_a"; ta+=($(($(now_us) - s)))
        eval "$prep"; s=$(now_us); eval "$cmd_b"; tb+=($(($(now_us) - s)))
    done
    a_us=$(printf '%s\n' "${ta[@]}" | median)
    b_us=$(printf '%s\n' "${tb[@]}" | median)
    printf '  %-44s %10s %10s   %s x\n' "$label" "$(ms "$a_us")" "$(ms "$b_us")" "$(ratio "$b_us" "$a_us")"
}

echo "== machine: $(nproc) cores; $runs runs each, medians; program $size"
"$gen" "$mem/pristine.nc" "$size"
bytes=$(stat -c %s "$mem/pristine.nc")
cp "$mem/pristine.nc" "$disk/pristine.nc"

echo "== whole programs                              copy     program   ratio"
declare -A fig
for where in mem disk; do
    cd "${!where}"
    cp pristine.nc big.nc
    cat big.nc >/dev/null  # in the page cache
    compare "veltra /G vs cat ($where)" ":" \
        "cat big.nc > copy" \
        "run_quiet $veltra big.nc big.274 /G"
    fig[strip_$where]="$a_us $b_us"
    compare "kordix /R vs two cp ($where)" "cp pristine.nc big.nc" \
        "cp big.nc a && cp a big.nc" \
        "run_quiet $kordix big.nc /R"
    fig[renum_$where]="$a_us $b_us"
    # --check reads the program once and writes nothing: against one copy of it.
    compare "kordix --check vs cp ($where)" ":" \
        "cp big.nc a" \
        "run_quiet $kordix --check big.nc || true"
    fig[check_$where]="$a_us $b_us"
    rm -f copy a big.274 big.org
done
cd "$mem"

# A restart near the end (the tenth block from the last): the program read up to it for
# the state, then stripped from it, against stripping the whole.
cp pristine.nc big.nc
near_end=$(tail -n 11 big.nc | head -n 1 | cut -d' ' -f1)
compare "veltra --from $near_end vs /G" ":" \
    "run_quiet $veltra big.nc big.274 /G" \
    "run_quiet $veltra big.nc big.274 /G --from $near_end"
fig[restart]="$a_us $b_us"
rm -f big.274

# kordix following a thousand references (the backup read for them and their blocks,
# then rewritten) against the plain run, which reads the text once (the rewrite), on
# tmpfs and on the disk.
"$gen" refs.nc "$size" 1000
cp refs.nc "$disk/refs.nc"
for where in mem disk; do
    cd "${!where}"
    cat refs.nc >/dev/null
    label="kordix --targets vs /R, 1000 refs"
    [ "$where" = disk ] && label="$label (disk)"
    compare "$label" "cp refs.nc big.nc" \
        "run_quiet $kordix big.nc /S100 /I5 /R" \
        "run_quiet $kordix --targets big.nc /S100 /I5 /R"
    fig[targets_$where]="$a_us $b_us"
    rm -f big.nc big.org
done
rm -f "$disk/refs.nc"
cd "$mem"
cp refs.nc big.nc
run_quiet "$peak_rss" rss.t "$kordix" --targets big.nc /S100 /I5 /R
printf '  %-44s %s KiB peak resident   target <= 8192\n' "kordix --targets" "$(cat rss.t)"
fig[rss_targets]=$(cat rss.t)
rm -f a big.nc big.org refs.nc

# veltra --compare of two 200 MB programs against cmp of the same files: the same
# bytes (found by the byte comparison), and the program against its kordix
# renumbering (every block number changed: read word by word through the reader).
# cmp always reads two whole files of the same bytes (on the renumbered pair it
# would stop at the first byte that differs).
cp pristine.nc big.nc
cp pristine.nc same.nc
cp pristine.nc renum.nc
run_quiet "$kordix" renum.nc /S100 /I5 /R
compare "veltra --compare vs cmp, same bytes" ":" \
    "cmp big.nc same.nc" \
    "$veltra --compare big.nc same.nc"
fig[compare_same]="$a_us $b_us"
compare "veltra --compare vs cmp, renumbered" ":" \
    "cmp big.nc same.nc" \
    "$veltra --compare big.nc renum.nc"
fig[compare_renum]="$a_us $b_us"
"$peak_rss" rss.cmp "$veltra" --compare big.nc renum.nc >/dev/null
printf '  %-44s %s KiB peak resident   target <= 8192\n' "veltra --compare, renumbered" "$(cat rss.cmp)"
fig[rss_compare]=$(cat rss.cmp)
rm -f big.nc same.nc renum.nc renum.org rss.cmp

echo "== peak resident size (KiB)"
peak() {  # peak FILE: both programs on it, kordix --check (block numbers kept as runs),
          # kordix --targets, and veltra --compare of the program and its renumbering
    cp "$1" big.nc
    run_quiet "$peak_rss" rss.v "$veltra" big.nc big.274 /G
    rm -f big.274
    run_quiet "$peak_rss" rss.c "$kordix" --check big.nc || true  # notes and faults aside
    run_quiet "$peak_rss" rss.k "$kordix" big.nc /R
    # big.org is the program now, big.nc its renumbering.
    "$peak_rss" rss.m "$veltra" --compare big.org big.nc >/dev/null || true
    cp "$1" big.nc
    run_quiet "$peak_rss" rss.t "$kordix" --targets big.nc /S100 /I5 /R || true
    rm -f big.org
    printf '  %-10s veltra %6s   kordix %6s   kordix --check %6s\n' "$2" "$(cat rss.v)" "$(cat rss.k)" "$(cat rss.c)"
    printf '  %-10s kordix --targets %6s   veltra --compare, renumbered %6s\n' "$2" "$(cat rss.t)" "$(cat rss.m)"
    fig[rss_$2]="$(cat rss.v) $(cat rss.k)"
    fig[rss_check_$2]=$(cat rss.c)
    fig[rss_more_$2]="$(cat rss.t) $(cat rss.m)"
}
peak pristine.nc "$size"
if [ "$big_size" != 0 ]; then
    "$gen" huge.nc "$big_size"
    peak huge.nc "$big_size"
    rm -f huge.nc big.nc
fi

echo "== serial line (/X into a pseudo-terminal)"
"$gen" serial.nc 32M
rates=()
for ((i = 0; i < runs; ++i)); do
    read -r n secs < <(python3 "$root/bench/pty_bench.py" serial "$veltra" serial.nc)
    rates+=("$(awk -v n="$n" -v s="$secs" 'BEGIN { printf "%.0f", n / s }')")
done
rate=$(printf '%s\n' "${rates[@]}" | median)
# 115200 baud with 8 data bits, no parity, one stop bit: 11520 bytes a second.
printf '  %.1f MB/s, %s x a 115200-baud line\n' "$(awk -v r="$rate" 'BEGIN { print r / 1e6 }')" \
    "$(awk -v r="$rate" 'BEGIN { printf "%.0f", r / 11520 }')"
fig[serial]=$rate
# With the program's own XON/XOFF (a look at the line every 16 bytes).
"$gen" serial_flow.nc 8M
rates=()
for ((i = 0; i < runs; ++i)); do
    read -r n secs < <(python3 "$root/bench/pty_bench.py" serial "$veltra" serial_flow.nc xonxoff)
    rates+=("$(awk -v n="$n" -v s="$secs" 'BEGIN { printf "%.0f", n / s }')")
done
flow_rate=$(printf '%s\n' "${rates[@]}" | median)
printf '  VELTRA_FLOW=xonxoff: %.1f MB/s, %s x a 115200-baud line\n' "$(awk -v r="$flow_rate" 'BEGIN { print r / 1e6 }')" \
    "$(awk -v r="$flow_rate" 'BEGIN { printf "%.0f", r / 11520 }')"

echo "== serial line through ser2net on loopback (a pseudo-terminal as its device)"
# Raw TCP has no line time to wait for; RFC 2217 reports the server's 4000000 baud,
# whose time the finish waits for (about 10 s for 4 MB), so it gets the smaller file.
"$gen" net_small.nc 4M
for kind in tcp rfc2217; do
    file=serial.nc
    [ "$kind" = rfc2217 ] && file=net_small.nc
    rates=()
    for ((i = 0; i < runs; ++i)); do
        read -r n secs < <(python3 "$root/bench/pty_bench.py" network "$veltra" "$file" "$kind")
        rates+=("$(awk -v n="$n" -v s="$secs" 'BEGIN { printf "%.0f", n / s }')")
    done
    net_rate=$(printf '%s\n' "${rates[@]}" | median)
    printf '  %s: %.1f MB/s, %s of the straight send into a pseudo-terminal\n' "$kind" \
        "$(awk -v r="$net_rate" 'BEGIN { print r / 1e6 }')" "$(ratio "$net_rate" "$rate")"
done

echo "== terminal bytes (80 x 25, xterm-256color, UTF-8)"
cp "$root/samples/part.nc" part.nc
read -r first update < <(python3 "$root/bench/pty_bench.py" frames "$veltra" part.nc menu)
printf '  start-up up to the menu %s bytes; one-value update (key C) %s bytes\n' "$first" "$update"
# The menu's screen drawn in full from a cleared terminal, and the same update, by
# our renderer and by ncurses.
repaint="- - - -"
if [ -x "$build/bench/screen_bytes" ]; then
    repaint=$("$build/bench/screen_bytes" menu.first menu.update)
    read -r ours curses ours_update curses_update <<<"$repaint"
    printf '  full repaint of the menu %s bytes (ncurses %s); update %s bytes (ncurses %s)\n' \
        "$ours" "$curses" "$ours_update" "$curses_update"
else
    echo "  (ncursesw missing: no comparison with ncurses)"
fi

echo "== microbenchmarks (in-memory data)"
if [ -x "$build/bench/passes_bench" ]; then
    "$build/bench/passes_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
        2>/dev/null | awk '/_median/ { sub("_median", "", $1); for (i = 2; i <= NF; ++i) if ($i ~ /bytes_per_second/) { sub("bytes_per_second=", "", $i); printf "  %-22s %s\n", $1, $i } }'
else
    echo "  (Google Benchmark missing: libbenchmark-dev)"
fi

echo "== summary"
printf '  %-34s %s\n' \
    "stripping / cat (tmpfs, disk)" "$(ratio ${fig[strip_mem]#* } ${fig[strip_mem]% *}) $(ratio ${fig[strip_disk]#* } ${fig[strip_disk]% *})   target <= 1.25" \
    "renumbering / two cp (tmpfs, disk)" "$(ratio ${fig[renum_mem]#* } ${fig[renum_mem]% *}) $(ratio ${fig[renum_disk]#* } ${fig[renum_disk]% *})   target <= 1.25" \
    "--check / cp (tmpfs, disk)" "$(ratio ${fig[check_mem]#* } ${fig[check_mem]% *}) $(ratio ${fig[check_disk]#* } ${fig[check_disk]% *})   target <= 1" \
    "restart near the end / stripping" "$(ratio ${fig[restart]#* } ${fig[restart]% *})   target <= 1.5" \
    "compare / cmp (same bytes, renumbered); peak RSS KiB" "$(ratio ${fig[compare_same]#* } ${fig[compare_same]% *}) $(ratio ${fig[compare_renum]#* } ${fig[compare_renum]% *}); ${fig[rss_compare]}   target <= 2, <= 8192" \
    "--targets / plain run (tmpfs, disk); peak RSS KiB" "$(ratio ${fig[targets_mem]#* } ${fig[targets_mem]% *}) $(ratio ${fig[targets_disk]#* } ${fig[targets_disk]% *}); ${fig[rss_targets]}   target <= 1.5, <= 8192" \
    "peak RSS KiB veltra, kordix" "${fig[rss_$size]}${fig[rss_$big_size]:+ / ${fig[rss_$big_size]}}   target <= 8192" \
    "peak RSS KiB kordix --check" "${fig[rss_check_$size]}${fig[rss_check_$big_size]:+ / ${fig[rss_check_$big_size]}}   target <= 8192" \
    "peak RSS KiB --targets, --compare" "${fig[rss_more_$size]}${fig[rss_more_$big_size]:+ / ${fig[rss_more_$big_size]}}   target <= 8192" \
    "serial / 115200 baud" "$(awk -v r="$rate" 'BEGIN { printf "%.0f", r / 11520 }')   target >= 50" \
    "serial, own XON/XOFF / 115200 baud" "$(awk -v r="$flow_rate" 'BEGIN { printf "%.0f", r / 11520 }')   target >= 50" \
    "first frame, update (bytes)" "$first $update   target <= 8192, <= 256" \
    "repaint, ncurses, update, ncurses" "$repaint   target repaint <= ncurses"
echo "  ($bytes bytes of program; $(nproc) cores)"
