#!/usr/bin/env bash
# An installed program loads only its own libraries: those installed with
# it. The build is installed into a temporary prefix; with a module or the
# Word-conversion control taken out of the prefix, each item that needs it
# fails naming where it was looked for, never the build tree that still
# holds it, and the other items are done. A module or control of another
# build (its build identity changed, or taken out) is refused with its path
# and the reason, and is not loaded.
#   test_installed_modules.sh <cmake> <build folder>
set -euo pipefail
cmake_command=$1
build=$(realpath "$2")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "test_installed_modules: $*" >&2; exit 1; }
command -v objcopy >/dev/null || fail "objcopy is missing: scripts/install-deps installs binutils"

prefix=$tmp/prefix
"$cmake_command" --install "$build" --prefix "$prefix" >/dev/null
qvim=$prefix/bin/qvim
control=$(find "$prefix" -name libquaystone.so)
modules=$(dirname "$control")
magick=$modules/libtessaview_magick.so
[ -f "$magick" ] || fail "libtessaview_magick.so was not installed beside the control"
# The build tree holds the same libraries: the installed program must not
# take them.
[ -f "$build/app/libtessaview_magick.so" ] || fail "the build tree holds no libtessaview_magick.so"

mkdir -p "$tmp/home" "$tmp/config" "$tmp/run" "$tmp/in"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
unset TESSAVIEW_DATA_DIR
demo=$prefix/share/tessaview/Demo\ Data
cp "$demo/Sample PDF Document.pdf" "$tmp/in/sample.pdf"
cp "$demo/Sample Rich Text.rtf" "$tmp/in/rich.rtf"

# A job of a GIF page (the ImageMagick module) and a PNG page (none).
row() { local IFS=$'\t'; printf '%s\t\r\n' "$*"; }
{
  row '1^0^FALSE^75^30^0^0^0^' '' 1 C "$tmp/in/sample.pdf" 12 PDF "$tmp/out/page.gif" 4 gif ''
  row '1^0^FALSE^75^30^0^0^0^' '' 2 C "$tmp/in/sample.pdf" 12 PDF "$tmp/out/page.png" 8 png ''
  row '' '' '*' '' '' '' '' '' '' '' ''
} >"$tmp/job.KRJ"

# Runs the job afresh; the libraries the program loaded go to $tmp/loaded.
run_job() {
  rm -rf "$tmp/out" "$tmp/run.log" && mkdir -p "$tmp/out"
  status=0
  LD_DEBUG=files LD_DEBUG_OUTPUT=$tmp/ld "$qvim" /J "$tmp/job.KRJ" /L "$tmp/run.log" /P 2>"$tmp/err" || status=$?
  cat "$tmp"/ld.* >"$tmp/loaded" && rm -f "$tmp"/ld.*
}

# The GIF item failed with `said`, the PNG item was done, and no
# libtessaview_magick.so was loaded.
check_gif_refused() {
  local said=$1
  [ "$status" = 252 ] || fail "$case: the run ended with $status, not 252: $(cat "$tmp/run.log" "$tmp/err")"
  grep -qF "Job # 1  " "$tmp/run.log" && grep -F "Job # 1  " "$tmp/run.log" | grep -qF "$said" \
    || fail "$case: the GIF item does not fail with: $said; the log: $(cat "$tmp/run.log")"
  ! grep -q "Job # 2 " "$tmp/run.log" || fail "$case: the PNG item failed too: $(cat "$tmp/run.log")"
  [ ! -e "$tmp/out/page.gif" ] || fail "$case: a GIF was written"
  [ "$(identify -format '%m' "$tmp/out/page-00001.png" 2>/dev/null || identify -format '%m' "$tmp/out/page.png")" = PNG ] \
    || fail "$case: the PNG item made no PNG: $(ls "$tmp/out")"
  ! grep -q "file=[^ ]*libtessaview_magick.so " "$tmp/loaded" \
    || fail "$case: a libtessaview_magick.so was loaded: $(grep -o "file=[^ ]*libtessaview_magick.so" "$tmp/loaded")"
  ! grep -q "Magick" "$tmp/loaded" || fail "$case: ImageMagick was loaded"
}

# The module's build identity: the section every library of the build
# carries, and a copy of a library with another identity in it.
identity_of() { objcopy -O binary --only-section=.tessaview_build "$1" "$tmp/identity" && tr -d '\0' <"$tmp/identity"; }
own=$(identity_of "$qvim")
[ ${#own} = 64 ] || fail "the installed qvim carries no build identity: '$own'"
[ "$(identity_of "$magick")" = "$own" ] || fail "the installed module does not carry the program's build identity"
[ "$(identity_of "$control")" = "$own" ] || fail "the installed control does not carry the program's build identity"
other=$(printf '%s' "$own" | tr '0-9a-f' '1-9a-f0')
other_build() {
  printf '%s\0' "$other" >"$tmp/other-identity"
  objcopy --update-section .tessaview_build="$tmp/other-identity" "$1" "$2"
}

# The installed program as it was installed: the GIF is written by the
# installed module.
case="as installed"
run_job
[ "$status" = 0 ] || fail "$case: the run ended with $status: $(cat "$tmp/run.log" "$tmp/err")"
[ "$(identify -format '%m' "$tmp/out/page.gif")" = GIF ] || fail "$case: no GIF was written"
grep -q "file=$magick " "$tmp/loaded" || fail "$case: the installed qvim did not load $magick"

# The module taken out of the prefix: where it was looked for, never the
# build tree.
case="module removed"
mv "$magick" "$tmp/magick.so"
run_job
check_gif_refused "The module libtessaview_magick.so was not found (looked for $prefix/bin/libtessaview_magick.so, $magick)."
! grep -qF "$build" "$tmp/run.log" || fail "$case: the log names the build tree: $(cat "$tmp/run.log")"

# A module of another build in its place, and one that carries no build
# identity: refused with its path and why, before it is loaded.
case="module of another build"
other_build "$tmp/magick.so" "$magick"
run_job
check_gif_refused "The module $magick was built from other code than this program (its build ${other:0:12}, the program's ${own:0:12})."
case="module without a build identity"
objcopy --remove-section .tessaview_build "$tmp/magick.so" "$magick"
run_job
check_gif_refused "The module $magick was not built with this program (it carries no build identity)."

# The Word-conversion control: taken out, then of another build. The
# document fails with the reason and starts no office.
word_run() {
  rm -rf "$tmp/out" "$tmp/word.log" && mkdir -p "$tmp/out"
  status=0
  LD_DEBUG=files LD_DEBUG_OUTPUT=$tmp/ld "$qvim" /S "$tmp/in/rich.rtf" /T "$tmp/out/rich.pdf" /C 12 /M 1 \
    /L "$tmp/word.log" /P 2>"$tmp/err" || status=$?
  cat "$tmp"/ld.* >"$tmp/loaded" && rm -f "$tmp"/ld.*
  [ "$status" = 252 ] || fail "$case: the run ended with $status, not 252: $(cat "$tmp/word.log" "$tmp/err")"
  grep -F "Job # 1  " "$tmp/word.log" | grep -qF "$1" || fail "$case: the document does not fail with: $1; the log: $(cat "$tmp/word.log")"
  [ ! -e "$tmp/out/rich.pdf" ] || fail "$case: a PDF was written"
  ! grep -q "file=[^ ]*libquaystone.so " "$tmp/loaded" || fail "$case: a libquaystone.so was loaded"
}
case="control removed"
mv "$control" "$tmp/quaystone.so"
word_run "The Word-conversion control libquaystone.so was not found (looked for $prefix/bin/libquaystone.so, $control)."
! grep -qF "$build" "$tmp/word.log" || fail "$case: the log names the build tree: $(cat "$tmp/word.log")"
case="control of another build"
other_build "$tmp/quaystone.so" "$control"
word_run "The Word-conversion control $control was built from other code than this program (its build ${other:0:12}, the program's ${own:0:12})."

echo "test_installed_modules: the installed qvim loaded only the libraries installed with it and of its own build"
