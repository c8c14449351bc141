#!/usr/bin/env bash
# The programs against hostile surroundings, one table a layer: the one
# output writer (links, standard output, the run's own files), every
# output checked (standard output full or closed), and stop signals
# (SIGINT, SIGTERM, SIGHUP end every program, the build tools included,
# with 128 + N soon after, removing the unfinished file; a file a SIGKILL
# left is removed by the next run).
#   usage: tests/tools/hostile_programs.sh BUILD_DIR
set -u
. "$(dirname "$0")/../../tools/usage.sh" tests/tools/hostile_programs.sh
case ${1:-} in
  --help) usage_help "BUILD_DIR" ;;
  -*) usage_option "$1" ;;
esac
[ $# -eq 1 ] || usage_fail "takes BUILD_DIR"
build=$(cd "$1" && pwd)
synth=$build/tools/synth/quillar-synth
music=$build/tools/music/quillar-music
record=$build/tools/record/quillar-record
demo=$build/tools/demo/quillar-demo-headless
bmpc=$build/tools/bmpc/bmpc
notec=$build/tools/notec/notec
embed=$build/tools/embed/embed
icon=$build/tools/icon/icon
work=$(mktemp -d "${TMPDIR:-/tmp}/quillar-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# expect NAME STATUS TEXT COMMAND...: COMMAND (run by bash in a fresh
# folder, from the table's words) ends with STATUS, and its standard error
# holds TEXT (empty: anything).
expect() {
  local name=$1 want=$2 text=$3 cmd=$4 status err
  rm -rf case && mkdir case && cd case || return
  err=$(bash -c "$cmd" 2>&1 >/dev/null); status=$?
  [ "$status" -eq "$want" ] || fail "$name: status $status, expected $want ($err)"
  [ -z "$text" ] || [[ $err == *"$text"* ]] || fail "$name: '$err' lacks '$text'"
  cd ..
}

# The writer: what each case leaves is checked by the case's own command,
# whose last step fails (status 3) when the files are not as they must be.
check="|| exit \$?; "
while IFS='|' read -r name want text cmd; do
  [ -n "$name" ] && expect "$name" "$want" "$text" "$cmd"
done <<TABLE
link to a file not made yet|0||mkdir real; ln -s real/track.wav link.wav; "$synth" --blocks 2 --out link.wav $check [ -L link.wav ] && [ -s real/track.wav ] || exit 3
link into a missing folder|1|the link leads to nowhere/t.wav|ln -s nowhere/t.wav link.wav; "$synth" --blocks 2 --out link.wav; s=\$?; [ -L link.wav ] || exit 3; exit \$s
standard output appended to|0||echo hello > log; "$synth" --blocks 2 --out /dev/stdout >> log $check [ "\$(head -n 1 log)" = hello ] && [ "\$(tail -c +7 log | head -c 4)" = RIFF ] || exit 3
standard output written at its offset|0||"$synth" --blocks 2 --out /dev/stdout > out.wav $check [ "\$(head -c 4 out.wav)" = RIFF ] || exit 3
every standard handle closed|0||"$synth" --blocks 2 --out x.wav <&- >&- 2>&- $check [ "\$(stat -c %s x.wav)" -eq 131116 ] || exit 3
standard output closed, named as the output|1|cannot write /dev/stdout: standard output is closed|"$synth" --blocks 2 --out /dev/stdout >&-
standard output closed, through /proc|1|standard output is closed|"$synth" --blocks 2 --out /proc/self/fd/1 >&-
the sound through a link onto a shot|2|is one of the shots|"$record" --frames 3 --shots 2 --out o; ln -s o/frame-000002.png w.wav; "$record" --frames 3 --shots 2 --out o --wav w.wav
keys named as a seven-digit shot|2|is one of the shots|echo "1 space tap" > frame-1000001.png; "$record" --frames 1000001 --shots 1000001 --keys frame-1000001.png
one icon file for two sizes, through a link|2|is given twice as an output|printf 'bitmap 1 1\\n# = 1 000000\\n. = 0 FFFFFF\\n#\\n' > h.txt; ln -s a.png b.png; "$icon" h.txt 32 a.png 64 b.png
a shot linked onto the keys|1|it is the run's keys file|echo "1 space tap" > k.txt; mkdir o; ln -s ../k.txt o/frame-000003.png; "$record" --frames 3 --shots 3 --out o --keys k.txt; s=\$?; [ "\$(cat k.txt)" = "1 space tap" ] || exit 3; exit \$s
TABLE

# Every output checked: figures that cannot be written fail the program.
while IFS='|' read -r name want text cmd; do
  [ -n "$name" ] && expect "$name" "$want" "$text" "$cmd"
done <<TABLE
music measures into a full output|1|cannot write standard output: No space left on device|"$music" --stats --track 1 > /dev/full
music measures with standard output closed|1|standard output is closed|"$music" --stats --track 1 >&-
the headless demo into a full output|1|cannot write standard output: No space left on device|"$demo" --frames 2 --out d.png > /dev/full
a resource dumped with standard output closed|1|standard output is closed|"$synth" --dump BGM01 >&-
a resource dumped into a full output|1|No space left on device|"$synth" --dump BGM01 > /dev/full
help into a full output|1|cannot write standard output|"$bmpc" --help > /dev/full
TABLE

# Messages name their real cause, in one line of the program's own.
one_line() {
  local name=$1 want=$2 text=$3 cmd=$4 status err
  rm -rf case && mkdir case && cd case || return
  err=$(bash -c "$cmd" 2>&1 >/dev/null); status=$?
  [ "$status" -eq "$want" ] || fail "$name: status $status, expected $want ($err)"
  [[ $err == *"$text"* ]] || fail "$name: '$err' lacks '$text'"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$name: more than one line: $err"
  cd ..
}
while IFS='|' read -r name want text cmd; do
  [ -n "$name" ] && one_line "$name" "$want" "$text" "$cmd"
done <<TABLE
a desktop whose scale makes too large a screen|1|could not make its 17856x29760 screen (scale 93|"$record" --frames 2 --desktop 30000x30000
a negative frame count|2|--frames takes a whole number from 1 to 4294967295, not '-1'|"$record" --frames -1
a name in UTF-8|1|cannot write café/x.wav: No such file|"$synth" --out café/x.wav
icon into a full device, libpng silent|1|icon: cannot write /dev/full: No space left on device|printf 'bitmap 1 1\\n# = 1 000000\\n. = 0 FFFFFF\\n#\\n' > h.txt; "$icon" h.txt 32 /dev/full
a NUL byte in a note source|1|x.qnt:3: a NUL byte|printf 'unit 10\\nchannel 0 square\\nC4:4 \\0\\n' > x.qnt; "$notec" x.qnt x.bin
the demo by its own name|1|quillar-demo: cannot open a window|DISPLAY= WAYLAND_DISPLAY= "$build/tools/demo/quillar-demo"
TABLE

# Stop signals: stopped NAME SIGNAL SETUP COMMAND starts COMMAND (after
# SETUP, in a fresh folder), signals it once it has got going, and expects
# it to end with 128 + the signal's number within 10 s, leaving no
# temporary file. Inputs and outputs that are pipes without a writer or a
# reader hold a program in the middle of its work; a program writing a
# file has got going once its temporary file is there (a render can take
# well under the half second the others are given).
stopped() {
  local name=$1 sig=$2 setup=$3 cmd=$4 pid status n
  rm -rf case && mkdir case && cd case || return
  bash -c "$setup"
  bash -c "exec $cmd" >/dev/null 2>err & pid=$!
  for n in $(seq 100); do
    [ -z "$(find . -name '.*.tmp-*' -print -quit)" ] || break
    sleep 0.005
  done
  kill -"$sig" "$pid"
  for n in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running 10 s after SIG$sig"
    kill -KILL "$pid"
  fi
  wait "$pid"; status=$?
  local want=$((128 + $(kill -l "$sig")))
  [ "$status" -eq "$want" ] || fail "$name: SIG$sig gave status $status, expected $want ($(cat err))"
  [ -z "$(find . -name '.*.tmp-*')" ] || fail "$name: SIG$sig left $(find . -name '.*.tmp-*')"
  cd ..
}
fifo="mkfifo pipe"
while IFS='|' read -r name sig setup cmd; do
  [ -n "$name" ] && stopped "$name" "$sig" "$setup" "$cmd"
done <<TABLE
synth waiting for its pipe's reader|INT|$fifo|"$synth" --blocks 4 --out pipe
synth mid-render|TERM||"$synth" --blocks 65535 --out long.wav
synth mid-render|HUP||"$synth" --blocks 65535 --out long.wav
music measures|TERM||"$music" --frontier
music measures|INT||"$music" --stats
music schedule mid-write|HUP||"$music" --schedule run.wav
music schedule waiting for its pipe's reader|HUP|$fifo|"$music" --schedule pipe
recorder mid-run|HUP||"$record" --frames 100000 --shots all --out o
bmpc reading its source|TERM|$fifo|"$bmpc" pipe out.bmp
notec reading its source|INT|$fifo|"$notec" pipe out.bin
embed mid-table|HUP|$fifo; echo x > a.bin|"$embed" --cpp out.cpp A=a.bin B=pipe
icon reading its picture|TERM|$fifo|"$icon" pipe 32 out.png
the headless demo|HUP||"$demo" --frames 100000000 --out d.png
TABLE

# A run ended by SIGKILL mid-write leaves its temporary file; the next run
# writing the same file removes it.
rm -rf case && mkdir case && cd case || exit 1
"$synth" --blocks 65535 --out long.wav 2>/dev/null & pid=$!
sleep 0.5; kill -KILL $pid; wait $pid 2>/dev/null
left=$(find . -name '.long.wav.tmp-*')
[ -n "$left" ] || fail "a SIGKILL mid-write left no temporary file to clean up"
"$synth" --blocks 2 --out long.wav || fail "the run after a SIGKILL failed"
[ -z "$(find . -name '.long.wav.tmp-*')" ] || fail "the run after a SIGKILL left $left"
cd ..

[ $failed -eq 0 ] && echo "ok: every hostile case held"
exit $failed
