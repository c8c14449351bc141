#!/usr/bin/env bash
# Builds the web bundle, installs the browser tests' client library and
# measures the bundle against the minimal blitting page (measure.js;
# profile.js shows where a page's main thread spends its frames).
#   bench/web/run.sh [measure.js options]
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/web.sh --build-only >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
QUILLAR_WEB_DIST=$PWD/${QUILLAR_WEB_BUILD:-build/web}/dist node bench/web/measure.js "$@"
