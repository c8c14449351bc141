# The scripts' command lines, in one form: --help prints "usage: NAME ..."
# and what the script does; a usage error is one line on stderr,
# "NAME: WHAT (see NAME --help)", and exit status 2, before anything is
# installed or built. Sourced by every script with its name as run from the
# top of the checkout:
#   . "$(dirname "$0")/RELATIVE/tools/usage.sh" NAME
# usage_fail WHAT     the error
# usage_option ARG    refuses an option the script does not know
# usage_most N ARG... refuses the arguments past the Nth
# usage_help SYNOPSIS prints "usage: NAME SYNOPSIS" and the script's opening
#                     comment (down to its first set line, less the lines
#                     that repeat the usage) and ends the script
usage_name=$1
usage_fail() { echo "$usage_name: $* (see $usage_name --help)" >&2; exit 2; }
usage_option() { usage_fail "unknown option $(printf '%q' "$1")"; }
usage_help() {
  echo "usage: $usage_name $1"
  echo
  sed -n '2,/^set -/p' "$0" | sed -e '/^set -/d' -e "\\#^\#   $usage_name\\( \\|\$\\)#d" -e 's/^# \{0,1\}//'
  exit 0
}
usage_most() {
  local most=$1
  shift
  [ $# -le "$most" ] || { shift "$most"; usage_fail "unexpected argument $(printf '%q' "$1")"; }
}
