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
cmake -S . -B "$folder" "${generator[@]}" -DWREN_TESTS=ON -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
cmake --build "$folder" -j"$(nproc)"
