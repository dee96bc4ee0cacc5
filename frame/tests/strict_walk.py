#!/usr/bin/env python3
"""Runs every path of the device listed in strict-walk-paths.txt through wren-frame in strict mode.

    strict_walk.py FRAME LIBRARY_DIR DATA_DIR SOURCE_DIR WORK_DIR

Registers the libraries of LIBRARY_DIR into a registry of WORK_DIR, then runs each line of the list
with WREN_STRICT=1 (paths in a line are taken relative to SOURCE_DIR). A line fails when wren-frame
exits non-zero or names a missing name, or when it ends in "=> TEXT" and the run's last "page:"
line is not "page: TEXT" (the page the path must end on). First it checks that strict mode reports a name that does
not exist, so that a walk without misses means something. Also names the DTM functions of
DATA_DIR/DTMFunctions.xml that have a use case but no line in the list (a note, not a fault).
"""

import concurrent.futures
import os
import pathlib
import re
import shlex
import subprocess
import sys
import xml.etree.ElementTree as ET

LIST = pathlib.Path(__file__).with_name("strict-walk-paths.txt")
# A guard against a hang: the longest path (every screen visited twice) takes a minute or two, and
# several times that on a loaded two-core machine running a sanitizer build.
TIME_LIMIT = 600
# The runs mostly wait for the exchange with the device to come to rest, so more run than cores.
WORKERS = 6


def read_paths(path):
    lines = []
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            lines.append(line)
    return lines


def run(frame, args, environment, source):
    words = [str(source / w) if w.startswith("frame/") or w.startswith("device/") else w for w in args]
    result = subprocess.run([frame] + words, capture_output=True, text=True, env=environment, timeout=TIME_LIMIT,
                            stdin=subprocess.DEVNULL)
    missing = [line for line in result.stderr.splitlines() if line.startswith("missing ")]
    return result, missing


def functions_with_use_cases(data):
    """The ids of DTMFunctions.xml that a use case of DtmConfiguration.xml serves."""
    configuration = ET.parse(data / "DtmConfiguration.xml").getroot()
    served = {u.get("id") for section in configuration.iter("useCaseSection") for u in section if u.get("id")}
    text = (data / "DTMFunctions.xml").read_text(encoding="utf-8", errors="replace")
    ids = re.findall(r'functionId="(\d+)"', text)
    return [i for i in ids if i in served]


def main(argv):
    if len(argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    frame, libraries, data, source, work = argv[1], argv[2], pathlib.Path(argv[3]), pathlib.Path(argv[4]), pathlib.Path(argv[5])
    work.mkdir(parents=True, exist_ok=True)
    environment = dict(os.environ, WREN_REGISTRY=str(work / "registry"))
    registered = subprocess.run([frame, "register", libraries], capture_output=True, text=True, env=environment)
    if registered.returncode != 0:
        print(f"register failed:\n{registered.stdout}{registered.stderr}")
        return 1
    environment["WREN_STRICT"] = "1"

    faults = []
    probe, missing = run(frame, ["read", "no_such_item_of_the_walk", "--quiet"], environment, source)
    if not any("no_such_item_of_the_walk" in line for line in missing) or probe.returncode == 0:
        faults.append(f"strict mode did not report an unknown item (exit {probe.returncode}):\n{probe.stderr}")

    def walk(line):
        command, _, end_page = (part.strip() for part in line.partition("=>"))
        try:
            result, missing = run(frame, shlex.split(command), environment, source)
        except subprocess.TimeoutExpired:
            return f"{line}: no end after {TIME_LIMIT} s"
        if missing or result.returncode != 0:
            return f"{line}: exit {result.returncode}\n" + "\n".join(missing or result.stderr.splitlines()[-20:])
        pages = [text for text in result.stdout.splitlines() if text.startswith("page: ")]
        if end_page and (not pages or pages[-1] != f"page: {end_page}"):
            return f"{line}: ended on {pages[-1] if pages else 'no page'!r}, not 'page: {end_page}'"
        return None

    # Each run has its own frame process and simulator; only the registry is shared, read-only.
    paths = read_paths(LIST)
    with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
        for line, fault in zip(paths, pool.map(walk, paths)):
            if fault:
                faults.append(fault)
            else:
                print(f"ok: {line}", flush=True)

    opened = {shlex.split(line.partition("=>")[0])[1] for line in paths if line.startswith("open ")}
    for function in functions_with_use_cases(data):
        if function not in opened:
            print(f"note: function {function} has a use case but the walk does not open it")
    for fault in faults:
        print(f"FAIL: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
