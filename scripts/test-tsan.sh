#!/usr/bin/env bash
# Builds with ThreadSanitizer (build-tsan) and runs the threaded tests: the suites whose
# sources start threads carry the CTest label "threaded". Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build-tsan -DWREN_TSAN=ON
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
rm -rf build-tsan/test-registry && mkdir -p build-tsan/test-registry
cd build-tsan
status=0
ctest -L threaded --output-on-failure -j"$(nproc)" --timeout 600 "$@" || status=$?
bash ../scripts/failed-tests.sh Testing/Temporary/LastTest.log
exit $status
