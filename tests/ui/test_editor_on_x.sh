#!/usr/bin/env bash
# The task editor of the real program on a real X display (Xvfb), used from
# the keyboard as a person would:
# - over a job of one DOCX-to-PDF/A task, a new PDF-to-PNG task is typed
#   into the editor, its pages and resolution chosen in Options, and added:
#   the saved job holds the first task as it was and the new one with the
#   options chosen;
# - "Save to Input folder" ticked on that wildcard task leaves the box, the
#   output type and Options at hand: the type changes, Options opens, Update
#   writes the task saving beside its inputs, and the box unticks again;
# - an Add that validation refuses leaves the job unchanged: File > Exit
#   then closes the window without asking to save;
# - at 500 x 320, notches of the wheel rolled over the editor where its
#   type boxes stand scroll it and change no box the user did not click:
#   File > Exit then asks nothing about a changed task.
#   test_editor_on_x.sh <qvim>
set -euo pipefail
qvim=$1
fail() { echo "test_editor_on_x: $*" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/config" "$tmp/runtime" "$tmp/in/pdfs" "$tmp/out"
chmod 700 "$tmp/runtime"
printf 'x' > "$tmp/in/report.docx"
task1=$(printf '*^0^FALSE^75^100^0^0^0^^\t\t1\tC\t%s\t13\tDOCX\t%s\t14\tpdf\t\t' \
  "$tmp/in/report.docx" "$tmp/out/report.pdf")
new_task_row=$(printf '\t\t*\t\t\t\t\t\t\t\t\t')
printf '%s\r\n%s\r\n' "$task1" "$new_task_row" > "$tmp/job.KRJ"
# The same task without image options, which validation refuses to add.
printf '\t\t1\tC\t%s\t13\tDOCX\t%s\t14\tpdf\t\t\r\n%s\r\n' \
  "$tmp/in/report.docx" "$tmp/out/report.pdf" "$new_task_row" > "$tmp/refused.KRJ"
cp "$tmp/refused.KRJ" "$tmp/refused-before.KRJ"
# Two DOCX-to-PDF tasks: a change of the one shown is asked about on leaving.
task_pdf() { printf '*^0^FALSE^75^100^0^0^0^^\t\t%s\tC\t%s\t13\tDOCX\t%s\t12\tpdf\t\t\r\n' "$1" "$tmp/in/report.docx" "$2"; }
{ task_pdf 1 "$tmp/out/one.pdf"; task_pdf 2 "$tmp/out/two.pdf"; printf '%s\r\n' "$new_task_row"; } > "$tmp/wheel.KRJ"
cp "$tmp/wheel.KRJ" "$tmp/wheel-before.KRJ"

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime QVIM=$qvim WORK=$tmp TASK1=$task1
export STEPS=$(dirname "$(readlink -f "$0")")/window_steps_on_x.sh
unset QT_QPA_PLATFORM
"$(dirname "$0")/../../scripts/with-xvfb" -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  fail() { echo "test_editor_on_x: $*" >&2; exit 1; }
  . "$STEPS"

  "$QVIM" /J "$WORK/job.KRJ" /O 2>"$WORK/editor.err" &
  pid=$!
  window_of "$pid" >/dev/null
  windows=$(windows_of "$pid")
  # The editor shows task 1. From the Convert choice, Tab goes to the input
  # path, and six stops on to the output path (its open, folder and file
  # buttons, the input type, "Do Subfolders" shown for a pattern).
  xdotool key alt+c Tab ctrl+a
  xdotool type --delay 20 "$WORK/in/pdfs/*.pdf"
  xdotool key Tab Tab Tab Tab Tab Tab ctrl+a
  xdotool type --delay 20 "$WORK/out/png/*.png"
  # On past its open and folder buttons, the output type and the box to
  # Options.
  xdotool key Tab Tab Tab Tab Tab space
  wait_for_dialog "$pid" "$windows" "Options did not open the image options"
  # The pages, then three stops on (width, height) the resolution; Enter applies.
  xdotool key Tab ctrl+a
  xdotool type --delay 20 "1-2"
  xdotool key Tab Tab Tab ctrl+a
  xdotool type --delay 20 "150"
  xdotool key Return
  wait_for_dialog_closed "$pid" "$windows" "Apply did not close the image options"
  xdotool key alt+a
  save_until "$WORK/job.KRJ" "out/png/*.png" || { kill "$pid"; fail "Add and Ctrl+S did not save the new task"; }
  cp "$WORK/job.KRJ" "$WORK/added.KRJ"
  [ "$(head -1 "$WORK/added.KRJ" | tr -d "\r")" = "$TASK1" ] \
    || { kill "$pid"; fail "adding a task after Options changed task 1: $(head -1 "$WORK/added.KRJ")"; }

  # The editor now shows the task added. Eleven stops from the Convert
  # choice reach "Save to Input folder", ticked with the space bar; the
  # output type stands just before it and Options just after it.
  xdotool key alt+c Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
  xdotool key shift+Tab Home Tab Tab space
  wait_for_dialog "$pid" "$windows" "Options could not be reached with \"Save to Input folder\" ticked"
  xdotool key Escape
  wait_for_dialog_closed "$pid" "$windows" "Escape did not close the image options"
  xdotool key alt+u
  save_until "$WORK/job.KRJ" "$(printf "0^\tG\t2\tC")" \
    || { kill "$pid"; fail "Update did not write the task saving beside its inputs"; }
  cp "$WORK/job.KRJ" "$WORK/ticked.KRJ"
  # With the output path hidden, eight stops reach the box again.
  xdotool key alt+c Tab Tab Tab Tab Tab Tab Tab Tab space
  xdotool key alt+u
  save_until "$WORK/job.KRJ" "$(printf "0^\t\t2\tC")" \
    || { kill "$pid"; fail "Update did not write the task unticked"; }
  exit_from_menu "$pid"

  "$QVIM" /J "$WORK/refused.KRJ" /O 2>"$WORK/refused.err" &
  pid=$!
  window_of "$pid" >/dev/null
  windows=$(windows_of "$pid")
  xdotool key alt+a
  wait_for_dialog "$pid" "$windows" "a task without options was not refused"
  xdotool key Return
  wait_for_dialog_closed "$pid" "$windows" "the refusal did not close"
  exit_from_menu "$pid" "File > Exit asked about a job that a refused Add left unchanged"

  "$QVIM" /J "$WORK/wheel.KRJ" /O 2>"$WORK/wheel.err" &
  pid=$!
  id=$(window_of "$pid")
  xdotool windowsize --sync "$id" 500 320
  # Down the editor, left of its middle where both type boxes stand, two
  # notches down and two up at each place: the panel scrolls under the
  # pointer, the boxes passing by.
  eval "$(xdotool getwindowgeometry --shell "$id")"
  for y in $(seq $((Y + 120)) 10 $((Y + HEIGHT - 40))); do
    xdotool mousemove "$((X + 150))" "$y" click 5 click 5 click 4 click 4
  done
  exit_from_menu "$pid" "File > Exit asked about a task the wheel changed"
'
cells() { cut -f"$2" "$1" | tr -d '\r'; }
# The second task is the one typed, with the options chosen.
expected=$(printf '1-2^0^FALSE^75^150^0^0^0^\t2\t%s\t12\t%s\t8' "$tmp/in/pdfs/*.pdf" "$tmp/out/png/*.png")
[ "$(cells "$tmp/added.KRJ" 1,3,5,6,8,9 | sed -n 2p)" = "$expected" ] \
  || fail "the task added is not the one typed with its options: $(sed -n 2p "$tmp/added.KRJ")"
# Ticked: saved beside its inputs as JPEG, with its options; unticked: no
# longer beside its inputs. Task 1 never changed.
for job in ticked job; do
  [ "$(head -1 "$tmp/$job.KRJ" | tr -d '\r')" = "$task1" ] || fail "task 1 changed in $job.KRJ"
done
expected=$(printf '1-2^0^FALSE^75^150^0^0^0^\tG\t%s\t1' "$tmp/in/pdfs/*.jpg")
[ "$(cells "$tmp/ticked.KRJ" 1,2,8,9 | sed -n 2p)" = "$expected" ] \
  || fail "\"Save to Input folder\" and JPEG did not reach the task: $(sed -n 2p "$tmp/ticked.KRJ")"
expected=$(printf '1-2^0^FALSE^75^150^0^0^0^\t\t%s\t1' "$tmp/in/pdfs/*.jpg")
[ "$(cells "$tmp/job.KRJ" 1,2,8,9 | sed -n 2p)" = "$expected" ] \
  || fail "unticking \"Save to Input folder\" did not reach the task: $(sed -n 2p "$tmp/job.KRJ")"
cmp -s "$tmp/refused.KRJ" "$tmp/refused-before.KRJ" || fail "the refused Add changed its job file"
cmp -s "$tmp/wheel.KRJ" "$tmp/wheel-before.KRJ" || fail "the wheel changed the job file"
echo "test_editor_on_x: options went with the task added, \"Save to Input folder\" left the type and Options at hand, a refused Add asked nothing on leaving, and the wheel changed no box it went over"
