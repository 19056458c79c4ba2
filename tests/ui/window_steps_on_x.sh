# What a person does at the real program's windows on an X display, for the
# tests that drive it with xdotool. Sourced inside the display's shell; the
# caller defines fail(). Every wait polls for what it waits for.

# Waits for the main window of process $1 and gives it the keyboard.
# The wait splash shows first and goes away: a window that vanishes
# before it takes the focus is looked for again.
window_of() {
  local id=""
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --pid "$1" --name "Tessaview" 2>/dev/null | tail -1 || true)
    if [ -n "$id" ]; then
      sleep 0.5
      xdotool windowfocus --sync "$id" 2>/dev/null && { echo "$id"; return 0; }
    fi
    sleep 0.1
  done
  fail "no window appeared"
}

# The visible windows of process $1.
windows_of() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l
}

# Waits until process $1 shows more than $2 windows: a dialog or a box
# has opened (and has the keyboard, as the program gives it).
wait_for_dialog() {
  for _ in $(seq 1 600); do
    [ "$(windows_of "$1")" -gt "$2" ] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  kill "$1"
  fail "${3:-no dialog opened}"
}

# Waits until process $1 is back to $2 windows, then gives its main window
# the keyboard again: without a window manager nobody else does.
wait_for_dialog_closed() {
  for _ in $(seq 1 600); do
    [ "$(windows_of "$1")" -le "$2" ] && break
    sleep 0.1
  done
  [ "$(windows_of "$1")" -le "$2" ] || { kill "$1"; fail "${3:-the dialog did not close}"; }
  window_of "$1" >/dev/null
}

# Waits until file $1 holds text $2 (a save has written it), polling $3
# times (100 unless given).
wait_for_text() {
  for _ in $(seq 1 "${3:-100}"); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Ctrl+S until file $1 holds text $2. A button's mnemonic clicks it only
# a moment later, so a save typed right after it may come first; saving
# again writes the same job.
save_until() {
  for _ in $(seq 1 60); do
    xdotool key ctrl+s
    wait_for_text "$1" "$2" 10 && return 0
  done
  return 1
}

# File > Exit from the keyboard; the program must end with status 0.
# "x" goes only to the File menu once it shows, however long that takes.
exit_from_menu() {
  local before
  before=$(windows_of "$1")
  xdotool key alt+f
  for _ in $(seq 1 600); do
    [ "$(windows_of "$1")" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(windows_of "$1")" -gt "$before" ] || fail "the File menu did not open"
  xdotool key x
  for _ in $(seq 1 600); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then kill "$1"; fail "${2:-File > Exit did not close the window}"; fi
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
