#!/usr/bin/env bash
# Sets up the machine, builds Kolvane with its tests and runs the whole test suite.
# KOLVANE_SANITIZE=1 builds and tests with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

build=build
flags=()
if [ "${KOLVANE_SANITIZE:-0}" = 1 ]; then
  build=build-asan
  flags+=(-DKOLVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
