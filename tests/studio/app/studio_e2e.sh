#!/usr/bin/env bash
# End to end: Kolvane Studio on a copy of the shipped show in a real X server (run under
# xvfb-run), driven with pointer and key events.
#   studio_e2e.sh STUDIO SHOW_DIR OUTPUT_DIR [SCREENSHOT]
# Moves the play head by clicking in the timeline's ruler, selects the effect "title" by
# clicking its row in the timeline, types a new x into its Position in the inspector, adds a
# key of its Scale at the play head, saves with Ctrl+S, and checks that the description's
# diff is exactly those lines. Takes a
# screenshot of the window (copied to SCREENSHOT when given) that must hold a picture, and
# ends the studio with SIGTERM (a quit request, answered at once when nothing is unsaved).
# The studio tells where its widgets are with KOLVANE_STUDIO_TRACE.
set -u
. "$(dirname "$(readlink -f "$0")")/../../x_display.sh"
studio=$(readlink -f "$1")
material=$(readlink -f "$2")
out=$(readlink -m "$3")
copy_to=${4:-}
rm -rf "$out"
mkdir -p "$out/show"
export SDL_AUDIODRIVER=dummy KOLVANE_STUDIO_TRACE=1
unset SDL_VIDEODRIVER
err="$out/studio.stderr"
shot="$out/studio.png"

fail() { echo "FAIL: $*"; echo "--- studio output:"; cat "$err" 2>/dev/null; exit 1; }

for f in show.json show.mp3 show.keo "$material"/*.png "$material"/*.jpg; do
  cp "$material/$(basename "$f")" "$out/show/" || fail "no show material $f in $material"
done
cp "$out/show/show.json" "$out/show.json.before"

x_server_up || fail "the X server (${DISPLAY:-none}) did not answer"
"$studio" "$out/show/show.json" --size 1280x800 2>"$err" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

window=$(find_window '^Kolvane Studio' 300) || fail "the studio window did not appear"

# The centre (or a point at a fraction of the width) of a traced widget, window pixels.
place() { # name, fraction of the width (0.5 for the centre)
  for _ in $(seq 100); do
    local line
    line=$(grep -F "studio-trace $1 " "$err" | tail -1)
    if [ -n "$line" ]; then
      echo "$line" | awk -v f="$2" '{x0=$(NF-3); y0=$(NF-2); x1=$(NF-1); y1=$NF;
        printf "%d %d\n", x0 + (x1 - x0) * f, (y0 + y1) / 2}'
      return 0
    fi
    sleep 0.1
  done
  return 1
}
click() { # x y
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.4
}

# The play head to 20 beats of 164 (the title is on from 8b to 31b).
read -r x y < <(place "timeline-ruler" 0.122) || fail "no timeline ruler"
click "$x" "$y"
# The effect "title": layer 0, effect 0.
read -r x y < <(place "timeline-effect 0 0" 0.5) || fail "no timeline row for the effect title"
click "$x" "$y"
pointer="inspector /composition/layers/0/effects/0/gizmos/Transform/Position"
read -r x y < <(place "$pointer" 0.2) || fail "the inspector does not show the title's Position"
# Types the new x and saves; on a busy machine a frame can outlast the pauses between
# events and ImGui then misses one, so each step is tried again until the file changes.
saved_differs_from() { # file: waits up to 5 s for the saved description to differ from it
  for _ in $(seq 50); do
    cmp -s "$1" "$out/show/show.json" || return 0
    sleep 0.1
  done
  return 1
}
edit_and_save() {
  # Ctrl+click turns the drag into a text field with its text selected.
  xdotool mousemove --window "$window" "$x" "$y"
  sleep 0.3
  xdotool keydown ctrl
  sleep 0.2
  xdotool click 1
  sleep 0.3
  xdotool keyup ctrl
  sleep 0.5
  xdotool type --delay 120 "333"
  # Held over a frame or two: ImGui reads the key's state once a frame.
  xdotool keydown Return
  sleep 0.4
  xdotool keyup Return
  sleep 1
  xdotool key --window "$window" ctrl+s
  saved_differs_from "$out/show.json.before"
}
for attempt in 1 2 3 4; do
  edit_and_save && break
  echo "attempt $attempt: the Position was not saved, trying again"
done
cp "$out/show/show.json" "$out/show.json.position"
# A key of the title's Scale at the play head (its last key is at 14b).
read -r x y < <(place "inspector-key-add /composition/layers/0/effects/0/gizmos/Transform/Scale" 0.5) ||
  fail "the inspector has no key buttons for the title's Scale"
for attempt in 1 2 3 4; do
  click "$x" "$y"
  sleep 0.6
  xdotool key --window "$window" ctrl+s
  saved_differs_from "$out/show.json.position" && break
  echo "attempt $attempt: the key was not saved, trying again"
done
sleep 1
import -window "$window" "$shot" || fail "no screenshot"
kill -0 "$pid" 2>/dev/null || fail "the studio ended early"
kill -TERM "$pid"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the studio did not close on a quit request"
wait "$pid"
status=$?
trap - EXIT
[ "$status" = 0 ] || fail "exit code $status, expected 0"

diff "$out/show.json.before" "$out/show/show.json" >"$out/show.diff"
cat "$out/show.diff"
removed=$(grep -c '^<' "$out/show.diff")
added=$(grep -c '^>' "$out/show.diff")
# The Position's line, and the Scale's last key gains a comma and a new key after it
# (written in dump's form over four lines, at the play head's fraction of a beat).
[ "$removed" = 2 ] && [ "$added" = 6 ] || fail "the save changed $removed lines into $added, expected 2 into 6"
grep -q '^<                 "Position": \[320, 300\],$' "$out/show.diff" || fail "the changed line is not the title's Position"
grep -q '^>                 "Position": \[333, 300\],$' "$out/show.diff" || fail "the Position was not written as [333, 300]"
grep -q '^>                   {"time": "14b", "value": \[1.0, 1.0\], "tension": 0.5},$' "$out/show.diff" ||
  fail "the Scale's last key did not gain its comma"
grep -Eq '^>                     "time": "(19|20)(\.[0-9]+)?b",$' "$out/show.diff" || fail "no key of the Scale at the play head"
grep -q '^>                     "value": \[1, 1\]$' "$out/show.diff" || fail "the new key does not hold the Scale there"

colours=$(convert "$shot" -format %k info:) || fail "cannot read the screenshot"
echo "screenshot $shot: $colours colours"
[ "$colours" -gt 200 ] || fail "the screenshot has only $colours colours"
[ -n "$copy_to" ] && cp "$shot" "$copy_to"
echo "ok"
