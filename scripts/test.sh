#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and program tests, the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzz run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

# The same unit tests with the sanitizers: any report fails the run.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_SANITIZE=ON >/dev/null
cmake --build build-asan --target unit_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  VK_CORPUS="$PWD/tests/corpus" build-asan/tests/unit_tests --gtest_brief=1

# The fuzz targets: their kept corpora replayed, then a few seconds of new inputs each.
bash scripts/fuzz.sh "${VK_FUZZ_SECONDS:-8}"
