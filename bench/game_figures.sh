#!/usr/bin/env bash
# Figures of whole games from the release build (build-release, made here when
# missing): headless wall time per game, monkey games per second on one core,
# peak memory headless and windowed (SDL's dummy video driver), then the CPU
# use while waiting for buzzers and while typing and the tick timing over 60 s
# (bench_play_figures).  The data files are copied to a scratch directory for
# every run; the build's game directory is never written.
#   bench/game_figures.sh [MONKEY_RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-40}
build="$here/build-release"
if [ ! -x "$build/trivoram" ] || [ ! -x "$build/bench/bench_play_figures" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j4 --target trivoram bench_play_figures game_data >/dev/null
fi
game="$build/game"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fresh_dir() {
  rm -rf "$scratch/dir" && mkdir "$scratch/dir"
  cp "$game"/*.dat "$game"/*.esi "$game"/*.kvq "$scratch/dir/"
}
# Sets played = games played, as every run starts with no flags.kv.
games_in() {
  od -An -v -tu2 -w2 "$1/flags.kv" | awk '$1 != 0 { n++ } END { print n + 0 }'
}

echo "machine: $(nproc) cores, $(uname -m)"
total_games=0
total_seconds=0
total_cpu=0
peak_headless=0
for seed in $(seq 1 "$runs"); do
  fresh_dir
  /usr/bin/time -f "%e %M %U %S" -o "$scratch/time" "$build/trivoram" --headless \
    --monkey "$seed" --dir "$scratch/dir" >/dev/null
  read -r seconds kb user system < "$scratch/time"
  games=$(games_in "$scratch/dir")
  total_games=$((total_games + games))
  total_seconds=$(echo "$total_seconds + $seconds" | bc -l)
  total_cpu=$(echo "$total_cpu + $user + $system" | bc -l)
  [ "$kb" -gt "$peak_headless" ] && peak_headless=$kb
done
echo "headless monkey runs: $runs runs, $total_games games in $total_seconds s on one core"
echo "  wall time per whole game: $(echo "scale=3; $total_seconds / $total_games" | bc -l) s" \
  "(CPU $(echo "scale=3; $total_cpu / $total_games" | bc -l) s; the rest is waiting for" \
  "the state files' fsync)"
echo "  games per second per core: $(echo "scale=2; $total_games / $total_seconds" | bc -l)"
echo "  peak memory headless: $peak_headless KB"

# A one-player game start to finish by key script and monkey, timed alone.
fresh_dir
printf 'wait 10\nkey 1\n' > "$scratch/one.keys"
/usr/bin/time -f "%e %M" -o "$scratch/time" "$build/trivoram" --headless --keys "$scratch/one.keys" \
  --monkey 7 --dir "$scratch/dir" >/dev/null
read -r seconds kb < "$scratch/time"
echo "  a one-player monkey run: $(games_in "$scratch/dir") game(s) in $seconds s, peak $kb KB"

# Windowed: the real backend on the dummy drivers plays in real time, so it
# runs 45 s (start-up, contestants, the first clues) and is then ended with
# SIGTERM; the game allocates nothing in play, so its peak is reached early.
fresh_dir
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy /usr/bin/time -f "%e %M" -o "$scratch/time" \
  "$build/trivoram" --monkey 5 --dir "$scratch/dir" >/dev/null 2>&1 &
timer=$!
sleep 45
kill -TERM "$(pgrep -P "$timer")" || true
wait "$timer" || true
read -r seconds kb < "$scratch/time"
echo "  peak memory windowed (dummy video driver), $seconds s of play: $kb KB"

"$build/bench/bench_play_figures"
