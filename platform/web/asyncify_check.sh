#!/bin/sh
# Runs the bundle's link command (its arguments) and fails it when the
# optimiser reports that an entry of the ASYNCIFY_ONLY list names no
# function of the module: the list must name the functions on the way to the
# wait as they are after inlining, or a function left out of it would no
# longer be instrumented. The link's own messages pass through.
log=$(mktemp) || exit 1
"$@" 2>"$log"
status=$?
cat "$log" >&2
if grep -q 'Asyncify onlylist contained' "$log"; then
  echo "error: the ASYNCIFY_ONLY list in platform/web/CMakeLists.txt names functions" \
       "the module does not have (above); list the ones the wait is reached through" >&2
  status=1
fi
rm -f "$log"
exit $status
