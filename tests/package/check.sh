#!/usr/bin/env bash
# Checks the packages tools/package.sh makes, as a player's machine would
# see them:
#   tests/package/check.sh [QUILLAR.deb [QUILLAR.zip]]
# (with none named, the packages tools/package.sh left in build/package)
# The .deb: lintian with no errors, its control fields, unpacked with dpkg -x
# into a scratch root: the desktop entry and AppStream metadata valid and
# naming the same application, every icon a PNG of its size, the manual page,
# copyright and changelog, and the installed program answering --version and
# --help, refusing an unknown option and, on a virtual X server (xvfb-run, or
# DISPLAY when there is none), opening its window. The zip: QUILLAR.exe (a
# Windows executable) and README.txt.
# Exits nonzero after the first failure.
set -euo pipefail

# Run again on the X server: starts the program, waits up to 10 s for its
# window of class KELDRUN, checks its caption and that the game is still
# running a second later, and ends it.
if [ "${1:-}" = --probe-window ]; then
  program=$2 install_ms=$3
  # The server may still be coming up: wait until it answers.
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.05
  done
  start_ns=$(date +%s%N)
  SDL_AUDIODRIVER=dummy "$program" &
  pid=$! found=""
  for _ in $(seq 200); do
    found=$(xdotool search --all --pid "$pid" --class KELDRUN 2>/dev/null | head -n1 || true)
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  shown_ns=$(date +%s%N)
  name=""
  [ -n "$found" ] && name=$(xdotool getwindowname "$found" 2>/dev/null || true)
  sleep 1
  alive=1
  kill -0 "$pid" 2>/dev/null || alive=0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$found" ] || { echo "FAIL: no window of class KELDRUN within 10 s"; exit 1; }
  [ "$alive" = 1 ] || { echo "FAIL: the game ended on its own"; exit 1; }
  [ "$name" = QUILLAR ] || { echo "FAIL: window caption '$name', expected QUILLAR"; exit 1; }
  shown_ms=$(( (shown_ns - start_ns) / 1000000 ))
  echo "ok: window of class KELDRUN, caption QUILLAR, ${shown_ms} ms after the start;" \
    "dpkg -x and start to window: $(( install_ms + shown_ms )) ms"
  exit 0
fi

if [ "${1:-}" = --help ]; then
  cat <<'HELP'
usage: tests/package/check.sh [QUILLAR.deb [QUILLAR.zip]]

Checks the packages tools/package.sh makes, as a player's machine would see
them: the .deb with lintian, its metadata, icons, manual page and the
installed program (its window on a virtual X server); the zip's QUILLAR.exe
and README.txt. With no packages named, the ones tools/package.sh left in
build/package. Needs lintian, appstream, desktop-file-utils, man-db, file,
unzip, xvfb and xdotool (tools/deps.sh, QUILLAR_TEST_PKGS).
HELP
  exit 0
fi
. "$(dirname "$0")/../../tools/usage.sh" tests/package/check.sh
case ${1:-} in -*) usage_option "$1" ;; esac
usage_most 2 "$@"
if [ $# -eq 0 ]; then
  # What tools/package.sh makes by default, from the top of the checkout.
  here=$(cd "$(dirname "$0")/../.." && pwd)
  set -- "$here"/build/package/quillar_*_amd64.deb
  [ -f "$1" ] || { echo "tests/package/check.sh: no package in $here/build/package: run tools/package.sh first" >&2; exit 2; }
  zips=("$here"/build/package/quillar-*-windows-x86_64.zip)
  [ -f "${zips[0]}" ] && set -- "$1" "${zips[0]}"
fi
deb=$1
zip=${2:-}
app_id=io.github.quillar.Quillar
icon_sizes="16 22 24 32 48 64 128 256"

fail() { echo "FAIL: $*"; exit 1; }
pass() { echo "ok: $*"; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
[ -f "$deb" ] || fail "no package $deb"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillar ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
field Depends | grep -q 'libsdl2' || fail "Depends lacks libsdl2: $(field Depends)"
field Depends | grep -q 'libc6' || fail "Depends lacks libc6: $(field Depends)"
deb_version=$(field Version)
pass "control: quillar $deb_version, Depends: $(field Depends)"

# lintian: warnings are shown, errors fail.
lint=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$lint" ] || echo "$lint" | sed 's/^/  lintian: /'
if echo "$lint" | grep -q '^E: '; then fail "lintian reports errors"; fi
pass "lintian: no errors"

# Unpacked into a scratch root; the time it takes is added to the program's
# time to its window below.
unpack_ns=$(date +%s%N)
dpkg -x "$deb" "$root"
install_ms=$(( ($(date +%s%N) - unpack_ns) / 1000000 ))
pass "dpkg -x: $install_ms ms"
share=$root/usr/share

desktop=$share/applications/$app_id.desktop
[ -f "$desktop" ] || fail "no desktop entry $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry StartupWMClass)" = KELDRUN ] || fail "StartupWMClass is '$(entry StartupWMClass)'"
[ "$(entry Icon)" = "$app_id" ] || fail "Icon is '$(entry Icon)'"
exec_name=$(entry Exec | cut -d' ' -f1)
program=$root/usr/games/$exec_name
[ -x "$program" ] || fail "Exec=$exec_name is not in /usr/games"
pass "desktop entry: valid, Icon=$app_id, StartupWMClass=KELDRUN, Exec=$exec_name"

metainfo=$share/metainfo/$app_id.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream metadata $metainfo"
appstreamcli validate --no-net "$metainfo" >/dev/null || {
  appstreamcli validate --no-net "$metainfo" || true; fail "appstreamcli rejects $metainfo"; }
grep -q "<id>$app_id</id>" "$metainfo" || fail "metadata id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "metadata does not launch $app_id.desktop"
pass "AppStream metadata: valid, id $app_id"

# Every icon a PNG of the size its folder names: signature, then IHDR's
# width and height (big-endian) at bytes 16 to 23.
for size in $icon_sizes; do
  png=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  head=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  [ "${head:0:16}" = 89504e470d0a1a0a ] || fail "${size}x${size} icon is not a PNG"
  w=$((16#${head:32:8})) h=$((16#${head:40:8}))
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}x${size} icon is ${w}x${h}"
  # Drawn, not the bare picture: transparent corners round a shape that is
  # opaque at the centre, in more colours than the picture's two.
  if command -v convert >/dev/null; then
    read -r colours corner centre < <(convert "$png" -format '%k %[fx:p{0,0}.a] %[fx:p{w/2,h/2}.a]\n' info:)
    [ "$colours" -ge 3 ] && [ "$corner" = 0 ] && [ "$centre" = 1 ] ||
      fail "${size}x${size} icon: $colours colours, corner alpha $corner, centre alpha $centre"
  fi
done
pass "icons: $icon_sizes"

man=$share/man/man6/quillar.6.gz
gzip -t "$man" 2>/dev/null || fail "no gzipped manual page $man"
man_warnings=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null || true)
[ -z "$man_warnings" ] || fail "manual page warnings: $man_warnings"
zcat "$man" | grep -q '^\.TH QUILLAR 6' || fail "manual page is not section 6"
[ -s "$share/doc/quillar/copyright" ] || fail "no copyright file"
gzip -t "$share/doc/quillar/changelog.Debian.gz" 2>/dev/null || fail "no changelog.Debian.gz"
pass "manual page, copyright, changelog"

# The installed program's command line.
version=$("$program" --version) || fail "--version exits $?"
[ "$version" = "quillar ${deb_version%-*}" ] || fail "--version prints '$version'"
"$program" --help | grep -q '^usage: quillar' || fail "--help prints no usage line"
set +e
err=$("$program" --no-such-option 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -eq 2 ] || fail "an unknown option exits $status, expected 2"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] &&
  [ "$err" = "$exec_name: unknown option --no-such-option (see $exec_name --help)" ] ||
  fail "an unknown option prints '$err', expected one line naming it"
if readelf -S "$program" | grep -q '\.symtab'; then fail "the program is not stripped"; fi
pass "program: '$version', --help, unknown option refused, stripped"

# The window on an X server: found by the class the desktop entry names.
if command -v xdotool >/dev/null && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --probe-window "$program" "$install_ms" ||
    fail "window check"
elif command -v xdotool >/dev/null && [ -n "${DISPLAY:-}" ]; then
  "$0" --probe-window "$program" "$install_ms" || fail "window check"
else
  echo "skipped: window check (needs xdotool, and xvfb-run or DISPLAY)"
fi

# The Windows zip.
if [ -n "$zip" ]; then
  [ -f "$zip" ] || fail "no zip $zip"
  listing=$(unzip -Z1 "$zip")
  [ "$(echo "$listing" | sort | tr '\n' ' ')" = "QUILLAR.exe README.txt " ] ||
    fail "the zip holds: $listing"
  [ "$(unzip -p "$zip" QUILLAR.exe | head -c 2)" = MZ ] || fail "QUILLAR.exe is not a Windows executable"
  readme=$(unzip -p "$zip" README.txt)
  echo "$readme" | grep -q 'Space' || fail "README.txt does not tell the keys"
  if echo "$readme" | grep -q '@'; then fail "README.txt has an unfilled field"; fi
  pass "zip: QUILLAR.exe, README.txt"
fi
echo PASS
