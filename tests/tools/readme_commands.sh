#!/usr/bin/env bash
# Walks the commands of README.md's shell blocks, as a reader would type them
# on a fresh clone, as far as a test can:
#   - the programs under build/tools run, as written, in a scratch folder
#     holding the clone's docs/, from this build's programs;
#   - the scripts, benchmarks and fuzzing included, answer --help (what
#     they install, build and measure is too much for a test; their own
#     tests run them);
#   - a cmake configure names only options this tree has, a cmake build
#     only targets this build has;
#   - what needs root or a package (apt install, the installed game,
#     cmake --install) is listed as not run.
#   tests/tools/readme_commands.sh SOURCE_DIR BUILD_DIR
# Prints a line per command; exits 1 when any command fails.
set -u
. "$(dirname "$0")/../../tools/usage.sh" tests/tools/readme_commands.sh
case ${1:-} in
  --help) usage_help "SOURCE_DIR BUILD_DIR" ;;
  -*) usage_option "$1" ;;
esac
[ $# -eq 2 ] || usage_fail "takes SOURCE_DIR and BUILD_DIR"
source=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$source/docs" "$scratch/docs"
failed=0
ran=0

# The commands: fenced ```sh blocks, continuation lines joined, comments cut.
commands=$(awk '
  /^```sh$/ { inside = 1; next }
  /^```/ { inside = 0; next }
  inside {
    line = $0
    sub(/[ \t]+#.*$/, "", line)
    if (line ~ /\\$/) { sub(/\\$/, "", line); held = held line; next }
    print held line
    held = ""
  }' "$source/README.md")

ok() { echo "ok: $1"; ran=$((ran + 1)); }
bad() { echo "FAIL: $1"; failed=1; }

while IFS= read -r command; do
  [ -n "${command// /}" ] || continue
  set -- $command
  case $1 in
    build/tools/*)
      # The reader's build/tools is this build.
      line="$build/${command#build/tools/}"
      if (cd "$scratch" && bash -c "$line") > "$scratch/out.txt" 2>&1; then
        ok "$command"
      else
        bad "$command: $(tail -n 3 "$scratch/out.txt")"
      fi ;;
    tools/*.sh|tests/*.sh|bench/*.sh|fuzz/*.sh)
      if [ ! -x "$source/$1" ]; then
        bad "$command: $1 is not an executable file"
      elif "$source/$1" --help 2>&1 | head -n 1 | grep -q "^usage: $1"; then
        ok "$command (its --help)"
      else
        bad "$command: $1 --help gives no usage line"
      fi ;;
    cmake)
      if [ "$2" = --build ]; then
        targets=$(printf '%s\n' "$command" | sed -n 's/.*--target //p')
        for t in $targets; do
          cmake --build "$build" --target help 2>/dev/null | grep -q "\.\.\. $t\$" ||
            { bad "$command: no target $t"; continue 2; }
        done
        ok "$command (targets ${targets:-all} exist)"
      elif [ "$2" = -S ]; then
        for word in $command; do
          case $word in
            -D*=*) name=${word#-D}; name=${name%%=*}
                   value=${word#*=}
                   if [ "$name" = CMAKE_TOOLCHAIN_FILE ]; then
                     [ -f "$source/$value" ] || { bad "$command: no file $value"; continue 2; }
                   elif [[ $name == QUILLAR_* ]]; then
                     grep -q "^option($name\|^set($name " "$source/CMakeLists.txt" ||
                       { bad "$command: no option $name"; continue 2; }
                   fi ;;
          esac
        done
        ok "$command (its options exist)"
      else
        echo "not run: $command"
      fi ;;
    *) echo "not run: $command" ;;
  esac
done <<< "$commands"

echo "$ran commands checked"
[ $ran -gt 0 ] || { echo "FAIL: no command found in README.md"; exit 1; }
exit $failed
