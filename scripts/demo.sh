#!/usr/bin/env bash
# Sets up, builds, and strips the bundled sample program into /tmp/veltra-demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
out=/tmp/veltra-demo
mkdir -p "$out"
cp samples/part.nc "$out/part.nc"
status=0
./build/veltra "$out/part.nc" "$out/part.274" /G || status=$?
echo "veltra exit status: $status"
echo "--- $out/part.274 ---"
cat "$out/part.274"
exit "$status"
