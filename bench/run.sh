#!/usr/bin/env bash
# Builds every benchmark in an optimised build folder of its own and runs them all, one
# after the other. Arguments are passed to every benchmark program (for instance
# --benchmark_min_time=0.5 or --benchmark_format=json).
#
#   bench/run.sh                     # build-bench/ beside the sources
#   KOLVANE_BENCH_DIR=/tmp/b bench/run.sh --benchmark_repetitions=3
#
# The scene text comparison needs assimp (libassimp-dev, installed here with the other
# packages); without it that benchmark reads with the keo reader only.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KOLVANE_BENCH_DIR:-$ROOT/build-bench}"
JOBS="${JOBS:-2}"

"$ROOT/scripts/setup.sh" libassimp-dev
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKOLVANE_TESTS=OFF -DKOLVANE_BENCH=ON >/dev/null
cmake --build "$BUILD" --target kv_benchmarks -j"$JOBS"

# Benchmarks that need a graphics device get Mesa's offscreen one; sound goes nowhere.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

status=0
while IFS= read -r program; do
  [ -n "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" "$@" || status=1
  echo
done < "$BUILD/bench/benchmarks.txt"
exit $status
