#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, where it is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libncurses-dev libxxhash-dev libinih-dev libgensio-dev libwrap0-dev libgtest-dev libbenchmark-dev tmux python3 ser2net clang mandoc man-db dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${missing[@]}"
fi
