#!/usr/bin/env bash
# Takes the README's screenshots with the real program in a virtual X server (Xvfb):
# the setup dialog, then three moments of the shipped show played in a window.
#
#   scripts/screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
#
# BUILD_DIR defaults to ./build (the program is BUILD_DIR/app/kolvane, built with
# `cmake --build BUILD_DIR --target kolvane`); OUTPUT_DIR defaults to docs/ of the
# repository. Needs xvfb-run, xdotool and ImageMagick's import (scripts/setup.sh installs
# them). Writes setup-dialog.png, show-intro.png, show-drop.png and show-credits.png.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$repo/build}")
out=$(readlink -m "${2:-$repo/docs}")
program="$build/app/kolvane"

if [ -z "${KV_SCREENSHOTS_INSIDE_XVFB:-}" ]; then
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
  done
  [ -x "$program" ] || { echo "screenshots: no program at $program (build the kolvane target first)" >&2; exit 1; }
  export KV_SCREENSHOTS_INSIDE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out"
fi

mkdir -p "$out"
log=$(mktemp)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset SDL_VIDEODRIVER

# find_window, start_program and play_windowed, shared with the end-to-end tests.
. "$repo/tests/x_display.sh"

fail() { echo "screenshots: $*" >&2; cat "$log" >&2; exit 1; }

start_program "$program" "$log"
trap 'kill $pid 2>/dev/null || true; rm -f "$log"' EXIT

dialog=$(find_window '^Kolvane$' 150) || fail "the setup dialog did not appear"
sleep 1
import -window "$dialog" "$out/setup-dialog.png"

# Windowed play.
play_windowed "$dialog"

show=$(find_window '^Lumivoke Player' 300) || fail "the show window did not appear"
started=$(date +%s%3N)

# Seconds after the show window appeared (the music, the show's clock, starts with it).
shoot() { # seconds, file
  local due=$(( started + $1 * 1000 ))
  while [ "$(date +%s%3N)" -lt "$due" ]; do sleep 0.05; done
  kill -0 "$pid" 2>/dev/null || fail "the program ended before $1 s"
  import -window "$show" "$out/$2"
  echo "screenshots: $out/$2"
}
shoot 11 show-intro.png
shoot 36 show-drop.png
shoot 55 show-credits.png

xdotool key --window "$show" Escape
wait "$pid" || true
echo "screenshots: $out/setup-dialog.png"
