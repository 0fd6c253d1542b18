#!/usr/bin/env bash
# Sets up the machine, builds the player and kvtool (not the tests and benchmarks) and
# plays the embedded show in a window, after the setup dialog. Without a display (no X or Wayland server) it renders the show with its
# music to a video file instead, with kvtool and ffmpeg, and prints where the file is.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build >/dev/null
# Only what playing needs: the tests and benchmarks are built by scripts/test.sh.
cmake --build build --target kv_play -j"$(nproc)"
if [ ! -x build/app/kolvane ]; then
  echo "The player is not built: see the build output above." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  video="$PWD/build/kolvane-show.mp4"
  echo "No display: rendering the show to $video (a minute or two)..." >&2
  SDL_VIDEODRIVER=offscreen build/tools/kvtool render build/demo/show/show.dmo -o "$video" --data build/app/data
  echo "The show is in $video"
  exit 0
fi
cd build/app
exec ./kolvane
