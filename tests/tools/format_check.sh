#!/usr/bin/env bash
# Every C++ source of the checkout laid out as .clang-format says: lists
# each file clang-format would change, with the first lines it would change,
# and fails when there is one. `clang-format -i FILE` lays a file out.
#   usage: tests/tools/format_check.sh SOURCE_DIR
set -u
. "$(dirname "$0")/../../tools/usage.sh" tests/tools/format_check.sh
case ${1:-} in
  --help) usage_help "SOURCE_DIR" ;;
  -*) usage_option "$1" ;;
esac
[ $# -eq 1 ] || usage_fail "takes SOURCE_DIR"
cd "$1" || exit 1
format=$(command -v clang-format || command -v clang-format-14) || {
  echo "FAIL: clang-format is not installed (Debian's clang-format)"; exit 1; }
# The tracked sources where this is a checkout, else every source outside
# the build folders and installed modules.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . \( -name 'build*' -o -name node_modules \) -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's|^\./||' | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ sources under $1"; exit 1; }
failed=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! out=$("$format" --style=file "$f" | diff -u "$f" -); then
    echo "FAIL: $f is not laid out as .clang-format says:"
    head -12 <<<"$out" | tail -n +3
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "ok: ${#files[@]} sources laid out as .clang-format says"
exit $failed
