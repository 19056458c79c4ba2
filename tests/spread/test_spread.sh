#!/usr/bin/env bash
# The README's way of running a job as parts on many machines, run as the
# README writes it: its marked code blocks (```sh spread-split and the
# others) are taken out of README.md and run here on a job of real tasks,
# one of which fails on purpose. Every form of the run (GNU parallel on this
# machine, over ssh through a stand-in for ssh that gives each machine a
# folder and a home of its own, the Slurm script and the Kubernetes
# container's command run by hand with each index) must split the job into
# parts the program loads, make every output of the job once, show the
# failed part by its exit code, and gather the failed item into a job that
# runs it again.
#   test_spread.sh <source folder> <qvim> <folder for the work>
set -euo pipefail
source=$1
program=$(realpath "$2")
readme=$source/README.md
corpus=$source/tests/corpus/pdf

fail() { echo "test_spread: $*" >&2; exit 1; }
for tool in parallel rsync identify pdfinfo python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/install-deps installs it"
done

root=$(mktemp -d "$3/spread.XXXXXX")
trap 'rm -rf "$root"' EXIT
# A machine without a display and without settings of its own; SHELL unset,
# as in a service.
unset DISPLAY WAYLAND_DISPLAY TESSAVIEW_DATA_DIR SHELL
mkdir -p "$root/home" "$root/bin" "$root/tmp" "$root/hosts"
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache
export XDG_RUNTIME_DIR=$root/run TMPDIR=$root/tmp
mkdir -p "$XDG_RUNTIME_DIR"
ln -s "$program" "$root/bin/qvim"
export PATH=$root/bin:$PATH

# Stands in for ssh: the host is a folder with a home of its own, reached
# without the caller's settings folders, as a fresh machine would be, and
# with the PATH sshd gives a command (the one a login sets is not read):
# qvim is installed there in ~/.local/bin, which that PATH lacks.
cat > "$root/bin/fake-ssh" <<EOF
#!/bin/sh
host=\$1; shift
[ "\$1" = -- ] && shift
mkdir -p "$root/hosts/\$host/.local/bin"
ln -sf "$program" "$root/hosts/\$host/.local/bin/qvim"
cd "$root/hosts/\$host" && exec env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$root/hosts/\$host" \\
  PATH=/usr/local/bin:/usr/bin:/bin:/usr/games sh -c "\$*"
EOF
chmod +x "$root/bin/fake-ssh"

# The code block of README.md marked with $1 (```sh spread-split ... ```).
block() {
  local text
  text=$(awk -v mark="$1" '$0 ~ "^```[a-z]+ " mark "$" { on = 1; next } on && /^```$/ { exit } on' "$readme")
  [ -n "$text" ] || fail "README.md has no code block marked $1"
  printf '%s\n' "$text"
}

# Runs a block in folder $2 with bash, its output in $2/$1.out; the status
# is the block's.
run_block() {
  local status=0
  (cd "$2" && bash -c "$(block "$1")") >"$2/$1.out" 2>&1 || status=$?
  return $status
}

row() { for cell in "$@"; do printf '%s\t' "$cell"; done; printf '\r\n'; }
new_task_row() { row '' '' '*' '' '' '' '' '' '' '' ''; }

# A job's task lines with the number cell blanked, line ends kept.
task_lines() { awk -F '\t' -v OFS='\t' 'length($0) >= 3 && $3 != "*" { $3 = "#"; print }' "$@"; }

# A folder with the inputs, the settings and big.KRJ: nine tasks of PDF
# pages, text processes and launches that note that they ran; task 5 reads
# a PDF that is not there yet.
make_job() {
  local w=$1
  mkdir -p "$w/in" "$w/out"
  cp "$corpus/minimal-document.pdf" "$corpus/pdflatex-4-pages.pdf" "$w/in/"
  printf 'one\r\n\r\n\r\ntwo\r\n' >"$w/in/notes.txt"
  printf 'the colour of the sea\r\n' >"$w/in/report.txt"
  printf 'alpha\n\nbeta\n' >"$w/in/lf.txt"
  touch -d '2001-02-03 04:05:06' "$w/in/"*
  printf '[frmMain]\r\nbRetainInputFileTimeStamp=TRUE\r\n' >"$w/settings.ini"
  {
    row '1^0^FALSE^75^36^0^0^0^' '' 1 C "$w/in/minimal-document.pdf" 12 PDF "$w/out/minimal.png" 8 png ''
    row '1-2^0^FALSE^75^36^0^0^0^' '' 2 C "$w/in/pdflatex-4-pages.pdf" 12 PDF "$w/out/pages.png" 8 png ''
    row '' '' 3 S55 "$w/in/notes.txt" 1 TXT "$w/out/notes.txt" 1 TXT ''
    row '' 'T32 S1 W-1' 4 S60 /bin/sh '' '' "-c 'echo 4 >> $w/out/tally'" '' '' ''
    row '1^0^FALSE^75^36^0^0^0^' '' 5 C "$w/in/late.pdf" 12 PDF "$w/out/late.png" 8 png ''
    row '' 'D          Find{{colour}}Replace{{color}}' 6 S56 "$w/in/report.txt" 1 TXT "$w/out/report.txt" 1 TXT ''
    row '3^0^FALSE^90^36^0^0^0^' '' 7 C "$w/in/pdflatex-4-pages.pdf" 12 PDF "$w/out/third.jpg" 1 jpg ''
    row '' 'T32 S1 W-1' 8 S60 /bin/sh '' '' "-c 'echo 8 >> $w/out/tally'" '' '' ''
    row '' '' 9 S55 "$w/in/lf.txt" 1 TXT "$w/out/lf.txt" 1 TXT ''
    new_task_row
  } >"$w/big.KRJ"
}

# The split of the README on big.KRJ: four parts of the job's tasks in
# order, each numbered 1, 2, 3 and closed by the new-task line, CR LF kept.
split_job() {
  local w=$1 part
  run_block spread-split "$w" || fail "the split failed: $(cat "$w/spread-split.out")"
  [ "$(cd "$w/parts" && echo *)" = "part-0.KRJ part-1.KRJ part-2.KRJ part-3.KRJ" ] \
    || fail "the split wrote $(ls "$w/parts"), not part-0.KRJ to part-3.KRJ"
  cmp -s <(task_lines "$w/big.KRJ") <(task_lines "$w"/parts/part-{0,1,2,3}.KRJ) \
    || fail "the parts do not hold the job's tasks once each, in order, byte for byte"
  for part in "$w"/parts/part-*.KRJ; do
    awk -F '\t' '!/\r$/ { exit 1 } $3 != "*" && $3 != ++n { exit 1 }' "$part" \
      || fail "$(basename "$part") has a line without CR LF or does not number its tasks 1, 2, 3"
    [ "$(tail -n 1 "$part")" = "$(new_task_row)" ] || fail "$(basename "$part") does not end with the new-task line"
  done
}

# identify's format, width and height of an image.
image() { identify -format '%m %w %h' "$1" 2>/dev/null || echo "unreadable $1"; }

# What a PDF page of $1 at 36 dpi measures: half its size in points.
page_at_36dpi() { pdfinfo "$1" | awk '/^Page size:/ { printf "%d %d", $3 / 2 + 0.5, $5 / 2 + 0.5 }'; }

# Reads back the outputs of the whole job; $2 is "settings" when the parts
# ran with /I settings.ini, whose options keep the inputs' time stamps.
check_outputs() {
  local w=$1 expected="lf.txt minimal.png notes.txt pages-00001.png pages-00002.png report.txt tally third.jpg"
  [ -e "$w/out/late.png" ] && expected="lf.txt late.png minimal.png notes.txt pages-00001.png pages-00002.png report.txt tally third.jpg"
  [ "$(cd "$w/out" && echo *)" = "$expected" ] || fail "$form: the outputs are $(cd "$w/out" && echo *), not $expected"
  local size
  size=$(page_at_36dpi "$w/in/minimal-document.pdf")
  [ "$(image "$w/out/minimal.png")" = "PNG $size" ] || fail "$form: minimal.png is $(image "$w/out/minimal.png"), not PNG $size"
  size=$(page_at_36dpi "$w/in/pdflatex-4-pages.pdf")
  for page in pages-00001.png pages-00002.png; do
    [ "$(image "$w/out/$page")" = "PNG $size" ] || fail "$form: $page is $(image "$w/out/$page"), not PNG $size"
  done
  [ "$(image "$w/out/third.jpg")" = "JPEG $size" ] || fail "$form: third.jpg is $(image "$w/out/third.jpg"), not JPEG $size"
  cmp -s "$w/out/notes.txt" <(printf 'one\r\ntwo\r\n') || fail "$form: notes.txt kept its empty lines"
  cmp -s "$w/out/lf.txt" <(printf 'alpha\nbeta\n') || fail "$form: lf.txt kept its empty line"
  cmp -s "$w/out/report.txt" <(printf 'the color of the sea\r\n') || fail "$form: report.txt was not replaced in"
  # Each launch notes that it ran: a part that ran twice, or a task in two
  # parts, would note it twice.
  [ "$(sort "$w/out/tally" | tr '\n' ' ')" = "4 8 " ] || fail "$form: the launches ran as $(tr '\n' ' ' <"$w/out/tally")"
  if [ "${2:-}" = settings ]; then
    [ "$(stat -c %Y "$w/out/minimal.png")" = "$(stat -c %Y "$w/in/minimal-document.pdf")" ] \
      || fail "$form: the options of settings.ini did not reach the part (minimal.png has not its input's time)"
  fi
}

# Gathers the logs and failed items as the README does, checks them, then
# mends the failure (the missing input) and runs the gathered job again.
gather_and_rerun() {
  local w=$1
  run_block spread-gather "$w" || fail "$form: gathering failed: $(cat "$w/spread-gather.out")"
  [ "$(grep -c '^Date: ' "$w/all.log")" = 4 ] || fail "$form: all.log does not hold the logs of the four parts: $(cat "$w/all.log")"
  [ "$(grep -c '^Conversion Successful$' "$w/all.log")" = 3 ] || fail "$form: all.log does not show three parts that succeeded"
  grep -qxF "Job # 2  Unable to open the input file. - cannot open: No such file or directory - $w/in/late.pdf" "$w/all.log" \
    || fail "$form: all.log does not name the failed item: $(cat "$w/all.log")"
  cmp -s <(task_lines "$w/failed.KRJ") <(task_lines "$w/big.KRJ" | sed -n 5p) \
    || fail "$form: failed.KRJ does not hold exactly the failed item's task: $(cat -A "$w/failed.KRJ")"
  cp "$w/in/minimal-document.pdf" "$w/in/late.pdf"
  run_block spread-rerun "$w" || fail "$form: the failed items ran again with status $?: $(cat "$w/spread-rerun.out")"
  [ "$(image "$w/out/late.png")" = "PNG $(page_at_36dpi "$w/in/late.pdf")" ] || fail "$form: the run again did not make late.png"
  [ ! -e "$w/again.failed.KRJ" ] || fail "$form: the run again had failed items"
  grep -qx 'Conversion Successful' "$w/again.log" || fail "$form: again.log does not say the run succeeded"
}

# The exit codes of parallel's job log, as the README lists them: part 1
# alone failed, with 252 (an item failed).
check_joblog() {
  local w=$1 listed
  run_block spread-exits "$w" || fail "$form: listing the exit codes failed"
  listed=$(cat "$w/spread-exits.out")
  [[ $listed == "exit 252: "*"parts/part-1.KRJ"* && $listed != *$'\n'* ]] \
    || fail "$form: the job log does not show part 1 alone as failed with 252: $listed"
}

# Runs a form of the README in a folder of its own, from the split to the
# run again.
parallel_form() {
  form=$1
  local w=$root/$form status=0
  make_job "$w"
  split_job "$w"
  (cd "$w" && bash -c "$(block "$form" | sed '/^hosts=/d')") >"$w/run.out" 2>&1 || status=$?
  # parallel ends with the number of parts that failed.
  [ $status = 1 ] || fail "$form: parallel ended with $status, not 1 failed part: $(cat "$w/run.out")"
  check_joblog "$w"
  check_outputs "$w" "${2:-}"
  gather_and_rerun "$w"
}

# Runs each index's command as the cluster would and checks the statuses.
check_statuses() {
  [ "$1" = "0 252 0 0 " ] || fail "$form: the parts ended with $1, not part 1 alone with 252"
}

# --- splitting: other line ends, lines that hold no task, an S1 row ---
w=$root/split-lf
mkdir -p "$w/out"
printf 'a\n\nb\n' >"$w/a.txt"
{
  printf '\t\t7\tS55\t%s\t1\tTXT\t%s\t1\tTXT\t\t\n' "$w/a.txt" "$w/out/a.txt"
  printf '\n\t\t*\t\t\t\t\t\t\t\t\t\n'
  printf '\t\t9\tS55\t%s\t1\tTXT\t%s\t1\tTXT\t\t\n' "$w/a.txt" "$w/out/b.txt"
  printf '\t\t*\t\t\t\t\t\t\t\t\t\n'
} >"$w/big.KRJ"
run_block spread-split "$w" || fail "the split of an LF job failed: $(cat "$w/spread-split.out")"
! grep -q $'\r' "$w"/parts/*.KRJ || fail "the parts of an LF job got CR line ends"
# More parts than tasks: the parts without a task are jobs of the new-task
# line alone.
for part in 0 1 2 3; do
  qvim /J "$w/parts/part-$part.KRJ" /P >"$w/run-$part.out" 2>&1 || fail "part-$part.KRJ of an LF job does not run: $(cat "$w/run-$part.out")"
  [ "$(tail -n 1 "$w/parts/part-$part.KRJ")" = $'\t\t*\t\t\t\t\t\t\t\t\t' ] || fail "part-$part.KRJ does not end with the new-task line"
done
if [ "$(task_lines "$w/parts/part-0.KRJ" "$w/parts/part-2.KRJ" | wc -l)" != 2 ] || [ "$(task_lines "$w"/parts/*.KRJ | wc -l)" != 2 ]; then
  fail "the two tasks are not in part-0.KRJ and part-2.KRJ"
fi
[ "$(cut -f 3 "$w/parts/part-0.KRJ" | head -n 1)" = 1 ] || fail "part-0.KRJ does not number its task 1"
for output in a.txt b.txt; do
  cmp -s "$w/out/$output" <(printf 'a\nb\n') || fail "the task of $output in the LF parts did not run"
done

w=$root/split-reload
mkdir -p "$w"
{
  row '' '' 1 S55 "$w/a.txt" 1 TXT "$w/b.txt" 1 TXT ''
  row '' ' ' 2 S1 'Reload conversion job start at task 30000' 0 0 "$w/huge.KRJ" 30000 '' ''
  new_task_row
} >"$w/big.KRJ"
! run_block spread-split "$w" || fail "the split took a job with an S1 row"
grep -q "^big.KRJ:2: an S1 row loads another job file; split that file$" "$w/spread-split.out" \
  || fail "the split did not name the S1 row: $(cat "$w/spread-split.out")"
[ ! -e "$w/parts" ] || fail "the split of a job with an S1 row left a parts folder: $(ls -A "$w/parts")"
# The job mended, the same command splits it.
grep -v $'\tS1\t' "$w/big.KRJ" >"$w/mended.KRJ" && mv "$w/mended.KRJ" "$w/big.KRJ"
run_block spread-split "$w" || fail "the split of the mended job failed: $(cat "$w/spread-split.out")"
[ "$(task_lines "$w"/parts/*.KRJ | wc -l)" = 1 ] || fail "the parts of the mended job do not hold its one task"
# A parts folder left from before is refused, and kept as it was.
! run_block spread-split "$w" || fail "the split wrote over the parts of an earlier split"
[ "$(task_lines "$w"/parts/*.KRJ | wc -l)" = 1 ] || fail "a refused split changed the parts there"

# --- gathering: a run without failed items, a part killed outright ---
w=$root/gather-clean
mkdir -p "$w/logs/part-0" "$w/logs/part-1"
printf 'Conversion Successful\r\n' | tee "$w/logs/part-0/run.log" >"$w/logs/part-1/run.log"
run_block spread-gather "$w" || fail "gathering a run without failed items failed: $(cat "$w/spread-gather.out")"
[ ! -e "$w/failed.KRJ" ] || fail "gathering a run without failed items made a failed.KRJ"
[ "$(grep -c 'Conversion Successful' "$w/all.log")" = 2 ] || fail "all.log does not hold both logs"
# parallel's own job log of a part that the kernel killed (SIGKILL) and of
# one that ended with 252.
(cd "$w" && parallel --joblog logs/jobs.tsv 'sh -c {}' ::: 'kill -9 $$' 'exit 252' 'exit 0') >/dev/null 2>&1 || true
run_block spread-exits "$w" || fail "listing the exit codes failed"
[ "$(sort "$w/spread-exits.out" | cut -d ' ' -f 1-2)" = "$(printf 'exit 252:\nsignal 9:')" ] \
  || fail "the exit codes listed are not the killed part and the part that failed: $(cat "$w/spread-exits.out")"

# --- the forms of the run ---
parallel_form spread-run
export hosts="fake-ssh h1,fake-ssh h2"
parallel_form spread-ssh settings
parallel_form spread-ssh-copied settings
[ -z "$(find "$root/hosts" -name 'part-*')" ] || fail "spread-ssh-copied left parts on the machines"

# Slurm: the batch script run as each array task, with the index Slurm
# gives it; sbatch itself is not run here.
form=spread-slurm
w=$root/$form
make_job "$w"
split_job "$w"
block spread-slurm >"$w/tessaview.sbatch"
array=$(sed -n 's/^#SBATCH --array=//p' "$w/tessaview.sbatch")
[ "$array" = 0-3 ] || fail "the Slurm script's array is $array, not one index for each of the 4 parts (0-3)"
statuses=
for index in 0 1 2 3; do
  status=0
  (cd "$w" && SLURM_ARRAY_TASK_ID=$index SLURM_JOB_ID=$((7000 + index)) bash tessaview.sbatch) >"$w/task-$index.out" 2>&1 || status=$?
  statuses+="$status "
done
check_statuses "$statuses"
[ -z "$(find "$TMPDIR" -maxdepth 1 -name 'qvim-700*')" ] || fail "$form: the script left its settings folder behind"
check_outputs "$w" settings
gather_and_rerun "$w"

# The time limit: Slurm sends SIGTERM to every process of the task. The
# part stops with 143, and the script still removes its settings folder and
# ends with the part's status.
w=$root/slurm-stop
mkdir -p "$w/parts"
printf '[frmMain]\r\n' >"$w/settings.ini"
cp "$root/spread-slurm/tessaview.sbatch" "$w/"
{ row '' 'T32 S1 W-1' 1 S60 /bin/sh '' '' "-c 'touch $w/started; exec sleep 60'" '' '' ''; new_task_row; } >"$w/parts/part-0.KRJ"
set -m   # the task in a process group of its own, as Slurm signals it
(cd "$w" && SLURM_ARRAY_TASK_ID=0 SLURM_JOB_ID=7100 exec bash tessaview.sbatch) >"$w/task.out" 2>&1 &
task=$!
set +m
for _ in $(seq 1 600); do [ -e "$w/started" ] && break; sleep 0.1; done
[ -e "$w/started" ] || { kill -KILL -- -"$task"; fail "spread-slurm: the part's launch did not start: $(cat "$w/task.out")"; }
kill -TERM -- -"$task"
status=0
wait "$task" || status=$?
[ $status = 143 ] || fail "spread-slurm: a part stopped by SIGTERM ended with $status, not 143: $(cat "$w/task.out")"
grep -q 'The run was stopped by a signal before the job was complete: SIGTERM' "$w/logs/part-0/run.log" \
  || fail "spread-slurm: the stopped part's log does not say so: $(cat "$w/logs/part-0/run.log")"
[ ! -e "$TMPDIR/qvim-7100" ] || fail "spread-slurm: a part stopped by SIGTERM left its settings folder behind"

# Kubernetes: the manifest read by a YAML reader, its container's command
# run for each index with $JOB_COMPLETION_INDEX, in the volume's folder
# and with a temporary folder of each pod's own; kubectl is not run here.
form=spread-k8s
w=$root/$form
make_job "$w"
split_job "$w"
block spread-k8s >"$w/job.yaml"
python3 - "$w/job.yaml" "$w/command" <<'EOF' || fail "$form: the manifest is not an Indexed Job of the 4 parts whose container runs sh -c"
import sys, yaml
job = yaml.safe_load(open(sys.argv[1]))
spec = job["spec"]
container = spec["template"]["spec"]["containers"][0]
ok = (job["kind"] == "Job" and spec["completionMode"] == "Indexed" and spec["completions"] == 4
      and container["command"] == ["sh", "-c"] and len(container["args"]) == 1)
if ok:
    open(sys.argv[2], "w").write(container["args"][0])
sys.exit(0 if ok else 1)
EOF
statuses=
for index in 0 1 2 3; do
  status=0
  mkdir -p "$root/pod-$index"
  (cd "$w" && JOB_COMPLETION_INDEX=$index TMPDIR=$root/pod-$index sh -c "$(cat "$w/command")") >"$w/pod-$index.out" 2>&1 || status=$?
  statuses+="$status "
done
check_statuses "$statuses"
# A second pod of an index whose part began (as backoffLimitPerIndex starts
# one for a pod that was killed) ends with 3, which the manifest's FailIndex
# takes, and runs nothing: part 1's launch would note its task twice.
status=0
(cd "$w" && JOB_COMPLETION_INDEX=1 TMPDIR=$root/pod-1 sh -c "$(cat "$w/command")") >"$w/pod-1-again.out" 2>&1 || status=$?
[ $status = 3 ] || fail "$form: a second pod of a part begun before ended with $status, not 3: $(cat "$w/pod-1-again.out")"
python3 - "$w/job.yaml" <<'EOF' || fail "$form: the manifest's FailIndex rule does not take the exit code 3"
import sys, yaml
rules = yaml.safe_load(open(sys.argv[1]))["spec"]["podFailurePolicy"]["rules"]
sys.exit(0 if any(r["action"] == "FailIndex" and 3 in r["onExitCodes"]["values"] for r in rules) else 1)
EOF
check_outputs "$w" settings
gather_and_rerun "$w"

echo "test_spread: the README's split, its runs under GNU parallel (here and over ssh), the Slurm script and the Kubernetes command each made every output once, showed the failed part and ran its failed item again"
