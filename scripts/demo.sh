#!/usr/bin/env bash
# Sets up, builds, and tries both programs on the bundled sample in /tmp/veltra-demo:
# veltra strips it, kordix renumbers a copy from 100 in steps of 5; both results are
# shown. The runs have no terminal (setsid), so nothing is drawn and no hold waits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
out=/tmp/veltra-demo
rm -rf "$out"
mkdir -p "$out"
cp samples/part.nc "$out/part.nc"
cp samples/part.nc "$out/copy.nc"
quiet() { setsid -w "$@" </dev/null; }

status=0
quiet ./build/veltra "$out/part.nc" "$out/part.274" /G || status=$?
echo "== veltra $out/part.nc $out/part.274 /G: exit status $status"
echo "--- $out/part.274 (the body only, no comments, CR LF line ends) ---"
tr -d '\r' <"$out/part.274"

kstatus=0
quiet ./build/kordix "$out/copy.nc" /S100 /I5 /R || kstatus=$?
echo
echo "== kordix $out/copy.nc /S100 /I5 /R: exit status $kstatus"
echo "--- changes in $out/copy.nc (the original is $out/copy.org) ---"
diff "$out/copy.org" "$out/copy.nc" || true
[ "$status" = 0 ] && [ "$kstatus" = 0 ]
