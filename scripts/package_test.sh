#!/usr/bin/env bash
# Builds the Debian package, installs it into this machine, checks the installed
# programs and manual pages, and removes it again. Needs root (CI runs as root).
set -euo pipefail
cd "$(dirname "$0")/.."
mandoc -Tlint man/veltra.1 man/kordix.1 man/veltra-machine.5
for page in man/veltra.1 man/kordix.1 man/veltra-machine.5; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man warnings in $page:"; echo "$warnings"; exit 1; }
done
prefix=$(mktemp -d)
cmake --install build --prefix "$prefix" >/dev/null
for f in bin/veltra bin/kordix share/man/man1/veltra.1 share/man/man1/kordix.1 share/man/man5/veltra-machine.5 \
  share/doc/veltra-kordix/examples/machines/fanuc-4800-7e2.conf \
  share/doc/veltra-kordix/examples/machines/haas-9600-8n1.conf lib/systemd/system/veltra-receive@.service; do
  [ -e "$prefix/$f" ] || { echo "cmake --install left out $f"; exit 1; }
done
rm -rf "$prefix"
(cd build && rm -f veltra-kordix_*.deb && cpack -G DEB >/dev/null)
deb=$(ls build/veltra-kordix_*.deb)
dpkg -i "$deb" >/dev/null
trap 'dpkg -r veltra-kordix >/dev/null' EXIT
[ "$(/usr/bin/veltra --version)" = "VELTRA Version 1.03" ]
[ "$(/usr/bin/kordix --version)" = "KORDIX Version 1.03" ]
man -w veltra | grep -q '/usr/share/man/man1/veltra.1'
man -w kordix | grep -q '/usr/share/man/man1/kordix.1'
man -w 5 veltra-machine | grep -q '/usr/share/man/man5/veltra-machine.5'
[ -f /usr/lib/systemd/system/veltra-receive@.service ] || [ -f /lib/systemd/system/veltra-receive@.service ]
echo "package ok: $deb"
