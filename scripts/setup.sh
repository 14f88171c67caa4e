#!/usr/bin/env bash
# Shared set-up of ./play and ./run-tests: install what a fresh Debian machine
# lacks, then configure and build one build directory.
#   setup.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev libgtest-dev)
if [ "${TRIVORAM_WITH_TEST_TOOLS:-0}" = 1 ]; then
  # The fuzz targets need clang with its sanitizer runtimes.
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

build="$1"; shift
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$build" "$@" >/dev/null
cmake --build "$build" -j "$jobs"
