#!/usr/bin/env bash
# The real program on a real X display (Xvfb), used from the keyboard: a
# start without arguments stays open until File > Exit closes it; a job
# opened with /O runs from F5, and its PDF page becomes a PNG image; after
# the run the editor shows the task run last, and an edit of it, Update
# and Ctrl+S change that task and no other.
#   test_window_on_x.sh <qvim> <a one-page PDF>
set -euo pipefail
qvim=$1
pdf=$2
fail() { echo "test_window_on_x: $*" >&2; exit 1; }
for tool in Xvfb xdotool identify; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/config" "$tmp/runtime" "$tmp/out" "$tmp/in"
chmod 700 "$tmp/runtime"
cp "$pdf" "$tmp/in/b.pdf"
cp "$pdf" "$tmp/in/edited.pdf"
printf '*^0^FALSE^75^72^0^0^0^\t\t%s\tC\t%s\t12\tPDF\t%s\t8\tpng\t\t\r\n' \
  1 "$pdf" "$tmp/out/page.png" 2 "$tmp/in/b.pdf" "$tmp/out/b.png" > "$tmp/job.KRJ"
printf '\t\t*\t\t\t\t\t\t\t\t\t\r\n' >> "$tmp/job.KRJ"

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime QVIM=$qvim WORK=$tmp
export STEPS=$(dirname "$(readlink -f "$0")")/window_steps_on_x.sh
unset QT_QPA_PLATFORM
"$(dirname "$0")/../../scripts/with-xvfb" -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  fail() { echo "test_window_on_x: $*" >&2; exit 1; }

  . "$STEPS"

  "$QVIM" 2>"$WORK/first.err" &
  pid=$!
  window_of "$pid" >/dev/null
  # A start that would not stay would end once its window has shown: the
  # window answering a key (its File menu opens and closes) has the start
  # behind it, serving the window as it goes on doing.
  menus=$(menus_of "$pid")
  xdotool key alt+f
  until_bound more_menus "$pid" "$menus" || { kill "$pid" 2>/dev/null; fail "the File menu did not open: $(cat "$WORK/first.err")"; }
  xdotool key Escape
  fewer_menus() { [ "$(menus_of "$1")" -le "$2" ]; }
  until_bound fewer_menus "$pid" "$menus" || { kill "$pid" 2>/dev/null; fail "Escape did not close the File menu"; }
  kill -0 "$pid" 2>/dev/null || fail "a start without arguments did not stay open: $(cat "$WORK/first.err")"
  exit_from_menu "$pid"

  "$QVIM" /J "$WORK/job.KRJ" /O 2>"$WORK/second.err" &
  pid=$!
  window_of "$pid" >/dev/null
  xdotool key F5
  wait_for_files "$WORK/out/page.png" || { kill "$pid"; fail "F5 did not convert the job: $(cat "$WORK/second.err")"; }
  wait_for_files "$WORK/out/b.png" || { kill "$pid"; fail "F5 did not run the second task"; }
  # The run is over once Ctrl+O, refused while a job runs, opens its dialog;
  # Escape cancels it, which changes nothing.
  before=$(windows_of "$pid")
  # Ctrl+O, and whether its dialog opens within a few seconds.
  ctrl_o_opens() {
    xdotool key ctrl+o
    local wait=$((SECONDS + 5))
    while [ "$SECONDS" -lt "$wait" ]; do
      more_windows "$pid" "$before" && return 0
      sleep 0.1
    done
    return 1
  }
  until_bound ctrl_o_opens || { kill "$pid"; fail "the run did not end"; }
  wait_for_dialog "$pid" "$before" "Ctrl+O did not open its dialog"
  xdotool key Escape
  wait_for_dialog_closed "$pid" "$before" "Escape did not close the open dialog"
  # The editor now shows task 2, the one run last: its input box (the
  # next stop after the Convert button) takes a new path, Alt+U writes it
  # back and Ctrl+S saves the job.
  xdotool key alt+c Tab ctrl+a
  xdotool type --delay 20 "$WORK/in/edited.pdf"
  xdotool key alt+u
  save_until "$WORK/job.KRJ" "edited.pdf" || { kill "$pid"; fail "Update and Ctrl+S did not save the edit"; }
  exit_from_menu "$pid"
'
format=$(identify -format '%m' "$tmp/out/page.png") || fail "the output is not an image"
[ "$format" = PNG ] || fail "the output is $format, not PNG"
# Task 1 is as it was; task 2, the one the editor showed, took the edit.
cut -f4,5,8 "$tmp/job.KRJ" | tr -d '\r' > "$tmp/tasks"
printf 'C\t%s\t%s\nC\t%s\t%s\n' "$pdf" "$tmp/out/page.png" "$tmp/in/edited.pdf" "$tmp/in/edited.png" \
  | diff - <(head -2 "$tmp/tasks") >&2 || fail "Update after the run did not change the task the editor showed, and it alone"
grep -q '^WindowState=' "$tmp/config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI" \
  || fail "closing the window did not keep its placement"
echo "test_window_on_x: the window stayed open, ran its job from F5, updated the task it showed and closed from the File menu"
