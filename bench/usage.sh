# The benchmark scripts' command lines, in the form of every script here:
# --help prints "usage: NAME ARGS" and the script's opening comment (down
# to its `set -euo pipefail`, less the line that repeats the usage); a
# usage error is one line ending "(see NAME --help)", exit status 2.
#   . bench/usage.sh NAME 'ARGS' MOST "$@"
# refuses an option, a missing first argument and more than MOST
# arguments; bench_whole LABEL VALUE then checks a count.
bench_name=$1 bench_synopsis=$2 bench_most=$3
shift 3
. "$(dirname "${BASH_SOURCE[0]}")/../tools/usage.sh" "$bench_name"
bench_usage_fail() { usage_fail "$@"; }
bench_whole() {
  [[ $2 =~ ^[0-9]{1,9}$ ]] && [ "$((10#$2))" -ge 1 ] ||
    bench_usage_fail "$1 takes a whole number from 1 on, not $(printf '%q' "$2")"
}
case ${1:-} in
  --help)
    echo "usage: $bench_name $bench_synopsis"
    echo
    sed -n '2,/^set -euo pipefail/p' "$0" |
      sed -e '/^set -euo pipefail/d' -e "\\#^\#   $bench_name #d" -e 's/^# \{0,1\}//'
    exit 0 ;;
  -*) usage_option "$1" ;;
  '') bench_usage_fail "${bench_synopsis%% *} is missing" ;;
esac
usage_most "$bench_most" "$@"
