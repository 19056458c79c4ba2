#!/usr/bin/env bash
# The real program on a real X display (Xvfb) keeps what the user typed and
# set, used from the keyboard as a person would:
# - an edit of task 1, not yet written, stays through a scheduled run that
#   reloads the job (the editor takes no typing while the schedule is
#   active); Pause ends the schedule and Update writes the edit to task 1;
# - a scheduled run over a job with unsaved changes (a task deleted) keeps
#   them in a recovery job file;
# - an edit of a search task, not yet written, in a job whose tasks were
#   moved and not saved, stays with that task through a scheduled run that
#   keeps the moved job in a recovery file and reloads the job file, where
#   the task stands in another row; Pause ends the schedule and Update
#   writes the edit to that task;
# - a remove-empty-lines task shown in the editor does not switch the
#   search options on, and with Word chosen in the options a
#   remove-empty-lines task on a pattern saved beside its inputs is added;
# - a window closed maximised comes back maximised over the placement
#   stored for it, which it keeps.
#   test_window_keeps_on_x.sh <qvim>
set -euo pipefail
qvim=$1
fail() { echo "test_window_keeps_on_x: $*" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/config/Kestrova, Inc/Tessaview" "$tmp/runtime" "$tmp/in" "$tmp/out"
chmod 700 "$tmp/runtime"
for name in a b c; do printf '%s\r\n\r\n\r\nend\r\n' "$name" > "$tmp/in/$name.txt"; done
settings="$tmp/config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"
# A remove-empty-lines task as Add writes it (the "D" of the record's
# default included).
task() { printf '\tD\t%s\tS55\t%s\t1\tTXT\t%s\t1\tTXT\t\t\r\n' "$1" "$2" "$3"; }
new_task_row=$(printf '\t\t*\t\t\t\t\t\t\t\t\t\r\n')
{ task 1 "$tmp/in/a.txt" "$tmp/out/a.txt"; task 2 "$tmp/in/b.txt" "$tmp/out/b.txt"; printf '%s\n' "$new_task_row"; } \
  > "$tmp/job.KRJ"
{ task 1 "$tmp/in/a.txt" "$tmp/out/unsaved-a.txt"; task 2 "$tmp/in/b.txt" "$tmp/out/unsaved-b.txt"
  printf '%s\n' "$new_task_row"; } > "$tmp/unsaved.KRJ"
{ task 1 "$tmp/in/a.txt" "$tmp/out/words.txt"; printf '%s\n' "$new_task_row"; } > "$tmp/words.KRJ"
cp "$tmp/words.KRJ" "$tmp/words-before.KRJ"
# A search task (find foo, replace with baz) between two others, and a user
# of its own whose scheduler runs that job every 6 seconds.
search_task() { printf '\tD          Find{{%s}}Replace{{baz}}\t%s\tS56\t%s\t1\tTXT\t%s\t1\tTXT\t\t\r\n' "$1" "$2" "$3" "$4"; }
{ task 1 "$tmp/in/a.txt" "$tmp/out/moved-a.txt"; search_task foo 2 "$tmp/in/b.txt" "$tmp/out/moved-b.txt"
  task 3 "$tmp/in/c.txt" "$tmp/out/moved-c.txt"; printf '%s\n' "$new_task_row"; } > "$tmp/moved.KRJ"
mkdir -p "$tmp/config-moved/Kestrova, Inc/Tessaview"
printf '[frmScheduler]\r\noptTimeBased=True\r\noptCalendarBased=False\r\ntxtHours=0\r\ntxtMinutes=0\r\ntxtSeconds=6\r\n[mruScheduleSource]\r\nmruScheduleSource1=%s\r\nmruScheduleSource2=MRU_DONE\r\n' \
  "$tmp/moved.KRJ" > "$tmp/config-moved/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"
# The scheduler set up before: every 6 seconds, the job file last used.
printf '[frmScheduler]\r\noptTimeBased=True\r\noptCalendarBased=False\r\ntxtHours=0\r\ntxtMinutes=0\r\ntxtSeconds=6\r\n[mruScheduleSource]\r\nmruScheduleSource1=%s\r\nmruScheduleSource2=MRU_DONE\r\n' \
  "$tmp/job.KRJ" > "$settings"

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime QVIM=$qvim WORK=$tmp SETTINGS=$settings
export STEPS=$(dirname "$(readlink -f "$0")")/window_steps_on_x.sh
unset QT_QPA_PLATFORM
"$(dirname "$0")/../../scripts/with-xvfb" -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  fail() { echo "test_window_keeps_on_x: $*" >&2; exit 1; }
  . "$STEPS"
  # While a schedule counts down, the main window says so in its name.
  counting="before next run"
  running="Job is Running"
  # Waits for the scheduler, then Begin and Done from the keyboard; the
  # schedule then counts down.
  schedule_from_f8() {
    local windows
    windows=$(windows_of "$1")
    xdotool key F8
    wait_for_dialog "$1" "$windows" "F8 did not open the scheduler"
    xdotool key alt+b
    wait_for_name "$1" "$counting" "Begin did not start the schedule"
    xdotool key alt+d
    wait_for_dialog_closed "$1" "$windows" "Done did not close the scheduler"
  }
  # Once the scheduled run is over (the countdown is back), F9 ends the
  # schedule: the countdown leaves the name. F9 during a later run pauses
  # that run instead, so it is pressed again until the schedule has ended.
  schedule_ended() { name_lacks "$1" "$counting" && name_lacks "$1" "$running"; }
  end_schedule_after_run() {
    wait_for_name "$1" "$counting" "the scheduled run did not end"
    local end=$((SECONDS + STEP_BOUND)) wait
    while [ "$SECONDS" -lt "$end" ]; do
      xdotool key F9
      wait=$((SECONDS + 5))
      while [ "$SECONDS" -lt "$wait" ]; do
        schedule_ended "$1" && return 0
        sleep 0.1
      done
    done
    kill "$1"
    fail "F9 did not end the schedule: $(main_window_name "$1" || true)"
  }

  # 1. Task 1 shown; its input edited, not written; then a schedule.
  "$QVIM" /J "$WORK/job.KRJ" /O 2>"$WORK/edit.err" &
  pid=$!
  window_of "$pid" >/dev/null
  xdotool key alt+s Tab Tab ctrl+a
  xdotool type --delay 20 "$WORK/in/c.txt"
  schedule_from_f8 "$pid"
  # Typing while the schedule is active goes nowhere near a task.
  xdotool key alt+s Tab Tab ctrl+a
  xdotool type --delay 20 "zzz"
  wait_for_files "$WORK/out/a.txt" "$WORK/out/b.txt" \
    || { kill "$pid"; fail "the scheduled run did not come: $(cat "$WORK/edit.err")"; }
  end_schedule_after_run "$pid"
  xdotool key alt+u
  save_until "$WORK/job.KRJ" "in/c.txt" || { kill "$pid"; fail "Update after the schedule did not write the edit kept"; }
  exit_from_menu "$pid"

  # 2. A task deleted, not saved; the scheduled run replaces the job.
  "$QVIM" /J "$WORK/unsaved.KRJ" /O 2>"$WORK/unsaved.err" &
  pid=$!
  window_of "$pid" >/dev/null
  rm -f "$WORK/out/a.txt" "$WORK/out/b.txt"
  xdotool key alt+d
  schedule_from_f8 "$pid"
  wait_for_files "$WORK/out/a.txt" "$WORK/out/b.txt" \
    || { kill "$pid"; fail "the scheduled run over an unsaved job did not come: $(cat "$WORK/unsaved.err")"; }
  end_schedule_after_run "$pid"
  exit_from_menu "$pid" "File > Exit after a scheduled run did not close the window"

  # 2b. The search task moved up, its find text edited, neither saved.
  XDG_CONFIG_HOME=$WORK/config-moved "$QVIM" /J "$WORK/moved.KRJ" /O 2>"$WORK/moved.err" &
  pid=$!
  id=$(window_of "$pid")
  # A click low in the task grid gives it the keyboard; task 2 selected
  # and moved up with Ctrl held down through U, as a hand does.
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT * 37 / 40))" click 1
  xdotool key ctrl+Home Down
  xdotool keydown ctrl key u keyup ctrl
  # The editor shows the search task: from the Special choice, eleven
  # stops (the process, the input path and its three buttons, its type,
  # the output path and its three buttons) reach the find text.
  xdotool key alt+s Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab ctrl+a
  xdotool type --delay 20 "bar"
  schedule_from_f8 "$pid"
  wait_for_files "$WORK/out/moved-a.txt" "$WORK/out/moved-b.txt" "$WORK/out/moved-c.txt" \
    || { kill "$pid"; fail "the scheduled run over the moved job did not come: $(cat "$WORK/moved.err")"; }
  end_schedule_after_run "$pid"
  xdotool key alt+u
  save_until "$WORK/moved.KRJ" "Find{{bar}}" \
    || { kill "$pid"; fail "Update after the schedule did not write the edit kept for the search task"; }
  exit_from_menu "$pid"

  # 3 and 4. Word chosen in the options; a remove-empty-lines task shown.
  printf "[frmMain]\r\nbUserMSWordToConvert=TRUE\r\n" > "$SETTINGS"
  "$QVIM" /J "$WORK/words.KRJ" /O 2>"$WORK/words.err" &
  pid=$!
  window_of "$pid" >/dev/null
  windows=$(windows_of "$pid")
  # A pattern as input; eight stops on (its buttons, its type, "Do
  # Subfolders", the output path and two of its buttons) "Save to Input
  # folder", ticked with the space bar; then Add and Ctrl+S.
  xdotool key alt+s Tab Tab ctrl+a
  xdotool type --delay 20 "$WORK/in/*.txt"
  xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab space
  xdotool key alt+a
  # Added: Ctrl+S saves it. Refused: a box says why.
  added_or_refused() {
    more_windows "$pid" "$windows" && { kill "$pid"; fail "Add of a task saved beside its inputs was refused"; }
    xdotool key ctrl+s
    local wait=$((SECONDS + 2))
    while [ "$SECONDS" -lt "$wait" ]; do
      file_holds "$WORK/words.KRJ" "in/*.TXT" && return 0
      sleep 0.1
    done
    return 1
  }
  until_bound added_or_refused || { kill "$pid"; fail "Add and Ctrl+S did not save the task added"; }
  exit_from_menu "$pid"
  cp "$SETTINGS" "$WORK/words.INI"

  # 5. Closed maximised over a stored placement.
  printf "[frmMainMDI]\r\nWindowState=2\r\nLeft=1500\r\nTop=1200\r\nWidth=9000\r\nHeight=6000\r\n" > "$SETTINGS"
  "$QVIM" 2>"$WORK/placement.err" &
  pid=$!
  id=$(window_of "$pid")
  # Without a window manager nothing resizes the window: it stands where it
  # is restored to (1500, 1200, 9000 and 6000 twips at 96 dpi).
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [ "$X,$Y,$WIDTH,$HEIGHT" = "100,80,600,400" ] \
    || { kill "$pid"; fail "the window started maximised is not over its stored placement: $X,$Y,$WIDTH,$HEIGHT"; }
  exit_from_menu "$pid"
'
line() { sed -n "$2p" "$1" | tr -d '\r'; }
expected_task() { task "$@" | tr -d '\r\n'; }
# The task's cells without its pass mark.
cells() { line "$1" "$2" | cut -f1-10; }
# 1. Task 1 took the edit kept through the run (both ran: "+"), task 2 is
# as it was.
[ "$(cells "$tmp/job.KRJ" 1)" = "$(expected_task 1 "$tmp/in/c.txt" "$tmp/out/a.txt" | cut -f1-10)" ] \
  || fail "task 1 is not the edit kept: $(line "$tmp/job.KRJ" 1)"
[ "$(cells "$tmp/job.KRJ" 2)" = "$(expected_task 2 "$tmp/in/b.txt" "$tmp/out/b.txt" | cut -f1-10)" ] \
  || fail "task 2 changed: $(line "$tmp/job.KRJ" 2)"
! grep -q zzz "$tmp/job.KRJ" || fail "typing while the schedule was active reached the job"
# 2. The unsaved job, task 1 deleted, is in the recovery file.
recovered=("$tmp/config/Kestrova, Inc/Tessaview/Recovered Job "*.KRJ)
[ ${#recovered[@]} -eq 1 ] && [ -f "${recovered[0]}" ] || fail "no single recovery file: ${recovered[*]}"
[ "$(line "${recovered[0]}" 1)" = "$(expected_task 1 "$tmp/in/b.txt" "$tmp/out/unsaved-b.txt")" ] \
  || fail "the recovery file does not hold the unsaved job: $(cat "${recovered[0]}")"
[ "$(wc -l < "${recovered[0]}")" -eq 2 ] || fail "the recovery file holds more than the unsaved job"
# 2b. The job file took the edit in its search task, in the file's own
# order; the recovery file holds the job as it was moved, the edit not in it.
[ "$(cells "$tmp/moved.KRJ" 1)" = "$(expected_task 1 "$tmp/in/a.txt" "$tmp/out/moved-a.txt" | cut -f1-10)" ] \
  || fail "task 1 of the moved job changed: $(line "$tmp/moved.KRJ" 1)"
[ "$(cells "$tmp/moved.KRJ" 3)" = "$(expected_task 3 "$tmp/in/c.txt" "$tmp/out/moved-c.txt" | cut -f1-10)" ] \
  || fail "task 3 of the moved job changed: $(line "$tmp/moved.KRJ" 3)"
[ "$(cells "$tmp/moved.KRJ" 2)" = "$(search_task bar 2 "$tmp/in/b.txt" "$tmp/out/moved-b.txt" | tr -d '\r\n' | cut -f1-10)" ] \
  || fail "the search task did not take the edit kept through the run: $(line "$tmp/moved.KRJ" 2)"
recovered=("$tmp/config-moved/Kestrova, Inc/Tessaview/Recovered Job "*.KRJ)
[ ${#recovered[@]} -eq 1 ] && [ -f "${recovered[0]}" ] || fail "no single recovery file of the moved job: ${recovered[*]}"
[ "$(line "${recovered[0]}" 1)" = "$(search_task foo 1 "$tmp/in/b.txt" "$tmp/out/moved-b.txt" | tr -d '\r\n')" ] \
  || fail "the recovery file does not hold the moved job: $(cat "${recovered[0]}")"
# 3. Showing the remove-empty-lines task switched no search option on.
grep -qi '^bRXHDCaseSensitive=FALSE' "$tmp/words.INI" || fail "a remove-empty-lines task switched Case Sensitive on"
grep -qi '^bUserMSWordToConvert=TRUE' "$tmp/words.INI" || fail "the Word choice was not kept"
# 4. Task 1 unchanged; the pattern task saved beside its inputs as text.
cmp -s <(head -1 "$tmp/words.KRJ") <(head -1 "$tmp/words-before.KRJ") || fail "task 1 of the Word job changed"
[ "$(line "$tmp/words.KRJ" 2)" = "$(printf '\tGD\t2\tS55\t%s\t1\tTXT\t%s\t1\tTXT\t\t' "$tmp/in/*.txt" "$tmp/in/*.TXT")" ] \
  || fail "the task added is not the pattern saved beside its inputs: $(line "$tmp/words.KRJ" 2)"
# 5. Closed maximised: the state, and the placement as it was.
for key in WindowState=2 Left=1500 Top=1200 Width=9000 Height=6000; do
  grep -q "^$key" "$settings" || fail "closing maximised did not keep $key: $(grep -A5 frmMainMDI "$settings")"
done
echo "test_window_keeps_on_x: an edit outlived a scheduled run, also one that kept the moved job in a recovery file, unsaved changes went to a recovery file, search options and a Word choice left special tasks alone, and the stored placement stayed under a maximised window"
