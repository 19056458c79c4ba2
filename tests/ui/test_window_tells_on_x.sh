#!/usr/bin/env bash
# The real program on a real X display (Xvfb) tells what happened and keeps
# what the user did, used from the keyboard and the mouse as a person would:
# - an append of a folder where one file is a broken link and one a pipe:
#   after F5 the Log tab names each file that failed in its row's status
#   (read back as a user copies a cell: Ctrl+C in the grid), and the log
#   saved as a job lists both files;
# - while a schedule is active, Ctrl+D and Del in the task grid leave the
#   job as it was (Ctrl+S saves it unchanged); once Pause has ended the
#   schedule, Ctrl+D moves the task;
# - a special task on a pattern saved beside its inputs shows no button of
#   its hidden output row: the stop after "Do Subfolders" is the box itself,
#   which the space bar unticks, and Update writes the task without it.
#   test_window_tells_on_x.sh <qvim>
set -euo pipefail
qvim=$1
fail() { echo "test_window_tells_on_x: $*" >&2; exit 1; }
for tool in Xvfb xdotool xclip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/config/Kestrova, Inc/Tessaview" "$tmp/runtime" "$tmp/ap" "$tmp/in" "$tmp/out"
chmod 700 "$tmp/runtime"
printf 'alpha\r\n' > "$tmp/ap/a.txt"
ln -s "$tmp/ap/gone.txt" "$tmp/ap/b.txt"
mkfifo "$tmp/ap/c.txt"
for name in a b c; do printf '%s\r\n\r\n\r\nend\r\n' "$name" > "$tmp/in/$name.txt"; done
settings="$tmp/config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"
new_task_row=$(printf '\t\t*\t\t\t\t\t\t\t\t\t\r\n')
# A special task line: number, process, flags, input, output.
task() { printf '\t%s\t%s\tS%s\t%s\t1\tTXT\t%s\t1\tTXT\t\t\r\n' "$3" "$1" "$2" "$4" "$5"; }
{ task 1 50 "" "$tmp/ap/*.txt" "$tmp/out/all.txt"; printf '%s\n' "$new_task_row"; } > "$tmp/append.KRJ"
{ task 1 55 D "$tmp/in/a.txt" "$tmp/out/a.txt"; task 2 55 D "$tmp/in/b.txt" "$tmp/out/b.txt"
  task 3 55 D "$tmp/in/c.txt" "$tmp/out/c.txt"; printf '%s\n' "$new_task_row"; } > "$tmp/three.KRJ"
cp "$tmp/three.KRJ" "$tmp/three-before.KRJ"
{ task 1 55 GD "$tmp/in/*.txt" "$tmp/in/*.TXT"; printf '%s\n' "$new_task_row"; } > "$tmp/beside.KRJ"
# The scheduler set up before: every hour, the job of three tasks.
printf '[frmScheduler]\r\noptTimeBased=True\r\noptCalendarBased=False\r\ntxtHours=1\r\ntxtMinutes=0\r\ntxtSeconds=0\r\n[mruScheduleSource]\r\nmruScheduleSource1=%s\r\nmruScheduleSource2=MRU_DONE\r\n' \
  "$tmp/three.KRJ" > "$settings"

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime QVIM=$qvim WORK=$tmp
export STEPS=$(dirname "$(readlink -f "$0")")/window_steps_on_x.sh
unset QT_QPA_PLATFORM
"$(dirname "$0")/../../scripts/with-xvfb" -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  fail() { echo "test_window_tells_on_x: $*" >&2; exit 1; }
  . "$STEPS"
  # Every wait below polls for what it waits for; the bound only ends a run
  # that hangs.
  guard=120
  # Waits until command "$@" succeeds.
  wait_until() {
    local end=$((SECONDS + guard))
    until "$@"; do
      [ "$SECONDS" -lt "$end" ] || return 1
      sleep 0.1
    done
  }
  # Ctrl held down through the key, as a hand does: the window acts on
  # Ctrl+Tab, Ctrl+U and Ctrl+D as the key comes up.
  with_ctrl() { xdotool keydown ctrl key "$1" keyup ctrl; }
  titled() { xdotool search --onlyvisible --pid "$1" --name "$2" >/dev/null 2>&1; }
  more_windows() { [ "$(windows_of "$1")" -gt "$2" ]; }
  caption_holds() { xdotool getwindowname "$1" 2>/dev/null | grep -qF -- "$2"; }
  caption_lacks() { ! caption_holds "$@"; }
  # What a paste would give (a clipboard nobody serves reads as nothing).
  clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null || true; }
  saved_since() { [ "$(stat -c %Y "$1")" -gt 946684800 ]; }
  # Clicks at the fraction $2/$3 across and $4/$5 down window $1.
  click_in() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove "$((X + WIDTH * $2 / $3))" "$((Y + HEIGHT * $4 / $5))" click 1
  }
  # Ctrl+S until the job file $1, its time set back first, is written again.
  save_again() {
    touch -d @946684800 "$1"
    local end=$((SECONDS + guard))
    until saved_since "$1"; do
      [ "$SECONDS" -lt "$end" ] || return 1
      xdotool key ctrl+s
      wait_until_for 2 saved_since "$1" && return 0
    done
  }
  # wait_until with a bound of $1 seconds.
  wait_until_for() { local bound=$1; shift; guard=$bound wait_until "$@"; }

  # 1. The append of a folder with a broken link and a pipe.
  "$QVIM" /J "$WORK/append.KRJ" /O 2>"$WORK/append.err" &
  pid=$!
  id=$(window_of "$pid")
  xdotool key F5
  wait_until test -s "$WORK/out/all.txt" || { kill "$pid"; fail "F5 did not run the append: $(cat "$WORK/append.err")"; }
  # The run is over once Ctrl+O, refused while a job runs, opens its
  # dialog; Escape cancels it.
  windows=$(windows_of "$pid")
  opened=""
  for _ in $(seq 1 "$guard"); do
    xdotool key ctrl+o
    if wait_until_for 1 more_windows "$pid" "$windows"; then opened=1; break; fi
  done
  [ -n "$opened" ] || { kill "$pid"; fail "the run did not end"; }
  xdotool key Escape
  wait_for_dialog_closed "$pid" "$windows" "Escape did not close the open dialog"
  # Ctrl+Tab shows the Log tab; a click into its grid gives it the
  # keyboard. A cell is read as a user copies it: Ctrl+C, then a paste.
  with_ctrl Tab
  # Copies the current cell and gives what the clipboard then holds ($1:
  # what it held before).
  copy_cell() {
    xdotool key ctrl+c
    local end=$((SECONDS + 3)) text
    while :; do
      text=$(clipboard)
      [ "$text" != "$1" ] && break
      [ "$SECONDS" -lt "$end" ] || break
      sleep 0.1
    done
    printf "%s" "$text"
  }
  # From the first cell of a row, Right until the cell copied is a reason
  # other than $1.
  row_status() {
    local text=$1
    for _ in 1 2 3 4 5 6 7 8; do
      xdotool key Right
      text=$(copy_cell "$text")
      case $text in "$1") ;; Unable*) printf "%s" "$text"; return 0 ;; esac
    done
    return 1
  }
  rows=""
  end=$((SECONDS + guard))
  while [ "$SECONDS" -lt "$end" ]; do
    click_in "$id" 1 2 3 4
    xdotool key ctrl+Home
    first=$(row_status "") || continue
    # The next row, from its first cell.
    xdotool key Down
    second=$(row_status "$first") || continue
    rows=$(printf "%s\n%s\n" "$first" "$second")
    break
  done
  [ -n "$rows" ] || { kill "$pid"; fail "no two rows could be read from the Log tab: $(clipboard)"; }
  printf "%s" "$rows" > "$WORK/statuses.txt"
  # File > Save Log as a Conversion Job ("l" once the menu shows): the
  # dialog, titled "Save", starts in its name box.
  windows=$(windows_of "$pid")
  menus=$(menus_of "$pid")
  xdotool key alt+f
  wait_until more_menus "$pid" "$menus" || { kill "$pid"; fail "the File menu did not open"; }
  xdotool key l
  wait_until titled "$pid" "^Save\$" || { kill "$pid"; fail "Save Log as a Conversion Job did not open its dialog"; }
  wait_for_dialog "$pid" "$windows" "Save Log as a Conversion Job did not open its dialog"
  xdotool type --delay 20 "$WORK/log.KRJ"
  xdotool key Return
  wait_until test -s "$WORK/log.KRJ" || { kill "$pid"; fail "the log was not saved as a job"; }
  wait_for_dialog_closed "$pid" "$windows"
  exit_from_menu "$pid"

  # 2. Keys while a schedule is active, then after Pause.
  "$QVIM" /J "$WORK/three.KRJ" /O 2>"$WORK/three.err" &
  pid=$!
  id=$(window_of "$pid")
  windows=$(windows_of "$pid")
  xdotool key F8
  wait_for_dialog "$pid" "$windows" "F8 did not open the scheduler"
  xdotool key alt+b
  wait_until caption_holds "$id" "before next run" || { kill "$pid"; fail "Begin did not start the schedule"; }
  xdotool key alt+d
  wait_for_dialog_closed "$pid" "$windows" "Done did not close the scheduler"
  # A click low in the task grid gives it the keyboard; task 2 selected.
  click_in "$id" 1 2 37 40
  xdotool key ctrl+Home Down
  with_ctrl d
  xdotool key Delete
  save_again "$WORK/three.KRJ" || { kill "$pid"; fail "Ctrl+S during the schedule did not save the job"; }
  cp "$WORK/three.KRJ" "$WORK/scheduled.KRJ"
  xdotool key F9
  wait_until caption_lacks "$id" "before next run" || { kill "$pid"; fail "Pause did not end the schedule"; }
  with_ctrl d
  save_again "$WORK/three.KRJ" || { kill "$pid"; fail "Ctrl+S after Pause did not save the job"; }
  exit_from_menu "$pid"

  # 3. A special task saved beside its inputs: from its input, six stops
  # (its open, folder and file buttons, its type, "Do Subfolders") reach
  # "Save to Input folder", no button of the hidden output row between.
  "$QVIM" /J "$WORK/beside.KRJ" /O 2>"$WORK/beside.err" &
  pid=$!
  window_of "$pid" >/dev/null
  windows=$(windows_of "$pid")
  xdotool key alt+s Tab Tab Tab Tab Tab Tab Tab Tab space
  xdotool key alt+u
  for _ in $(seq 1 60); do
    [ "$(windows_of "$pid")" -gt "$windows" ] && { kill "$pid"; fail "a picker opened from the hidden output row"; }
    xdotool key ctrl+s
    wait_until_for 10 file_holds "$WORK/beside.KRJ" "$(printf "\tD\t1\tS55")" && break
  done
  grep -qF "$(printf "\tD\t1\tS55")" "$WORK/beside.KRJ" \
    || { kill "$pid"; fail "the space bar after \"Do Subfolders\" did not untick \"Save to Input folder\": $(head -1 "$WORK/beside.KRJ")"; }
  exit_from_menu "$pid"
'
line() { sed -n "$2p" "$1" | tr -d '\r'; }
# 1. Each failed file named in its row's status, the reason first.
for name in b c; do
  grep -q "^Unable to open the input file\. - .* - $tmp/ap/$name\.txt\$" "$tmp/statuses.txt" \
    || fail "no row reads as the reason and $name.txt: $(cat "$tmp/statuses.txt")"
done
# The log saved as a job: one append task for each file that failed.
[ "$(cut -f5 "$tmp/log.KRJ" | tr -d '\r' | grep -c "^$tmp/ap/[bc]\.txt\$")" -eq 2 ] \
  || fail "the log saved as a job does not list both files: $(cat "$tmp/log.KRJ")"
# 2. Nothing moved or went while the schedule was active; Ctrl+D moved task
# 2 down once it had ended, the numbers staying with the places.
cmp -s "$tmp/scheduled.KRJ" "$tmp/three-before.KRJ" \
  || fail "keys changed the job while a schedule was active: $(cat "$tmp/scheduled.KRJ")"
for n in 1 2 3; do
  [ "$(line "$tmp/three.KRJ" "$n" | cut -f3)" = "$n" ] || fail "task $n is not numbered $n: $(cat "$tmp/three.KRJ")"
done
[ "$(cut -f5 "$tmp/three.KRJ" | head -3 | tr -d '\r' | xargs -n1 basename | tr '\n' ' ')" = "a.txt c.txt b.txt " ] \
  || fail "Ctrl+D after Pause did not move task 2 down: $(cat "$tmp/three.KRJ")"
# 3. Unticked, the task saves to its output path again.
[ "$(line "$tmp/beside.KRJ" 1 | cut -f2,5,8)" = "$(printf 'D\t%s\t%s' "$tmp/in/*.txt" "$tmp/in/*.TXT")" ] \
  || fail "the task beside its inputs is not the one unticked: $(line "$tmp/beside.KRJ" 1)"
echo "test_window_tells_on_x: the Log tab named the broken link and the pipe, keys waited for the schedule, and the hidden output row offered no button"
