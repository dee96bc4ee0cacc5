#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs them.
#
#   fuzz/run.sh --ci                 every target for a bounded number of runs on its corpus
#                                    (what scripts/test.sh runs: a minute or two in all)
#   fuzz/run.sh [--time S] [T ...]   each target (all, or those named) for S seconds (default 600),
#                                    keeping the inputs that find new paths in build-fuzz/corpus/T,
#                                    then merging them as --merge does (--no-merge: not)
#   fuzz/run.sh --merge [T ...]      adds to fuzz/corpus/T the inputs of build-fuzz/corpus/T that
#                                    reach code the repository's corpus does not (edges only), of
#                                    at most the target's longest input (4 KB unless
#                                    fuzz/targets.txt says), while it holds fewer than 400 inputs
#   fuzz/run.sh --list               the targets
#
# A target that finds a fault stops and leaves the input in build-fuzz/artifacts/T/; replay it with
# build-fuzz/bin/T <file>. The seeds come from fuzz/seeds.py; the dictionaries from fuzz/dict/.
set -euo pipefail
cd "$(dirname "$0")/.."

# name, dictionary and bounded runs of each target: fuzz/targets.txt (the test build reads it too).
targets=()
declare -A dict ciRuns maxLength
while read -r name dictionary runs longest; do
  case "$name" in ''|'#'*) continue ;; esac
  targets+=("$name")
  dict[$name]=$dictionary
  ciRuns[$name]=$runs
  maxLength[$name]=${longest:-}
done <fuzz/targets.txt
ciSecondsCap=12

mode=time
seconds=600
merge=1
# Bounds of the kept corpus, so that the bounded runs that replay it stay short.
mergeLongest=4096
corpusMost=400
chosen=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) mode=ci ;;
    --merge) mode=merge ;;
    --no-merge) merge=0 ;;
    --list) printf '%s\n' "${targets[@]}"; exit 0 ;;
    --time) seconds="$2"; shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) chosen+=("$1") ;;
  esac
  shift
done
[ ${#chosen[@]} -gt 0 ] || chosen=("${targets[@]}")
for t in "${chosen[@]}"; do
  [ -n "${dict[$t]:-}" ] || { echo "no fuzz target $t (fuzz/run.sh --list)" >&2; exit 2; }
done

# clang and libFuzzer are needed here only (the test build runs the targets without them). Debian 12's
# default clang (14) lacks std::source_location with libstdc++ 12; clang 16 is a Debian 12 package too.
clangVersion=16
bash scripts/install-deps.sh
need=()
for p in clang-$clangVersion libclang-rt-$clangVersion-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# A folder keeps the compiler it was first configured with: one configured with another starts again.
if [ -f build-fuzz/CMakeCache.txt ] &&
  ! grep -q "^CMAKE_CXX_COMPILER:.*clang++-$clangVersion\$" build-fuzz/CMakeCache.txt; then
  rm -rf build-fuzz/CMakeCache.txt build-fuzz/CMakeFiles
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang-$clangVersion CXX=clang++-$clangVersion cmake -S . -B build-fuzz -G Ninja -DWREN_FUZZ=ON -DWREN_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
if ! cmake --build build-fuzz -j"${WREN_FUZZ_JOBS:-$(nproc)}" --target wren-fuzz >build-fuzz/build.log 2>&1; then
  grep -E -A3 ' error|error:' build-fuzz/build.log | head -60 >&2
  echo "the fuzz build failed (build-fuzz/build.log)" >&2
  exit 1
fi

# A small quarantine and no filling of new blocks: the targets that parse XML allocate much per
# input, and with the defaults (256 MB of freed blocks held back, the first 4 KB of each new one
# filled) they spent most of their time in page faults and memset (hart_replies ran 3.5 times
# slower).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:quarantine_size_mb=16:max_malloc_fill_size=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
common=(-rss_limit_mb=4096 -timeout=30 -print_final_stats=1)

# Runs, executions a second and coverage (edges and features) when the corpus was read and at the end,
# from a libFuzzer log.
summary() {
  local runs speed startCov startFt cov ft
  runs=$(grep -oE 'Done [0-9]+ runs' "$1" | tail -1 | grep -oE '[0-9]+' || true)
  [ -n "$runs" ] || runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$1" | grep -oE '[0-9]+$' || true)
  speed=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$1" | grep -oE '[0-9]+$' || true)
  startCov=$(grep -E 'INITED' "$1" | grep -oE 'cov: [0-9]+' | head -1 | grep -oE '[0-9]+' || true)
  startFt=$(grep -E 'INITED' "$1" | grep -oE 'ft: [0-9]+' | head -1 | grep -oE '[0-9]+' || true)
  cov=$(grep -oE 'cov: [0-9]+' "$1" | tail -1 | grep -oE '[0-9]+' || true)
  ft=$(grep -oE 'ft: [0-9]+' "$1" | tail -1 | grep -oE '[0-9]+' || true)
  echo "runs ${runs:-0}, ${speed:-0} exec/s, coverage ${startCov:-0} -> ${cov:-0} edges, ${startFt:-0} -> ${ft:-0} features"
}

# Adds to fuzz/corpus/T the inputs of build-fuzz/corpus/T that reach edges it does not: only inputs
# of at most the target's longest input, and while the corpus holds fewer than $corpusMost inputs
# (the smallest new ones kept). Says how many it added.
mergeKept() {
  local t=$1 log=$2 longest=${maxLength[$1]:-$mergeLongest} candidates before added room
  candidates=$(mktemp -d)
  find "build-fuzz/corpus/$t" -type f -size -"$((longest + 1))"c -exec cp -t "$candidates" {} +
  before=$(mktemp)
  ls "fuzz/corpus/$t" | sort >"$before"
  # Edges only (no hit counts), so that few inputs are kept.
  "build-fuzz/bin/$t" "${args[@]}" -merge=1 -use_counters=0 "fuzz/corpus/$t" "$candidates" >"$log" 2>&1 || {
    rm -rf "$candidates" "$before"
    return 1
  }
  mapfile -t added < <(ls "fuzz/corpus/$t" | sort | comm -13 "$before" -)
  room=$((corpusMost - $(wc -l <"$before")))
  [ $room -gt 0 ] || room=0
  if [ ${#added[@]} -gt $room ]; then
    # The largest of the new ones go.
    (cd "fuzz/corpus/$t" && ls -S "${added[@]}" | head -n $((${#added[@]} - room)) | xargs rm -f)
  fi
  echo "corpus +$(( ${#added[@]} < room ? ${#added[@]} : room )) inputs ($(ls "fuzz/corpus/$t" | wc -l) kept)"
  rm -rf "$candidates" "$before"
}

passed=0
failed=0
for t in "${chosen[@]}"; do
  mkdir -p "build-fuzz/artifacts/$t" "build-fuzz/corpus/$t" build-fuzz/logs
  log="build-fuzz/logs/$t.log"
  args=("${common[@]}" -dict="fuzz/dict/${dict[$t]}.dict" -artifact_prefix="build-fuzz/artifacts/$t/")
  case "$mode" in
    ci)
      # New inputs go to a scratch folder: the repository's corpus is only read. A fixed seed makes
      # the run repeatable.
      scratch=$(mktemp -d)
      status=0
      "build-fuzz/bin/$t" "${args[@]}" -seed=1 -runs="${ciRuns[$t]}" -max_total_time=$ciSecondsCap \
        "$scratch" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
      rm -rf "$scratch"
      ;;
    time)
      status=0
      longest=()
      [ -z "${maxLength[$t]}" ] || longest=(-max_len="${maxLength[$t]}")
      "build-fuzz/bin/$t" "${args[@]}" "${longest[@]}" -max_total_time="$seconds" "build-fuzz/corpus/$t" \
        "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
      ;;
    merge)
      status=0
      merged=$(mergeKept "$t" "$log") || status=$?
      ;;
  esac
  if [ $status -eq 0 ] && [ "$mode" = merge ]; then
    passed=$((passed + 1))
    echo "fuzz $t: $merged"
  elif [ $status -eq 0 ]; then
    passed=$((passed + 1))
    merged=
    if [ "$mode" = time ] && [ $merge -eq 1 ]; then
      # The run's summary is read before the merge appends to its log.
      line=$(summary "$log")
      merged="; $(mergeKept "$t" "$log.merge" || echo "the merge failed ($log.merge)")"
      echo "fuzz $t: $line$merged"
    else
      echo "fuzz $t: $(summary "$log")"
    fi
  else
    failed=$((failed + 1))
    echo "fuzz $t: FAILED ($(summary "$log")); the log is $log:" >&2
    grep -E -A12 'invariant broken|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' "$log" | head -40 >&2
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ $failed -eq 0 ]
