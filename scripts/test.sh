#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (a warning fails the build), and runs all tests through CTest (one
# process per test suite); at the end, lists the failed test cases by name.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/build.sh build-asan -DWREN_SANITIZE=ON -DWREN_WERROR=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
rm -rf build-asan/test-registry && mkdir -p build-asan/test-registry
cd build-asan
# CTest starts the longest tests first by the costs of earlier runs; a fresh build takes ours
# (scripts/test-costs.txt, from a full run), so that no long test starts last on two cores.
if [ ! -s Testing/Temporary/CTestCostData.txt ]; then
  mkdir -p Testing/Temporary && cp ../scripts/test-costs.txt Testing/Temporary/CTestCostData.txt
fi
status=0
# Twice as many tests as cores: the frame runs still wait for the simulated device, though on a
# clock five times as fast (WREN_TEST_CLOCK_SPEED), and its polls then take more of a core. The
# longest suites take three to four minutes on a loaded two-core machine; a hung one ends after ten
# (CTest's limit is real time at any clock speed).
ctest --output-on-failure -j"$(( $(nproc) * 2 ))" --timeout 600 || status=$?
bash ../scripts/failed-tests.sh Testing/Temporary/LastTest.log
exit $status
