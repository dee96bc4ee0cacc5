#!/usr/bin/env bash
# Keeps the clang build of fuzz/run.sh from rotting between its runs: configures the fuzz build
# (clang, libFuzzer instrumentation, sanitizers, precompiled headers, one source per compiler run)
# in a folder of its own, builds its precompiled headers and compiles one source of each library
# with them, warnings as errors, without building the libraries they link (a few minutes). The
# weekly `bash fuzz/run.sh --time 60` builds everything.
#
#   scripts/check-clang.sh [build folder]   (default build-clang-check)
#
# Exits 77 (skipped) when clang++-16 is not installed (fuzz/run.sh installs it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$(realpath -m "${1:-$root/build-clang-check}")"
compiler=clang++-16
command -v "$compiler" >/dev/null || { echo "no $compiler: skipped"; exit 77; }

# One source a library, among them the ones that once broke the clang build (std::source_location,
# an include the precompiled header hid).
sources=(platform/apartment/Apartment.cpp platform/threading/ThreadChecker.cpp
  CoreLib/DtmLib/page/DtmUIBaseDisplay.cpp hartlib/HartExchange.cpp xmldocs/AuditTrial.cpp
  hartxml/ConnectRequest.cpp controls/DataConstants.cpp device/Module.cpp devsim/DeviceChannel.cpp
  frame/HartChannel.cpp fuzz/FuzzSupport.cpp fuzz/HartFieldsFuzzer.cpp)

mkdir -p "$folder"
CC=clang-16 CXX=$compiler cmake -S "$root" -B "$folder" -G Ninja -DWREN_FUZZ=ON -DWREN_TESTS=OFF \
  -DWREN_UNITY=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-Werror >"$folder/configure.log" 2>&1 ||
  { cat "$folder/configure.log" >&2; exit 1; }
mapfile -t headers < <(grep -oE '^build [^ :]*cmake_pch\.hxx\.pch' "$folder/build.ninja" | cut -d' ' -f2)
ninja -C "$folder" -j"${WREN_CLANG_CHECK_JOBS:-2}" "${headers[@]}"
# Each source with its own compile command, checked but not compiled to an object.
python3 - "$root" "$folder" "${sources[@]}" <<'PY'
import json, shlex, subprocess, sys
root, folder, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
commands = {e["file"]: e for e in json.load(open(folder + "/compile_commands.json"))}
failed = 0
for source in sources:
    entry = commands.get(root + "/" + source)
    if entry is None:
        print(f"{source}: not in the build (name another source of its library in scripts/check-clang.sh)")
        failed += 1
        continue
    withHeader, withoutHeader, skip = [], [], 0
    words = shlex.split(entry["command"])
    for i, a in enumerate(words):
        if skip:
            skip -= 1
        elif a in ("-o", "-MF", "-MT"):
            skip = 1
        elif a not in ("-c", "-MD"):
            withHeader.append(a)
            # The precompiled header comes in as -Xclang -include-pch -Xclang <file> and
            # -Xclang -include -Xclang <header>.
            if a == "-Xclang" and i + 1 < len(words) and words[i + 1] in ("-include-pch", "-include"):
                withHeader += words[i + 1:i + 4]
                skip = 3
            elif a not in ("-Winvalid-pch",):
                withoutHeader.append(a)
    # With the precompiled header (built with the same flags, or clang refuses it) and without it
    # (every source includes what it uses).
    for form, args in (("with the precompiled header", withHeader), ("without it", withoutHeader)):
        result = subprocess.run(args + ["-fsyntax-only"], cwd=entry["directory"], capture_output=True, text=True)
        print(f"{source} {form}: {'ok' if result.returncode == 0 else 'FAILED'}", flush=True)
        if result.returncode != 0:
            print(result.stderr[:4000], flush=True)
            failed += 1
sys.exit(1 if failed else 0)
PY
