#!/usr/bin/env bash
# Builds the browser version of TRIVORAM into a folder of static files,
# installing Debian's emscripten when it is missing.
#   scripts/web-build.sh [--serve [PORT]]
# The data files come from the native build's game directory (build/game,
# built first when missing; TRIVORAM_WEB_DATA names another one).  The site
# goes to build-web/site/ (TRIVORAM_WEB_BUILD names another build folder).
# --serve then serves it on http://127.0.0.1:PORT/ (default 8320).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
data=${TRIVORAM_WEB_DATA:-$here/build/game}
build=${TRIVORAM_WEB_BUILD:-$here/build-web}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

if ! command -v emcmake >/dev/null || ! command -v python3 >/dev/null; then
  echo "Installing: emscripten python3"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq emscripten python3
fi
# Debian's emscripten finds its JavaScript helpers among Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ ! -f "$data/mono.dat" ]; then
  if [ -n "${TRIVORAM_WEB_DATA:-}" ]; then
    echo "web-build: $data holds no data files" >&2
    exit 1
  fi
  "$here/scripts/setup.sh" "$here/build" -DCMAKE_BUILD_TYPE=Release -DTRIVORAM_SANITIZE=OFF
fi

# Run from inside another build, the make flags of that build are not ours.
unset MAKEFLAGS MFLAGS MAKELEVEL
# Small rather than fast: the download is what a player waits for.
emcmake cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DTRIVORAM_WEB_DATA="$data" >/dev/null
cmake --build "$build" -j "$jobs"
echo "The site is in $build/site/"

if [ "${1:-}" = --serve ]; then
  port=${2:-8320}
  echo "Serving it on http://127.0.0.1:$port/ (Ctrl+C ends)"
  cd "$build/site"
  exec python3 -m http.server "$port" --bind 127.0.0.1
fi
