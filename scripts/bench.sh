#!/usr/bin/env bash
# Builds wren-bench in an optimised build without sanitizers (build-rel/) and runs it pinned to
# CPUs of its own. Its figures are appended to bench/results/results.csv, and each run is
# compared with the last one there (runs made with --regression are not taken as the baseline).
# The table of the run is also left in bench/results/last-run.txt.
#
#   bash scripts/bench.sh                      # everything, five runs each
#   bash scripts/bench.sh --only transactions --runs 9
#   bash scripts/bench.sh --regression         # the DTM's transaction time doubled on purpose
#
# Environment: WREN_BENCH_CPUS (taskset list, default 7), WREN_BENCH_BUILD (default build-rel),
# WREN_BENCH_JOBS (compiler jobs, default 2), WREN_BENCH_CSV (default bench/results/results.csv).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WREN_BENCH_BUILD:-$root/build-rel}
cpus=${WREN_BENCH_CPUS:-7}
csv=${WREN_BENCH_CSV:-$root/bench/results/results.csv}

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DWREN_TESTS=OFF "${launcher[@]}" >/dev/null
fi
if grep -q '^WREN_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" || grep -q '^WREN_TSAN:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "bench.sh: $build is a sanitizer build; measure in an optimised one" >&2
  exit 2
fi
if ! cmake --build "$build" --target wren-bench -j"${WREN_BENCH_JOBS:-2}" >"$build/bench-build.log" 2>&1; then
  grep -E 'error' "$build/bench-build.log" | head -20 >&2
  echo "bench.sh: the build failed (see $build/bench-build.log)" >&2
  exit 1
fi

mkdir -p "$(dirname "$csv")"
run=("$build/bin/wren-bench" --csv "$csv" "$@")
if command -v taskset >/dev/null; then run=(taskset -c "$cpus" "${run[@]}"); fi
"${run[@]}" | tee "$(dirname "$csv")/last-run.txt"
exit "${PIPESTATUS[0]}"
