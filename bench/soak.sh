#!/usr/bin/env bash
# The monkey soak of the test suite made long: N whole monkey runs (default
# 10,000) of the sanitizer build, each checked as in tests/soak_test.cpp, side
# by side on W workers (default: every core).  Prints the games played, games
# per second per worker, and every failure with its seed.
#   bench/soak.sh [RUNS] [WORKERS] [FIRST_SEED]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10000}
workers=${2:-$(nproc)}
first=${3:-1}
build="$here/build-test"
if [ ! -x "$build/tests/trivoram_tests" ]; then
  echo "build the sanitizer build first (./run-tests)" >&2
  exit 2
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "soak: $runs monkey runs from seed $first on $workers workers ($(nproc) cores)"
start=$(date +%s)
set +e
TRIVORAM_SOAK_GAMES=$runs TRIVORAM_SOAK_WORKERS=$workers TRIVORAM_SOAK_FIRST_SEED=$first \
  "$build/tests/trivoram_tests" --gtest_filter='MonkeySoak.*' 2>&1 |
  grep -E '^soak:|FAILED seed|Failure|seed [0-9]+|^  |PASSED|FAILED'
status=${PIPESTATUS[0]}
set -e
echo "wall time: $(( $(date +%s) - start )) s; status $status"
exit "$status"
