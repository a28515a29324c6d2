#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# into build-fuzz, replays each kept corpus in tests/fuzz/corpus/<target>/, then fuzzes
# every target for the given seconds (default 10), all at once. New inputs go to a
# scratch copy of the corpus; a failing input is printed with its path, to be kept in
# the corpus as a regression case once the fault is fixed.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
root=$PWD
build=$root/build-fuzz

# libFuzzer's runtime comes with clang's compiler-rt package, only recommended by clang.
fuzzer_links() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null >/dev/null 2>&1
}
if ! fuzzer_links; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "libclang-rt-$major-dev" >/dev/null
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVK_FUZZ=ON -DBUILD_TESTING=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$build" >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

targets=()
for exe in "$build"/tests/fuzz/*_fuzz; do
  [ -x "$exe" ] && targets+=("$(basename "$exe" _fuzz)")
done

# One target: the kept corpus replayed, then a timed run on a scratch copy of it.
fuzz_one() {
  local name=$1 exe=$build/tests/fuzz/$1_fuzz kept=$root/tests/fuzz/corpus/$1
  local work=$scratch/$name log=$scratch/$name.log
  mkdir -p "$work/corpus" "$work/crash"
  [ -d "$kept" ] && cp "$kept"/* "$work/corpus/" 2>/dev/null || true
  {
    if [ -d "$kept" ]; then "$exe" -runs=0 "$kept"/* || return 1; fi
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$work/crash/" -print_final_stats=1 "$work/corpus"
  } >"$log" 2>&1
}

pids=()
for name in "${targets[@]}"; do
  fuzz_one "$name" &
  pids+=($!)
done
passed=0 failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    runs=$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$scratch/$name.log" | grep -Eo '[0-9]+$' || echo '?')
    echo "fuzz $name: ok, $runs inputs in ${seconds}s"
  else
    failed=$((failed + 1))
    echo "fuzz $name: FAILED" >&2
    tail -40 "$scratch/$name.log" >&2
    for f in "$scratch/$name"/crash/*; do
      [ -e "$f" ] || continue
      keep=$root/tests/fuzz/corpus/$name/regress-$(basename "$f")
      cp "$f" "$keep.new"
      echo "failing input copied to $keep.new: keep it (without .new) once fixed" >&2
    done
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
