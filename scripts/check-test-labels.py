#!/usr/bin/env python3
"""Checks that every CTest test that runs the frame or the bench program carries the label "dtm",
which scripts/test-tsan.sh runs under ThreadSanitizer: such a run starts the DTM and its worker in
the program's process. (The suites of the test programs get the label from wren_test, by what
their sources use: WREN_DTM_STARTERS in cmake/Wren.cmake.)

Usage: check-test-labels.py <ctest> <build folder>. Prints each test that lacks the label and
exits with 1 if there is any, 0 otherwise.
"""
import json
import re
import subprocess
import sys

PROGRAMS = re.compile(r"(^|[/=])(wren-frame|wren-bench)$")


def runs_a_program(test):
    return any(PROGRAMS.search(argument) for argument in test.get("command", []))


def labels(test):
    return next((p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"), [])


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    ctest, build = argv[1], argv[2]
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, capture_output=True, text=True,
                             check=True).stdout
    runs = [test for test in json.loads(listing)["tests"] if runs_a_program(test)]
    if not runs:
        print("no test runs the frame or the bench program: not a test build?")
        return 1
    unlabelled = [test["name"] for test in runs if "dtm" not in labels(test)]
    for name in unlabelled:
        print(f"{name}: runs the frame or the bench (the DTM's threads) but lacks the CTest label dtm")
    return 1 if unlabelled else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
