#!/usr/bin/env bash
# Shared set-up of ./play and ./run-tests: install what a fresh Debian machine
# lacks, then configure and build one build directory.
#   setup.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev libgtest-dev)
if [ "${TRIVORAM_WITH_TEST_TOOLS:-0}" = 1 ]; then
  # The fuzz targets need clang with its sanitizer runtimes; the browser test
  # builds the site with emscripten and plays it in Chromium.
  packages+=(clang libclang-rt-14-dev emscripten chromium python3)
  # npm comes with some builds of node; Debian's own is a separate package.
  command -v npm >/dev/null || packages+=(npm)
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
extra=()
if [ "${TRIVORAM_WITH_TEST_TOOLS:-0}" = 1 ]; then
  # The browser test drives Chromium through playwright-core (one package,
  # no dependencies, no browser download), kept in the build directory.
  tools="$build/web-tools"
  pw_version=1.65.1
  if [ "$(cat "$tools/node_modules/playwright-core/package.json" 2>/dev/null |
        sed -n 's/.*"version": *"\([^"]*\)".*/\1/p')" != "$pw_version" ]; then
    echo "Installing: playwright-core $pw_version (npm, into $tools)"
    mkdir -p "$tools"
    npm install --prefix "$tools" --no-audit --no-fund --no-save --loglevel=error \
      "playwright-core@$pw_version"
  fi
  extra+=(-DTRIVORAM_WEB_TEST=ON)
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$here" -B "$build" "$@" "${extra[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
