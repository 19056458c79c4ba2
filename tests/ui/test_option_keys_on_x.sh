#!/usr/bin/env bash
# The option dialogs of the real program on a real X display (Xvfb), set
# from the keyboard alone as a person would:
# - the image options' Quality slider, reached with Tab from the
#   resolution and moved with the arrow keys, reaches the task's option
#   string (Enter applies, Update writes the task, Ctrl+S the job);
# - the page set-up, in centimetres, over Legal landscape (20160 x 12240
#   twips, shown as 35.56 x 21.59 cm): one margin typed, Enter applies,
#   and the page keeps its size in twips;
# - the font dialog: a family typed into its list and Enter there closes
#   it with that family, the bold style chosen before kept;
# and a document converted with the settings the window saved on leaving
# is laid out on that page in that font.
#   test_option_keys_on_x.sh <qvim> <pdf> <docx>
set -euo pipefail
qvim=$1
fail() { echo "test_option_keys_on_x: $*" >&2; exit 1; }
for tool in Xvfb xdotool pdfinfo pdffonts; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/config/Kestrova, Inc/Tessaview" "$tmp/runtime" "$tmp/in" "$tmp/out"
chmod 700 "$tmp/runtime"
cp "$2" "$tmp/in/a.pdf"
cp "$3" "$tmp/in/letter.docx"
settings="$tmp/config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"
printf '[frmMain]\r\nglnMeasurement=2\r\nbOverridePageSettings=TRUE\r\nlVyxPageWidth=20160\r\nlVyxPageHeight=12240\r\nbVyxPortrait=False\r\nlVyxFontBold=1\r\nsVyxFontName=Liberation Sans\r\n' \
  > "$settings"
task1=$(printf '*^0^FALSE^75^100^0^0^0^^\t\t1\tC\t%s\t12\tPDF\t%s\t8\tpng\t\t' "$tmp/in/a.pdf" "$tmp/out/a.png")
printf '%s\r\n\t\t*\t\t\t\t\t\t\t\t\t\r\n' "$task1" > "$tmp/job.KRJ"

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime QVIM=$qvim WORK=$tmp
export STEPS=$(dirname "$(readlink -f "$0")")/window_steps_on_x.sh
unset QT_QPA_PLATFORM
"$(dirname "$0")/../../scripts/with-xvfb" -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  fail() { echo "test_option_keys_on_x: $*" >&2; exit 1; }
  . "$STEPS"

  "$QVIM" /J "$WORK/job.KRJ" /O 2>"$WORK/keys.err" &
  pid=$!
  window_of "$pid" >/dev/null
  main=$(windows_of "$pid")
  image=$((main + 1))
  formatting=$((main + 2))
  # The editor shows task 1. From the Convert choice, eleven stops reach
  # Options (the input path and its three buttons, its type, the output
  # path and its three buttons, its type).
  open_image_options() {
    xdotool key alt+c Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
    wait_for_dialog "$pid" "$main" "Options did not open the image options"
  }
  # Without a window manager nobody gives the keyboard back to the
  # dialog a closed one was opened from: the step does, finding it by its
  # title, once only it and the windows below it are left.
  back_to() {
    until_bound fewer_windows "$pid" "$1" || { kill "$pid"; fail "$3"; }
    local id
    for id in $(window_ids "$pid"); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null || true)" = "$2" ] && give_keyboard "$id" && return 0
    done
    kill "$pid"
    fail "$3: no \"$2\" to go back to"
  }

  # 1. The image options open on their tabs; five stops on (the pages,
  # width, height and resolution) the Quality slider; five steps right.
  open_image_options
  xdotool key Tab Tab Tab Tab Tab Right Right Right Right Right Return
  wait_for_dialog_closed "$pid" "$main" "Enter on the Quality slider did not apply the image options"
  xdotool key alt+u
  save_until "$WORK/job.KRJ" "*^0^FALSE^80^" || { kill "$pid"; fail "the quality set by keys did not reach the task"; }

  # 2. The Document Format tab (two to the right), its button, and the
  # formatting dialog on its page tab: the Enforce box, then the button to
  # the page set-up.
  open_image_options
  xdotool key Right Right Tab space
  wait_for_dialog "$pid" "$image" "the formatting dialog did not open"
  xdotool key Tab Tab space
  wait_for_dialog "$pid" "$formatting" "the page set-up did not open"
  # The left margin by its letter; 3 cm typed; Enter applies.
  xdotool key alt+l ctrl+a
  xdotool type --delay 20 "3"
  xdotool key Return
  back_to "$formatting" "Document Formatting Options" "Enter did not apply the page set-up"

  # 3. Back to the tabs, on to the font tab, its Enforce box ticked and
  # its button: the font dialog, its family list first.
  xdotool key shift+Tab shift+Tab Right Right Tab space Tab space
  wait_for_dialog "$pid" "$formatting" "the font dialog did not open"
  xdotool type --delay 20 "DejaVu Serif"
  xdotool key Return
  back_to "$formatting" "Document Formatting Options" "Enter in the font list did not close the font dialog"
  # The formatting dialog applied, the image options left as they were.
  xdotool key alt+a
  back_to "$image" "Conversion Options" "Apply did not close the formatting dialog"
  xdotool key Escape
  wait_for_dialog_closed "$pid" "$main" "Escape did not close the image options"
  exit_from_menu "$pid"
'
line() { grep -a "^$1=" "$settings" | tr -d '\r'; }
[ "$(head -1 "$tmp/job.KRJ" | cut -f1)" = "*^0^FALSE^80^100^0^0^0^" ] \
  || fail "the task does not carry the quality set: $(head -1 "$tmp/job.KRJ")"
for key in lVyxPageWidth=20160 lVyxPageHeight=12240 lVyxPageMarginL=1701 lVyxPageMarginT=1440 bVyxPortrait=False \
           bOverrideFontSettings=TRUE "sVyxFontName=DejaVu Serif" lVyxFontBold=1 lVyxFontItalic=0 lVyxFontSize=12; do
  [ "$(line "${key%%=*}")" = "$key" ] || fail "the settings do not hold $key: $(line "${key%%=*}")"
done

# The settings saved lay a document out: Legal landscape, the font chosen.
HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime \
  "$qvim" /S "$tmp/in/letter.docx" /T "$tmp/out/letter.pdf" /C 12 /P >"$tmp/convert.out" 2>&1 \
  || fail "the conversion failed: $(cat "$tmp/convert.out")"
pdfinfo "$tmp/out/letter.pdf" | grep -Eq "^Page size: +1008 x 612 pts" \
  || fail "the page is not Legal landscape: $(pdfinfo "$tmp/out/letter.pdf" | grep "Page size")"
pdffonts "$tmp/out/letter.pdf" | grep -q "DejaVuSerif-Bold" \
  || fail "the text is not in DejaVu Serif Bold: $(pdffonts "$tmp/out/letter.pdf")"
echo "test_option_keys_on_x: the quality slider, the page set-up in centimetres and the font dialog were set by keys; the task and the next document took what was set, the page to the twip"
