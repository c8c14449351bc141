#!/usr/bin/env bash
# Smoke test of the Windows build under Wine, on a virtual X display.
#
#   tests/win32/smoke.sh [BUILD_DIR]      (default: build/win)
#
# Needs the cross-built QUILLAR.exe, quillar-window.exe,
# quillar-backend-check.exe, quillar-lanes-check.exe and quillar-host-table.exe
# in BUILD_DIR, and
# wine, xvfb-run, xdotool and ImageMagick; for the second screen Xorg's
# dummy video driver (see tests/desktop/xdummy_run.sh). In a fresh Wine
# prefix with a null sound device, it runs the backend's own checks and the
# synthesizer's voice lanes against the plain synthesizer, then on
# two 1920 x 1080 screens (scale 3: a 576 x 960 client area), Xvfb, whose
# rate reads as 1 Hz (none), so frames run on their own thread, and a 60 Hz
# screen, where they run in paints:
#   - the host table (tests/host/host_cases.txt) over the Windows backend
#     (quillar-host-table.exe): keys, focus, caption and centring, the
#     picture and its scanlines, the close box, the pacing of that rate;
#   - the game: a window of class "KELDRUN" appears; the intro shows the
#     figure and its black ground over the theme green, waits while Space
#     is not pressed and moves on once it is; a close request (WM_CLOSE, as
#     the close box sends) ends the process with exit status 0.
# Prints PASS or FAIL as its last line; exit status 0 only on PASS. The
# screenshots and logs are kept on failure, or always with
# QUILLAR_SMOKE_KEEP=1.
set -u

if [ "${1:-}" = "--help" ]; then
    echo "usage: tests/win32/smoke.sh [BUILD_DIR]"
    echo
    sed -n '2,/^set -u/p' "$0" | sed -e '/^set -u/d' -e 's/^# \{0,1\}//'
    exit 0
fi
if [ "${1:-}" != "--inner" ]; then
    . "$(dirname "$0")/../../tools/usage.sh" tests/win32/smoke.sh
    case ${1:-} in -*) usage_option "$1" ;; esac
    usage_most 1 "$@"
    # The default is the folder the README and tools/test.sh build, from the
    # top of the checkout.
    default=$(cd "$(dirname "$0")/../.." && pwd)/build/win
    build=$(cd "${1:-$default}" 2>/dev/null && pwd) || { echo "FAIL: no build folder ${1:-$default}"; exit 1; }
    for exe in QUILLAR.exe quillar-window.exe quillar-backend-check.exe quillar-lanes-check.exe quillar-host-table.exe; do
        [ -f "$build/$exe" ] || { echo "FAIL: $build/$exe is missing"; exit 1; }
    done
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillar-smoke.XXXXXX")
    start=$(date +%s)
    xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --inner "$build" "$work" rateless 1
    status=$?
    if [ "$status" -eq 0 ]; then
        sh "$(dirname "$0")/../desktop/xdummy_run.sh" bash "$0" --inner "$build" "$work" 60hz 60
        status=$?
        # No 60 Hz screen can be had on this machine: that run is skipped.
        [ "$status" -eq 77 ] && { echo "smoke: 60hz: SKIPPED: no X server with a refresh rate"; status=0; }
    fi
    echo "smoke: $(( $(date +%s) - start )) s in all"
    if [ "$status" -eq 0 ]; then
        if [ "${QUILLAR_SMOKE_KEEP:-0}" = 1 ]; then
            echo "smoke: screenshots and logs kept in $work"
        else
            rm -rf "$work"
        fi
        echo "PASS: Windows smoke test"
        exit 0
    fi
    echo "smoke: screenshots and logs kept in $work"
    echo "FAIL: Windows smoke test"
    exit 1
fi

# ---- inside the virtual display ----
# --inner BUILD WORK LABEL RATE: one screen, its files under WORK/LABEL; the
# prefix is made by the first.
build=$2
work=$3
label=$4
rate=$5
out=$work/$label
mkdir -p "$out"
say() { echo "smoke: $label: $*"; }
export HOME=$work/home
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
mkdir -p "$HOME"
# waveOutOpen needs a sound device; this one takes the samples and drops them.
echo 'pcm.!default { type null }' > "$HOME/.asoundrc"
first=0
[ -d "$WINEPREFIX" ] || first=1

game_pid=
failed=0
fail() { say "$label: FAILED: $*"; failed=1; }
finish() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    exit "$failed"
}

# A fresh prefix, without the .NET and HTML engines' installers. Xvfb has no
# window manager, so Wine must place and focus its windows itself.
if [ "$first" -eq 1 ]; then
    WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot --init >"$work/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >>"$work/wineboot.log" 2>&1
    wineserver -w
fi

# The window probe's report, without the console's carriage returns; its
# exit status is kept.
window() {
    local out rc
    out=$(wine "$build/quillar-window.exe" "$@" 2>/dev/null)
    rc=$?
    printf '%s\n' "$out" | tr -d '\r'
    return "$rc"
}
running() { kill -0 "$game_pid" 2>/dev/null; }

# Screenshot of the client area into $1.
client_x=0 client_y=0
shoot() { import -window root -crop "576x960+$client_x+$client_y" +repage "$1"; }
# Colour of one pixel of a screenshot, as RRGGBB.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# 0. The backend on its own: drawing, window, Direct2D, files, resources,
# timing, threads, wave output.
if [ "$first" -eq 1 ]; then
    wine "$build/quillar-backend-check.exe" 1920 1080 2>/dev/null | tr -d '\r' >"$work/backend-check.txt"
    backend_status=${PIPESTATUS[0]}
    sed 's/^/smoke: backend: /' "$work/backend-check.txt"
    [ "$backend_status" -eq 0 ] || fail "backend checks failed"
    # The synthesizer's voice lanes, each build the processor runs, against
    # the plain synthesizer with this system's own libraries.
    wine "$build/quillar-lanes-check.exe" 2>/dev/null | tr -d '\r' >"$work/lanes-check.txt"
    lanes_status=${PIPESTATUS[0]}
    sed 's/^/smoke: /' "$work/lanes-check.txt"
    [ "$lanes_status" -eq 0 ] || fail "the voice lanes differ from the plain synthesizer"
fi

# 1. The host table on this screen (a rate of 1 Hz is the system's "no
# rate").
table=$(winepath -w "$(cd "$(dirname "$0")/../host" && pwd)/host_cases.txt" 2>/dev/null)
table_hz=$rate
[ "$rate" = 1 ] && table_hz=0
wine "$build/quillar-host-table.exe" "$table" "$table_hz" 2>"$out/host-table.err" | tr -d '\r' >"$out/host-table.txt"
table_status=${PIPESTATUS[0]}
sed "s/^/smoke: $label: host table: /" "$out/host-table.txt"
[ "$table_status" -eq 0 ] || fail "the host table failed (status $table_status$(head -c 300 "$out/host-table.err" | tr '\n' ' ' | sed 's/^/: /'))"
wineserver -w

t0=$(date +%s)
wine "$build/QUILLAR.exe" >"$out/game.log" 2>&1 &
game_pid=$!

# 2. The game's window: found by its class from inside the system.
info=
for _ in $(seq 1 120); do
    info=$(window info) && break
    running || break
    sleep 1
done
echo "$info" > "$out/window.txt"
echo "$info" | grep -qx 'window found' || { fail "no window of class KELDRUN"; finish; }
say "window after $(( $(date +%s) - t0 )) s"
origin=$(echo "$info" | sed -n 's/^origin //p')
client_x=${origin% *}
client_y=${origin#* }

# 3. The intro's wait: the reveal has uncovered the figure down to its feet
# when screen pixel (5, 196), window pixel (16, 589), shows the background.
ready=0
for _ in $(seq 1 120); do
    running || break
    shoot "$out/intro.png"
    [ "$(pixel "$out/intro.png" 16 589)" = 007000 ] && { ready=1; break; }
    sleep 1
done
[ "$ready" -eq 1 ] || { fail "the intro never showed the whole figure"; finish; }
say "intro waiting after $(( $(date +%s) - t0 )) s"

# The intro's picture (its enlargement and scanlines are the host table's),
# read on rows clear of the scanlines (y % 3 == 1). Screen rows 0..63 are
# background, 64..197 the figure's band (the figure standing at x 64..127),
# 198 on the ground, with the prompt on it.
convert "$out/intro.png" txt:- | awk '
    NR == 1 { next }
    {
        split($1, xy, /[,:]/); x = xy[1] + 0; y = xy[2] + 0
        c = $3; sub(/^#/, "", c)
        pix[x, y] = substr(c, 1, 6)
    }
    END {
        # Background above the figure; black in the figure band inside the
        # figure, background beside it; black ground below.
        top_green = 0; top_n = 0
        for (y = 1; y < 190; y += 3) for (x = 0; x < 576; x++) { top_n++; if (pix[x, y] == "007000") top_green++ }
        fig_black = 0; fig_n = 0; side_green = 0; side_n = 0
        for (y = 193; y < 594; y += 3) for (x = 0; x < 576; x++) {
            if (x >= 192 && x < 384) { fig_n++; if (pix[x, y] == "000000") fig_black++ }
            else if (x < 180 || x >= 396) { side_n++; if (pix[x, y] == "007000") side_green++ }
        }
        ground_black = 0; ground_n = 0
        for (y = 598; y < 960; y += 3) for (x = 0; x < 576; x++) { ground_n++; if (pix[x, y] == "000000") ground_black++ }
        printf "top_green %.4f\n", top_green / top_n
        printf "figure_black %.4f\nside_green %.4f\n", fig_black / fig_n, side_green / side_n
        printf "ground_black %.4f\n", ground_black / ground_n
    }' > "$out/intro-stats.txt"
sed "s/^/smoke: $label: intro /" "$out/intro-stats.txt"
value() { sed -n "s/^$1 //p" "$out/intro-stats.txt"; }
holds() { awk "BEGIN { exit !($1) }"; }
holds "$(value top_green) > 0.99" || fail "the background above the figure is not the theme green"
holds "$(value figure_black) > 0.05 && $(value figure_black) < 0.95" || fail "no black figure over the green"
holds "$(value side_green) > 0.99" || fail "the background beside the figure is not the theme green"
holds "$(value ground_black) > 0.8" || fail "no black ground under the figure"

# 4. Without Space the intro keeps waiting: the ground stays under the
# figure (screen row 290, window row 871).
sleep 3
shoot "$out/still-waiting.png"
[ "$(pixel "$out/still-waiting.png" 16 871)" = 000000 ] || fail "the intro moved on without Space"

# Space held for half a second, well over a frame, then let go: the figure
# sinks and takes its ground off the bottom of the screen, then the head
# rises and the title follows; none of them has black at that point.
xdotool keydown space
sleep 0.5
xdotool keyup space
moved=0
for _ in $(seq 1 60); do
    running || break
    shoot "$out/after-space.png"
    [ "$(pixel "$out/after-space.png" 16 871)" != 000000 ] && { moved=1; break; }
    sleep 1
done
[ "$moved" -eq 1 ] || fail "Space did not move the intro on"
running || { fail "the game ended on its own"; finish; }
diff_pixels=$(compare -metric AE "$out/intro.png" "$out/after-space.png" null: 2>&1)
say "$diff_pixels pixels changed after Space"

# 5. The close box's request ends the game with exit status 0.
window close >/dev/null || fail "could not post the close request"
ended=0
for _ in $(seq 1 60); do
    running || { ended=1; break; }
    sleep 1
done
if [ "$ended" -eq 1 ]; then
    wait "$game_pid"
    code=$?
    game_pid=
    [ "$code" -eq 0 ] || fail "the game ended with exit status $code"
else
    fail "the game did not end after the close request"
fi
say "closed after $(( $(date +%s) - t0 )) s"
finish
