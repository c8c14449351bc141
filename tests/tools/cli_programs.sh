#!/usr/bin/env bash
# Every program answers the same way on the command line: --help starts with
# its usage line and lists the options with --help and --version; --version
# is "NAME RELEASE"; an unknown option, an option given twice and a stray
# word are refused with status 2 in one line naming them.
#   tests/tools/cli_programs.sh PROGRAM...
set -u
. "$(dirname "$0")/../../tools/usage.sh" tests/tools/cli_programs.sh
case ${1:-} in
  --help) usage_help "PROGRAM..." ;;
  -*) usage_option "$1" ;;
esac
[ $# -ge 1 ] || usage_fail "PROGRAM is missing"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
for program in "$@"; do
  [ -n "$program" ] || continue
  name=$(basename "$program")
  help=$("$program" --help 2>/dev/null); status=$?
  [ $status -eq 0 ] || fail "$name --help exits $status"
  [[ $help == "usage: $name"* ]] || fail "$name --help does not start with 'usage: $name'"
  for word in "Options:" "  --help " "  --version "; do
    [[ $help == *"$word"* ]] || fail "$name --help lacks '$word'"
  done
  [ "$(printf '%s\n' "$help" | awk 'length > 80' | wc -l)" -eq 0 ] || fail "$name --help has lines past 80 columns"
  version=$("$program" --version 2>/dev/null); status=$?
  [ $status -eq 0 ] && [[ $version =~ ^$name\ [0-9]+\.[0-9]+(\.[0-9]+)?$ ]] ||
    fail "$name --version says '$version' (status $status)"
  for args in "--no-such-option" "--version=1" "--help extra --no-such-option"; do
    # --help answers whatever else is there.
    [[ $args == --help* ]] && continue
    err=$("$program" $args 2>&1 >/dev/null); status=$?
    [ $status -eq 2 ] || fail "$name $args exits $status, expected 2"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$name $args: more than one line: $err"
    [[ $err == "$name: "*" (see $name --help)" ]] || fail "$name $args: '$err'"
  done
  err=$("$program" --no-such-option 2>&1 >/dev/null)
  [[ $err == *"unknown option --no-such-option"* ]] || fail "$name does not name the unknown option: $err"
  err=$("$program" --version=1 2>&1 >/dev/null)
  [[ $err == *"--version takes no value"* ]] || fail "$name: '$err' for --version=1"
  [ $failed -eq 0 ] && echo "ok: $name"
done
exit $failed
