#!/usr/bin/env bash
# Builds with ThreadSanitizer (build-tsan) and runs every test that starts threads: the suites whose
# sources start threads (CTest label "threaded") and every test that starts the DTM or a thread of
# the product, the frame and bench runs among them (label "dtm"; see WREN_DTM_STARTERS in
# cmake/Wren.cmake). Each report goes to a file of build-tsan/tsan-reports (the frame processes
# the tests start write theirs there too); any report fails the run, and its file is named.
# Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-tsan -DWREN_TSAN=ON
reports=$PWD/build-tsan/tsan-reports
rm -rf "$reports" && mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:log_path=$reports/report"
rm -rf build-tsan/test-registry && mkdir -p build-tsan/test-registry
cd build-tsan
if [ ! -s Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p Testing/Temporary && cp ../scripts/test-costs.txt Testing/Temporary/CTestCostData.txt
fi
status=0
ctest -L '^(threaded|dtm)$' --output-on-failure -j"$(nproc)" --timeout 900 "$@" || status=$?
bash ../scripts/failed-tests.sh Testing/Temporary/LastTest.log
found=$(find "$reports" -type f | sort)
if [ -n "$found" ]; then
  echo "ThreadSanitizer reports:"
  for report in $found; do
    echo "  $report: $(grep -m1 '^SUMMARY' "$report" || head -n1 "$report")"
  done
  status=1
fi
exit $status
