#!/bin/bash
# The desktop game's runs on a virtual X server (run under xvfb-run): a run
# is kept when a descent ends in the house, replays in the recorder, and
# plays again with quillar --replay (labelled a replay in the caption, the
# player's keys ignored, nothing kept twice); F9 makes a clip of the run so
# far, says where on stderr and in the caption, and the clip holds as many
# frames as the run had.
#   desktop_runs.sh QUILLAR QUILLAR_RECORD
set -u
game=$1 record=$2
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export XDG_STATE_HOME=$work/state XDG_VIDEOS_DIR=$work/videos SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$work/err" 2>/dev/null; exit 1; }

window_named() {  # PATTERN TIMEOUT_S: waits for the game's window caption to match
  local i
  for ((i = 0; i < $2 * 10; ++i)); do
    name=$(xdotool getwindowname "$win" 2>/dev/null) || name=""
    [[ $name =~ $1 ]] && return 0
    sleep 0.1
  done
  return 1
}

# A key held a tenth of a second: frames poll the keys, so a press must
# last past a frame's start to be seen.
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }

start_game() {
  "$game" "$@" 2>"$work/err" &
  pid=$!
  win=""
  for ((i = 0; i < 100; ++i)); do
    [ -n "$win" ] && break
    win=$(xdotool search --name '^QUILLAR' 2>/dev/null | head -1)
    sleep 0.1
  done
  [ -n "$win" ] || fail "no window"
  xdotool windowfocus --sync "$win" 2>/dev/null
}

# 1. A descent left to itself ends in the house: that run is kept.
start_game
sleep 4
press space  # the intro: to the title
sleep 5      # the title's menu comes in
press space  # the title: play
for ((i = 0; i < 600; ++i)); do
  runs=("$XDG_STATE_HOME"/quillar/runs/run-*.run)
  [ -e "${runs[0]}" ] && break
  sleep 0.1
done
[ -e "${runs[0]}" ] || fail "no run kept after 60 s of play"
run=${runs[0]}
head -1 "$run" | grep -Eq '^# quillar-run 1 seed [0-9]+ version [0-9a-f]{16} end [0-9]+$' || fail "bad run header: $(head -1 "$run")"
grep -q '^[0-9]* space' "$run" || fail "the run holds no Space press"
end=$(head -1 "$run" | sed 's/.* end //')
echo "kept $run (ends in frame $end)"

# 2. F9: a clip of the run so far, said on stderr and in the caption.
press F9
window_named '^QUILLAR - clip saved to ' 120 || fail "the caption never told of the clip (it reads '$name')"
clip=${name#QUILLAR - clip saved to }
[ -f "$clip" ] || fail "no clip at $clip"
[[ $clip == "$XDG_VIDEOS_DIR"/quillar-*.mp4 ]] || fail "the clip is not in \$XDG_VIDEOS_DIR: $clip"
line=$(grep 'saved a clip of the run so far' "$work/err") || fail "nothing on stderr about the clip"
frames=$(echo "$line" | sed -E 's/.*\(([0-9]+) frames\).*/\1/')
probed=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$clip")
[ "$probed" = "$frames" ] || fail "the clip has $probed frames, the run $frames"
[ "$frames" -gt "$end" ] || fail "the clip's $frames frames end before the run kept ($end)"
echo "F9: $clip, $frames frames"
window_named '^QUILLAR$' 10 || fail "the caption did not go back to the title (it reads '$name')"
kill -TERM $pid; wait $pid; status=$?
[ $status -eq 143 ] || fail "the game ended with status $status, not 128 + SIGTERM"

# 3. The kept run replays in the recorder, to its end and a second more.
"$record" --run "$run" --shots $((end + 60)) --out "$work/shots" 2>>"$work/err" || fail "the recorder refused the run"
[ -f "$work/shots/frame-$(printf %06d $((end + 60))).png" ] || fail "the recorder did not run to a second after the end"

# 4. quillar --replay plays it again, as a replay, keeping no copy of it,
#    whatever the player presses meanwhile.
kept_before=$(ls "$XDG_STATE_HOME"/quillar/runs | wc -l)
start_game --replay "$run"
window_named '^QUILLAR - replay$' 10 || fail "the replay's caption reads '$name'"
for ((i = 0; i < 10; ++i)); do press Left; press Right; done
window_named '^QUILLAR$' $((end / 60 + 30)) || fail "the replay never handed over (caption '$name')"
kill -TERM $pid; wait $pid; status=$?
[ $status -eq 143 ] || fail "the replaying game ended with status $status, not 128 + SIGTERM"
kept_after=$(ls "$XDG_STATE_HOME"/quillar/runs | wc -l)
[ "$kept_after" = "$kept_before" ] || fail "the replay was kept again ($kept_before runs, then $kept_after)"

# 5. A run of another version (its version's first digit changed: to f
#    where it is 0, else to 0) is refused in one line.
sed -E '1{/version 0/{s/version 0/version f/;b};s/version ./version 0/}' "$run" > "$work/other.run"
cmp -s "$run" "$work/other.run" && fail "could not make a run of another version"
"$game" --replay "$work/other.run" 2>"$work/err2"; status=$?
[ $status -eq 2 ] && [ "$(wc -l < "$work/err2")" -eq 1 ] && grep -q 'another version' "$work/err2" ||
  fail "another version's run: status $status, $(cat "$work/err2")"
echo PASS
