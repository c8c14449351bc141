#!/usr/bin/env bash
# Builds the web bundle, installs the browser tests' client library and
# measures the bundle against the minimal blitting page (measure.js;
# profile.js shows where a page's main thread spends its frames).
#   bench/web/run.sh [measure.js options]
# The command line is checked (measure.js --help lists its options) before
# anything is built.
set -euo pipefail
cd "$(dirname "$0")/../.."
case ${1:-} in
  --help)
    echo "usage: bench/web/run.sh [--seconds N] [--loads N] [--rounds N]"
    echo
    sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e '/^#   bench/d' -e '/^# The command line/,$d' -e 's/^# \{0,1\}//'
    echo
    node bench/web/measure.js --help | sed 1,2d
    exit 0 ;;
esac
. tools/usage.sh bench/web/run.sh
given=" "
for ((i = 1; i <= $#; i += 2)); do
  name=${!i} next=$((i + 1))
  case $name in
    --seconds|--loads|--rounds) ;;
    *) usage_option "$name" ;;
  esac
  case $given in *" $name "*) usage_fail "$name given twice" ;; esac
  given="$given$name "
  [ "$next" -le $# ] || usage_fail "$name needs a value"
  [[ ${!next} =~ ^[1-9][0-9]{0,5}$ ]] ||
    usage_fail "$name takes a whole number from 1 on, not $(printf '%q' "${!next}")"
done
tools/web.sh --build-only >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
QUILLAR_WEB_DIST=$PWD/${QUILLAR_WEB_BUILD:-build/web}/dist node bench/web/measure.js "$@"
