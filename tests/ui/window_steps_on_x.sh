# What a person does at the real program's windows on an X display, for the
# tests that drive it with xdotool. Sourced inside the display's shell; the
# caller defines fail(). Every wait polls for what it waits for, up to
# STEP_BOUND seconds (300 unless set): far more than a loaded machine takes,
# there only to end a test that hangs. Nothing waits a fixed time.
: "${STEP_BOUND:=300}"

# Runs "$@" until it succeeds; false when STEP_BOUND seconds pass first.
until_bound() {
  local end=$((SECONDS + STEP_BOUND))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# The kind of window $1 as the program declares it, the first of the kinds
# it names (_NET_WM_WINDOW_TYPE_NORMAL, _DIALOG, _POPUP_MENU, _TOOLTIP; the
# wait splash is a _SPLASH that names _NORMAL after it, and carries the
# program's name as the main window does).
# A pop-up the window system does not manage (override-redirect) that names
# no kind of its own, or the normal kind, is a menu: a QMenu reused for a
# second opening can carry _NORMAL; it reads as _POPUP_MENU.
window_type() {
  local type
  type=$(xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | sed -n 's/^[^=]*= \([A-Z_]*\).*/\1/p' || true)
  case $type in
    ""|*_NORMAL)
      if xwininfo -id "$1" 2>/dev/null | grep -q "Override Redirect State: yes"; then
        echo _NET_WM_WINDOW_TYPE_POPUP_MENU
        return 0
      fi ;;
  esac
  echo "$type"
}

# The visible windows of process $1 a person works in, one id a line: the
# main window, its dialogs and its boxes. Menus, tooltips, pop-up lists and
# the wait splash come and go by themselves and are left out.
window_ids() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
    case $(window_type "$id") in *_NORMAL|*_DIALOG) echo "$id" ;; esac
  done
}

# How many of them there are.
windows_of() {
  window_ids "$1" | wc -l
}

# The visible menus of process $1.
menus_of() {
  local id count=0
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
    case $(window_type "$id") in *_MENU) count=$((count + 1)) ;; esac
  done
  echo "$count"
}

# True once window $1 has the keyboard.
has_keyboard() {
  [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ]
}

# Gives window $1 the keyboard and waits until it has it: without a window
# manager nobody else does. False when the window is gone.
give_keyboard() {
  local end=$((SECONDS + STEP_BOUND))
  until has_keyboard "$1"; do
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool getwindowname "$1" >/dev/null 2>&1 || return 1
    [ "$SECONDS" -lt "$end" ] || return 1
    has_keyboard "$1" || sleep 0.1
  done
}

# The main window of process $1 once it shows: its one window of the
# normal kind (its name changes: a schedule counts down in it).
MAIN_WINDOW=""
main_window_shows() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
    case $(window_type "$id") in *_NORMAL) MAIN_WINDOW=$id; return 0 ;; esac
  done
  return 1
}

# Waits for the main window of process $1, gives it the keyboard and prints
# its id. A window that vanishes meanwhile is looked for again.
window_of() {
  local end=$((SECONDS + STEP_BOUND))
  while [ "$SECONDS" -lt "$end" ]; do
    until_bound main_window_shows "$1" || break
    give_keyboard "$MAIN_WINDOW" && { echo "$MAIN_WINDOW"; return 0; }
  done
  fail "no window appeared"
}

# Whether a window of process $1 other than its main window has the
# keyboard; DIALOG is then that window, else the last such window listed.
DIALOG=""
dialog_has_keyboard() {
  local id focused
  focused=$(xdotool getwindowfocus 2>/dev/null || true)
  DIALOG=""
  main_window_shows "$1" || MAIN_WINDOW=""
  for id in $(window_ids "$1"); do
    [ "$id" = "$MAIN_WINDOW" ] && continue
    DIALOG=$id
    [ "$id" = "$focused" ] && return 0
  done
  return 1
}

# Waits until process $1 shows more than $2 windows: a dialog or a box has
# opened; then until it has the keyboard, which the program gives it (a
# moment after it shows, or, without a window manager, not at all).
more_windows() { [ "$(windows_of "$1")" -gt "$2" ]; }
wait_for_dialog() {
  until_bound more_windows "$1" "$2" || { kill "$1"; fail "${3:-no dialog opened}"; }
  local end=$((SECONDS + STEP_BOUND)) lend=$((SECONDS + 5))
  until dialog_has_keyboard "$1"; do
    [ "$SECONDS" -lt "$end" ] || { kill "$1"; fail "${3:-no dialog opened}: it did not take the keyboard"; }
    if [ "$SECONDS" -ge "$lend" ] && [ -n "$DIALOG" ]; then
      give_keyboard "$DIALOG" && return 0
    fi
    sleep 0.1
  done
}

# Waits until process $1 is back to $2 windows, then gives its main window
# the keyboard again.
fewer_windows() { [ "$(windows_of "$1")" -le "$2" ]; }
wait_for_dialog_closed() {
  until_bound fewer_windows "$1" "$2" || { kill "$1"; fail "${3:-the dialog did not close}"; }
  window_of "$1" >/dev/null
}

# The name of the main window of process $1, which the program writes its
# state into (a schedule's countdown).
main_window_name() {
  main_window_shows "$1" && xdotool getwindowname "$MAIN_WINDOW" 2>/dev/null
}

# True when the main window's name of process $1 holds text $2.
name_holds() { case $(main_window_name "$1" || true) in *"$2"*) return 0 ;; esac; return 1; }
name_lacks() { ! name_holds "$@"; }

# Waits until the main window's name of process $1 holds text $2.
wait_for_name() {
  until_bound name_holds "$1" "$2" || { kill "$1"; fail "${3:-the window never said \"$2\"}: $(main_window_name "$1" || true)"; }
}

# True when file $1 holds text $2.
file_holds() { grep -qF -- "$2" "$1" 2>/dev/null; }

# Waits until file $1 holds text $2 (a save has written it); false when it
# never does.
wait_for_text() {
  until_bound file_holds "$1" "$2"
}

# True when every file named is there and not empty.
files_written() {
  local f
  for f in "$@"; do [ -s "$f" ] || return 1; done
}

# Waits until every file named is there and not empty; false when one never is.
wait_for_files() {
  until_bound files_written "$@"
}

# Ctrl+S until file $1 holds text $2. A button's mnemonic clicks it only
# a moment later, so a save typed right after it may come first; saving
# again writes the same job.
save_until() {
  local end=$((SECONDS + STEP_BOUND)) wait
  while [ "$SECONDS" -lt "$end" ]; do
    xdotool key ctrl+s
    wait=$((SECONDS + 2))
    while [ "$SECONDS" -lt "$wait" ]; do
      file_holds "$1" "$2" && return 0
      sleep 0.1
    done
  done
  return 1
}

# File > Exit from the keyboard; the program must end with status 0, asking
# nothing: a box that opens instead fails the test at once.
# "x" goes only to the File menu once it shows, however long that takes.
more_menus() { [ "$(menus_of "$1")" -gt "$2" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
ended_or_asks() { ended "$1" || more_windows "$1" "$2"; }
exit_from_menu() {
  local before windows
  before=$(menus_of "$1")
  windows=$(windows_of "$1")
  xdotool key alt+f
  until_bound more_menus "$1" "$before" || { kill "$1"; fail "the File menu did not open"; }
  xdotool key x
  until_bound ended_or_asks "$1" "$windows" && ended "$1" \
    || { kill "$1"; fail "${2:-File > Exit did not close the window}"; }
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
