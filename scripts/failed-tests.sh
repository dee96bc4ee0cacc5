#!/usr/bin/env bash
# Lists the test cases that failed in a CTest log (Testing/Temporary/LastTest.log): CTest runs
# one process per suite and names the suite; GoogleTest's own output names the cases.
log=${1:-Testing/Temporary/LastTest.log}
[ -f "$log" ] || exit 0
failed=$(grep -aoE '^\[  FAILED  \] [A-Za-z0-9_/]+\.[A-Za-z0-9_/]+' "$log" | awk '{print $4}' | sort -u)
if [ -n "$failed" ]; then
  echo "Failed test cases:"
  echo "$failed" | sed 's/^/  /'
fi
