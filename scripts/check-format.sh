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
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/wren-format.$$; then
  grep -oE '^[^ :]+\.(cpp|h):[0-9]+:[0-9]+: ' /tmp/wren-format.$$ | cut -d: -f1 | sort -u |
    sed 's/$/: not formatted (run scripts\/check-format.sh --fix)/' >&2
  rm -f /tmp/wren-format.$$
  exit 1
fi
rm -f /tmp/wren-format.$$
