# Helpers of the end-to-end scripts that drive the program in an X server (sourced).

# The first visible window whose name matches the pattern, looked for every 0.1 s up to
# the given number of tries.
find_window() { # name pattern, tries of 0.1 s
  for _ in $(seq "$2"); do
    local wid
    wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    if [ -n "$wid" ]; then echo "$wid"; return 0; fi
    sleep 0.1
  done
  return 1
}

# The X server must answer before the program starts: one that is not up yet makes SDL
# fall back to a driver no one sees, and the program rightly reports no dialog.
x_server_up() {
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program from its own folder (plug-ins come from its "data" folder) with its
# standard error into the file; $pid is its process, ended when the script exits. The
# caller's `fail` reports a missing folder.
start_program() { # program, error file
  cd "$(dirname "$1")" || fail "no program directory"
  "$1" 2>"$2" &
  pid=$!
  trap 'kill $pid 2>/dev/null' EXIT
}

# In the setup dialog: clear the fullscreen check box, then press Play (2 pixels per
# dialog unit).
play_windowed() { # dialog window
  xdotool mousemove --window "$1" 12 480 click 1
  sleep 0.3
  xdotool mousemove --window "$1" 270 478 click 1
}
