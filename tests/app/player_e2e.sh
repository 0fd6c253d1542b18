#!/usr/bin/env bash
# End-to-end checks of a real player program in a real X server (run under xvfb-run):
#   player_e2e.sh CASE PROGRAM OUTPUT_DIR
# CASE: dialog-exit, dialog-escape, play-windowed, escape-show, no-device.
# The program runs from its own directory (plug-ins come from its "data" folder).
set -u
. "$(dirname "$(readlink -f "$0")")/../x_display.sh"
case_name=$1
program=$(readlink -f "$2")
out=$(readlink -f "$3")
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
err="$out/$case_name.stderr"

fail() { echo "FAIL ($case_name): $*"; echo "--- program output:"; cat "$err" 2>/dev/null; exit 1; }

now() { date +%s%3N; }
ms_since() { echo $(( $(now) - $1 )); }

x_server_up || fail "the X server (${DISPLAY:-none}) did not answer"

start_program "$program" "$err"

dialog=$(find_window '^Kolvane$' 100) || fail "the setup dialog did not appear (X server: $(xdotool getdisplaygeometry 2>&1))"
sleep 0.5
# Positions in the dialog: 2 pixels per dialog unit.
click() { xdotool mousemove --window "$dialog" "$1" "$2" click 1; }
uncheck_fullscreen() { click 12 480; sleep 0.3; }
press_play() { click 270 478; }

case $case_name in
dialog-exit|dialog-escape)
  import -window root "$out/setup-dialog.png" || fail "no screenshot"
  if [ "$case_name" = dialog-exit ]; then click 364 478; else xdotool key Escape; fi
  wait "$pid"; status=$?
  [ "$status" = 0 ] || fail "exit code $status, expected 0"
  # A loading window, once shown, always goes on to load the music and create the
  # device before the program can end, so neither message may appear.
  grep -q "load music data\|Device Create" "$err" && fail "the show started"
  ;;
play-windowed|escape-show)
  uncheck_fullscreen
  start=$(now)
  press_play
  sleep 0.4
  import -window root "$out/loading-window.png"
  if [ "$case_name" = escape-show ]; then
    sleep 2.5
    import -window root "$out/show.png"
    xdotool key Escape
  fi
  wait "$pid"; status=$?
  elapsed=$(ms_since "$start")
  [ "$status" = 0 ] || fail "exit code $status, expected 0"
  grep -q "Device Create" "$err" || fail "no device was created"
  if [ "$case_name" = play-windowed ]; then
    # One second of loading window, then the show until its end time.
    (( elapsed >= ${E2E_SHOW_MS:-4000} + 900 )) || fail "ended after $elapsed ms, before the show's end"
  else
    (( elapsed < 10000 )) || fail "Escape did not end the show ($elapsed ms)"
  fi
  ;;
no-device)
  uncheck_fullscreen
  press_play
  # Close each message box as it comes, until the program ends. SDL's message boxes
  # carry no window class, which xdotool's search skips; xwininfo finds them.
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    box=$(xwininfo -root -tree 2>/dev/null | awk '/"Load Error"/ {print $1; exit}')
    if [ -n "$box" ]; then
      [ -f "$out/no-device-box.png" ] || import -window root "$out/no-device-box.png" 2>/dev/null
      # "OK" sits in the middle of the box's lower edge.
      size=$(xwininfo -id "$box" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
      width=${size% *}
      height=${size#* }
      xdotool mousemove --window "$box" $((width / 2)) $((height - 28)) click 1 2>/dev/null
      sleep 0.3
    fi
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end after its message boxes"
  wait "$pid"; status=$?
  [ "$status" = 255 ] || fail "exit code $status, expected -1 (255)"
  grep -q "^Load Error: No default device driver.$" "$err" || fail "no \"No default device driver.\" report"
  grep -q "^load failed$" "$err" || fail "no \"load failed\" debug output"
  ;;
*)
  fail "unknown case"
  ;;
esac
trap - EXIT
echo "ok ($case_name)"
