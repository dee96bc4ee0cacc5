#!/usr/bin/env bash
# Installs the dependencies, builds the DTM and runs the main program: registers the four
# libraries, then runs a whole session of the DTM in the reference frame against the simulated
# Wren (create, InitNew, Environment, Config, SetCommunication, connect, upload, the values,
# disconnect, save, release).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DWREN_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
./build/bin/wren-frame register
./build/bin/wren-frame session --save build/wren-session.dtm
