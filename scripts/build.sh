#!/usr/bin/env bash
# Configures (with Ninja when the folder is new and Ninja is there) and builds one build folder:
#   bash scripts/build.sh <folder> [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$1
shift
generator=()
if [ ! -f "$folder/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
# ccache, when it is there, keeps its cache outside the checkout (its own default folder under
# ~/.cache unless CCACHE_DIR names another), so that a fresh clone finds it.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$folder" "${generator[@]}" "${launcher[@]}" -DWREN_TESTS=ON -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
cmake --build "$folder" -j"$(nproc)"
