#!/usr/bin/env python3
"""Runs the method paths of strict-walk-paths.txt against a device that refuses their writes.

    refusal_walk.py FRAME LIBRARY_DIR DATA_DIR SOURCE_DIR WORK_DIR [--select REGEX] [--workers N]

Each path of the list that plays a script ("open ID ... --input SCRIPT", not offline) runs once as
it is, to learn the write commands it sends (wren-frame's --device-report). A path that ends on a
screen (a sheet with its tab row) is no method and is left out. Each method path runs again
with each of those commands refused in turn (--device-code CMD=7, CMD=16 and CMD=busy), and once
on a write-protected (--device write_protect=1) and once on a locked device (--device
lock_device_status_code=1). Every such run must end on an abort, cancel or failure page whose words
(the page's --describe) claim no change, and must leave every item of the device as it was.

The table printed names each run that does not: its path, its fault, the title of its end page,
the words that claim a success, the items changed. Runs listed in refusal-walk-expected.txt
("PATH | FAULT", the path as in the list) are known failures: they are reported but do not fail
the walk; a listed run that now passes fails it, so that its line is removed. --select takes the
paths whose line matches the regular expression (the CTest entry runs a few); the full walk is run
by hand.
"""

import concurrent.futures
import pathlib
import re
import shlex
import subprocess
import sys
import time

from strict_walk import read_paths
from walk_support import check_expected, parse_walk_arguments, registered_environment

HERE = pathlib.Path(__file__).parent
LIST = HERE / "strict-walk-paths.txt"
EXPECTED = HERE / "refusal-walk-expected.txt"
TIME_LIMIT = 300

# The device's own faults, refused in turn for every write command of a path.
CODE_FAULTS = ["7", "16", "busy"]
DEVICE_FAULTS = ["write_protect=1", "lock_device_status_code=1"]

# Words of an end page that claim the change was made.
CLAIMS = re.compile(
    r"\b(ha(s|ve) been (written|reset|disabled|enabled|configured|changed|set|sent|applied|cleared|updated|saved|"
    r"restored|started|stopped|ended|joined|trimmed|calibrated|activated|deactivated|completed|removed)|"
    r"successful(ly)?|was (written|reset|changed|applied|set))\b",
    re.IGNORECASE)
# Words of an end page that tell of an abort, a cancel or a failure.
FAILURE = re.compile(
    r"abort|cancel|fail|refus|not (be )?(written|changed|completed|possible|allowed)|could not|unable|error|"
    r"write[- ]protect|locked|access restricted|busy|not respond",
    re.IGNORECASE)
# Items the simulator changes by itself over time (measurements, the radio's join), and the
# configuration change counter, which counts every write, an undoing one too: a method that puts
# back what it changed leaves it counted up.
NOISE = re.compile(r"^(join_status|wireless_mode|number_of_.*neighbors|.*_digital_value|.*_analog_value|"
                   r"config_change_counter)$")


def method_paths(lines):
    """The lines that open a function and play a script on it (the end page part left out)."""
    paths = []
    for line in lines:
        command = line.partition("=>")[0].strip()
        words = shlex.split(command)
        if words[:1] == ["open"] and "--input" in words and "--offline" not in words:
            paths.append(command)
    return paths


class Run:
    """One run of a path with a fault: what it ended on and what it did to the device."""

    def __init__(self, path, fault):
        self.path, self.fault = path, fault
        self.page = ""
        self.claims = []
        self.failure_words = False
        self.writes = []
        self.changed = []
        self.error = ""
        self.seconds = 0.0

    def passed(self):
        return not self.error and self.failure_words and not self.claims and not self.changed


def run_once(frame, path, fault_args, environment, source, work, name):
    words = [str(source / w) if w.startswith("frame/") or w.startswith("device/") else w
             for w in shlex.split(path)]
    report, describe = work / f"{name}.report", work / f"{name}.describe"
    for stale in (report, describe):
        stale.unlink(missing_ok=True)
    started = time.monotonic()
    result = subprocess.run([frame] + words + fault_args + ["--quiet", "--device-report", str(report),
                                                            "--describe", str(describe)],
                            capture_output=True, text=True, env=environment, timeout=TIME_LIMIT,
                            stdin=subprocess.DEVNULL, cwd=work)
    seconds = time.monotonic() - started
    text = report.read_text(encoding="utf-8", errors="replace") if report.exists() else ""
    words_shown = describe.read_text(encoding="utf-8", errors="replace") if describe.exists() else ""
    return result, text, words_shown, seconds


def parse_report(text):
    page, writes, changed = "", [], []
    for line in text.splitlines():
        if line.startswith("page: "):
            page = line[len("page: "):]
        elif line.startswith("writes:"):
            writes = line[len("writes:"):].split()
        elif line.startswith("changed: "):
            item = line[len("changed: "):].split(":", 1)[0]
            if not NOISE.match(item):
                changed.append(line[len("changed: "):])
    return page, writes, changed


def shown_texts(describe):
    """The texts of the end page's controls (after "ROLE:")."""
    texts = []
    for line in describe.splitlines():
        _, _, text = line.partition(": ")
        texts.append(text)
    return texts


def items_the_script_sets(path, source):
    """The device items that the path's script sets itself ("device ITEM=VALUE"): not the DTM's
    doing."""
    words = shlex.split(path)
    if "--input" not in words:
        return set()
    script = source / words[words.index("--input") + 1]
    steps = script.read_text(encoding="utf-8").splitlines() if script.exists() else []
    return {m.group(1) for m in (re.match(r"\s*device\s+([\w.]+)=", step) for step in steps) if m}


def judge(run, result, report, describe, own_items):
    run.page, run.writes, run.changed = parse_report(report)
    run.changed = [change for change in run.changed if change.split(":", 1)[0] not in own_items]
    if not report:
        run.error = f"no report (exit {result.returncode}): " + " / ".join(result.stderr.splitlines()[-3:])
        return run
    words = " | ".join([run.page] + shown_texts(describe))
    run.claims = sorted({m.group(0) for m in CLAIMS.finditer(words)})
    run.failure_words = bool(FAILURE.search(words))
    return run


def main(argv):
    args = parse_walk_arguments(argv, __doc__, with_source=True)
    environment = registered_environment(args)
    if environment is None:
        return 1

    paths = method_paths(read_paths(LIST))
    if args.select:
        paths = [p for p in paths if re.search(args.select, p)]
    if not paths:
        print("no path selected")
        return 1

    def learn(index_path):
        index, path = index_path
        result, report, describe, seconds = run_once(args.frame, path, [], environment, args.source, args.work,
                                                     f"p{index}-plain")
        _, writes, _ = parse_report(report)
        # A screen's sheet shows its tab row; a wizard's is hidden.
        method = bool(report) and not any(" SysTabControl32: " in line for line in describe.splitlines())
        return path, writes if method else None, result, seconds

    runs = []
    times = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.workers) as pool:
        plain = list(pool.map(learn, enumerate(paths)))
        jobs = []
        for index, (path, writes, result, seconds) in enumerate(plain):
            times.append(seconds)
            if writes is None:
                print(f"screen: {path}: left out ({seconds:.1f} s)", flush=True)
                continue
            print(f"path: {path}: writes {' '.join(writes) or 'none'} ({seconds:.1f} s)", flush=True)
            faults = [(f"{command}={code}", ["--device-code", f"{command}={code}"])
                      for command in writes for code in CODE_FAULTS]
            if writes:
                faults += [(device, ["--device", device]) for device in DEVICE_FAULTS]
            for number, (fault, fault_args) in enumerate(faults):
                jobs.append((index, path, fault, fault_args, number))

        def faulted(job):
            index, path, fault, fault_args, number = job
            run = Run(path, fault)
            try:
                result, report, describe, run.seconds = run_once(args.frame, path, fault_args, environment,
                                                                 args.source, args.work, f"p{index}-f{number}")
            except subprocess.TimeoutExpired:
                run.error = f"no end after {TIME_LIMIT} s"
                return run
            return judge(run, result, report, describe, items_the_script_sets(path, args.source))

        runs = list(pool.map(faulted, jobs))
    times += [r.seconds for r in runs]

    failures = [r for r in runs if not r.passed()]
    print(f"\n{len(runs)} faulted runs of {len(paths)} paths, {len(failures)} did not end as they must "
          f"({sum(times):.0f} s of runs, {sum(times) / max(len(times), 1):.1f} s a run)")
    if failures:
        print("\npath | fault | end page | words claiming success | items changed")
        for r in failures:
            page = r.error or r.page or "(none)"
            if not r.error and not r.failure_words:
                page += " (no abort, cancel or failure)"
            print(f"{r.path} | {r.fault} | {page} | {', '.join(r.claims) or '-'} | {'; '.join(r.changed) or '-'}")

    return check_expected([(f"{r.path} | {r.fault}", r.passed()) for r in runs], EXPECTED)

if __name__ == "__main__":
    sys.exit(main(sys.argv))
