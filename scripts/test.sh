#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs all tests through CTest, then runs every fuzz target for a
# bounded number of runs on its corpus (fuzz/run.sh --ci, a separate clang build in build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
cmake -S . -B build-asan -DWREN_SANITIZE=ON -DWREN_TESTS=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
rm -rf build-asan/test-registry && mkdir -p build-asan/test-registry
(cd build-asan && ctest --output-on-failure -j"$(nproc)" --timeout 300)
bash fuzz/run.sh --ci
