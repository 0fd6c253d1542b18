#!/usr/bin/env bash
# Sets up the machine, builds Kolvane and plays the embedded show.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
if [ ! -x build/app/kolvane ]; then
  echo "The player is not built yet: only the document core and its tests exist so far." >&2
  exit 1
fi
cd build/app
exec ./kolvane
