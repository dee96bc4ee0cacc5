#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what .clang-format makes of it.
# With --fix, rewrites the sources in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! clang-format "$f" | cmp -s "$f" -; then
    echo "not formatted: $f (run scripts/check-format.sh --fix)" >&2
    bad=1
  fi
done
exit $bad
