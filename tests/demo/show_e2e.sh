#!/usr/bin/env bash
# End to end: the program with the shipped show in a real X server (run under xvfb-run).
#   show_e2e.sh PROGRAM OUTPUT_DIR
# Chooses windowed play in the setup dialog, lets the show play for a few seconds, takes a
# screenshot of the show window, and ends the show with Escape. The screenshot must hold
# a picture (many colours, not one), and the program must have loaded the document and
# started its music without reporting an error.
set -u
. "$(dirname "$(readlink -f "$0")")/../x_display.sh"
program=$(readlink -f "$1")
out=$(readlink -m "$2")
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
err="$out/show-e2e.stderr"
shot="$out/show-e2e.png"
rm -f "$shot"

fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$err" 2>/dev/null; exit 1; }

x_server_up || fail "the X server (${DISPLAY:-none}) did not answer"

start_program "$program" "$err"

dialog=$(find_window '^Kolvane$' 150) || fail "the setup dialog did not appear"
sleep 0.5
play_windowed "$dialog"

show=$(find_window '^Lumivoke Player' 300) || fail "the show window did not appear"
# Twelve seconds in, the title stands over the aurora.
sleep 12
kill -0 "$pid" 2>/dev/null || fail "the program ended during the show"
import -window "$show" "$shot" || fail "no screenshot"
xdotool key --window "$show" Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Escape did not end the show"
wait "$pid"
status=$?
trap - EXIT
[ "$status" = 0 ] || fail "exit code $status, expected 0"

grep -q "Load Error\|cannot be created\|load failed" "$err" && fail "the document reported a load error"
grep -q "load music data from memory" "$err" || fail "the embedded music was not played"
colours=$(convert "$shot" -format %k info:) || fail "cannot read the screenshot"
echo "screenshot $shot: $colours colours"
[ "$colours" -gt 200 ] || fail "the screenshot has only $colours colours"
echo "ok"
