#!/usr/bin/env bash
# Keeps the clang build of fuzz/run.sh from rotting between its runs, and checks that every source
# includes what it uses.
#
#   scripts/check-clang.sh [build folder]         (default build-clang-check) the ClangBuild test:
#       configures the fuzz build (clang, libFuzzer instrumentation, sanitizers, precompiled
#       headers, one source per compiler run) in a folder of its own, builds its precompiled headers
#       and checks one source of each library with them and without them, warnings as errors,
#       without building the libraries they link (a few minutes).
#   scripts/check-clang.sh --all [build folder [path ...]]   (default build-clang-all) every source
#       of the tree (or of the paths named), tests and tools too, without precompiled headers, and
#       every header on its own: what a precompiled header or an earlier include hid shows (about
#       an hour on 2 cores; the weekly run of fuzz/README.md). Warnings are not errors here (the
#       tests are not built with clang otherwise).
#
# WREN_CLANG_CHECK_JOBS compilers at a time (default 2).
#
# Exits 77 (skipped) when clang++-16 is not installed (fuzz/run.sh installs it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
all=0
if [ "${1:-}" = --all ]; then
  all=1
  shift
fi
compiler=clang++-16
command -v "$compiler" >/dev/null || { echo "no $compiler: skipped"; exit 77; }
jobs="${WREN_CLANG_CHECK_JOBS:-2}"

if [ $all -eq 1 ]; then
  folder="$(realpath -m "${1:-$root/build-clang-all}")"
  [ $# -eq 0 ] || shift
  mkdir -p "$folder"
  CC=clang-16 CXX=$compiler cmake -S "$root" -B "$folder" -G Ninja -DWREN_TESTS=ON -DWREN_UNITY=OFF \
    -DWREN_PCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS= >"$folder/configure.log" 2>&1 ||
    { cat "$folder/configure.log" >&2; exit 1; }
  sources=("$@")
else
  folder="$(realpath -m "${1:-$root/build-clang-check}")"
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
  ninja -C "$folder" -j"$jobs" "${headers[@]}"
fi
# Each source with its own compile command, checked but not compiled to an object.
python3 - "$root" "$folder" "$all" "$jobs" "${sources[@]}" <<'PY'
import concurrent.futures, json, os, shlex, subprocess, sys
root, folder, everything, jobs, sources = sys.argv[1], sys.argv[2], sys.argv[3] == "1", int(sys.argv[4]), sys.argv[5:]
commands = {e["file"]: e for e in json.load(open(folder + "/compile_commands.json"))}


def arguments(entry):
    """The compile command as a syntax check: with the precompiled header, and without it."""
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
    return withHeader + ["-fsyntax-only"], withoutHeader + ["-fsyntax-only"]


checks = []  # (what, arguments, directory)
def chosen(path):
    return not sources or any(os.path.relpath(path, root).startswith(s.rstrip("/")) for s in sources)


if everything:
    mine = sorted(f for f in commands if f.startswith(root + "/") and not f.startswith(folder + "/"))
    for source in filter(chosen, mine):
        checks.append((os.path.relpath(source, root), arguments(commands[source])[1], commands[source]["directory"]))
    # A header on its own, with the command of a source beside it (or in a folder above it).
    listed = subprocess.run(["git", "ls-files", "*.h"], cwd=root, capture_output=True, text=True, check=True)
    for header in (h for h in listed.stdout.split() if chosen(os.path.join(root, h))):
        near = os.path.dirname(os.path.join(root, header))
        entry = None
        while entry is None and near.startswith(root):
            entry = next((commands[f] for f in mine if os.path.dirname(f) == near), None)
            near = os.path.dirname(near)
        if entry is None:
            continue
        args = [a for a in arguments(entry)[1] if a != entry["file"]]
        checks.append((header, args + ["-x", "c++-header", "-Wno-pragma-once-outside-header",
                                       os.path.join(root, header)], entry["directory"]))
else:
    for source in sources:
        entry = commands.get(root + "/" + source)
        if entry is None:
            print(f"{source}: not in the build (name another source of its library in scripts/check-clang.sh)")
            checks.append((source, None, None))
            continue
        withHeader, withoutHeader = arguments(entry)
        # With the precompiled header (built with the same flags, or clang refuses it) and without it
        # (every source includes what it uses).
        checks.append((source + " with the precompiled header", withHeader, entry["directory"]))
        checks.append((source + " without it", withoutHeader, entry["directory"]))


def run(check):
    what, args, directory = check
    if args is None:
        return what, False, ""
    result = subprocess.run(args, cwd=directory, capture_output=True, text=True)
    return what, result.returncode == 0, result.stderr[:4000]


failed = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for what, ok, errors in pool.map(run, checks):
        if not everything or not ok:
            print(f"{what}: {'ok' if ok else 'FAILED'}", flush=True)
        if not ok:
            print(errors, flush=True)
            failed += 1
if everything:
    print(f"{len(checks) - failed} of {len(checks)} sources and headers compile on their own")
sys.exit(1 if failed else 0)
PY
