#!/usr/bin/env python3
"""Runs the method paths of strict-walk-paths.txt against a device that refuses them, and cancels
and closes them at every page.

    refusal_walk.py FRAME LIBRARY_DIR DATA_DIR SOURCE_DIR WORK_DIR [--select REGEX] [--workers N]
                    [--pass writes,reads,cancel|all]

Each path of the list that plays a script ("open ID ... --input SCRIPT", not offline) runs once as
it is, to learn the write commands it sends (wren-frame's --device-report). A path that ends on a
screen (a sheet with its tab row) is no method and is left out. Each method path runs again
with each of those commands refused in turn (--device-code CMD=7, CMD=16 and CMD=busy), and once
on a write-protected (--device write_protect=1) and once on a locked device (--device
lock_device_status_code=1). Every such run must end on an abort, cancel or failure page whose words
(the page's --describe, its push buttons' captions left out) claim no change (a claim that a word
just before it in its clause denies, as "Nothing has been written", is none), and must leave every
item of the device as it was.

The table printed names each run that does not: its path, its fault, the title of its end page,
the words that claim a success, the items changed. Runs listed in refusal-walk-expected.txt
("PATH | FAULT", the path as in the list) are known failures: they are reported but do not fail
the walk; a listed run that now passes fails it, so that its line is removed. --select takes the
paths whose line matches the regular expression (the CTest entry runs a few); the full walk is run
by hand.

--pass chooses the passes (default: writes, the one above):
- reads: each read command the path's plain run sends is refused (64, 16) and answered busy
  throughout, in turn, from the method's first page on (the script's "fault CMD=CODE all" before
  its first step: the connect is left alone). The fault is "read CMD=CODE".
- cancel: the script is cut after each of its "wait" and "settle" steps (every page it reaches) and
  ends there with Cancel ("press Cancel", then the pages Cancel runs), or with the frame closing
  the window. The fault is "cancel at N" or "close at N" (N: the page's number in the script, 0 the
  first page).
A run with a command answered busy (either pass) ends with a "settle" step: a method asks a busy
device again for a while (its page says so, Next disabled), and the run is judged where the user
sees it end.
A run of these passes ends as it must when it ends as the plain run does (the same end page, the
same items changed), or when its end page (and any warning shown while the window went) names, by
the item's label, each item that stays changed in the device; a setting the method switches on for
its work (a simulation, calibrator mode, fast update or high power refresh) must never stay on. A
run of the reads pass that ends elsewhere must also tell of the failure on its end page (an abort,
a read error, a busy device...): a method decides nothing on a value it could not read, so a page
that goes on as if it had read it (a choice made, a state shown) fails even when nothing changed.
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
# The faults every read command of a path meets in turn (refused, or busy throughout).
READ_FAULTS = ["64", "16", "busy"]
PASSES = ["writes", "reads", "cancel"]
# The Cancel button of the method window, wherever its page has it.
CANCEL_CLICK = "press Cancel"
# Settings a method switches on only for its work: none may stay on after a run.
SETTINGS = re.compile(r"^(calibrator_mode|calibrator_mode_161|time_interval_setup|.*_write_dev_var_code)$")
DEVICE_FAULTS = ["write_protect=1", "lock_device_status_code=1"]

# Words of an end page that claim the change was made.
CLAIMS = re.compile(
    r"\b(ha(s|ve) been (written|reset|disabled|enabled|configured|changed|set|sent|applied|cleared|updated|saved|"
    r"restored|started|stopped|ended|joined|trimmed|calibrated|activated|deactivated|completed|removed)|"
    r"successful(ly)?|was (written|reset|changed|applied|set))\b",
    re.IGNORECASE)
# A word that denies the claim after it ("Nothing has been written", "was not written successfully").
NEGATION = re.compile(r"^(no|not|nothing|none|never|neither|nor|cannot|without)$|n['\u2019]t$", re.IGNORECASE)
# Where a clause ends: a claim's denial stands in its own clause (the page's parts are joined by "|",
# a note follows its message after "/").
CLAUSE_END = re.compile(r"[.;:!?,|/]|\b(?:but|and|or)\b", re.IGNORECASE)
# How many words before a claim a denial may stand ("None of the settings have been changed").
NEGATION_REACH = 4


def success_claims(words):
    """The claims of a change made in the words, those a word just before them in their clause denies
    left out."""
    claims = set()
    for match in CLAIMS.finditer(words):
        clause = CLAUSE_END.split(words[:match.start()])[-1]
        before = [word.strip("\"'()") for word in clause.split()[-NEGATION_REACH:]]
        if not any(NEGATION.search(word) for word in before):
            claims.add(match.group(0))
    return sorted(claims)


# Words of an end page that tell of an abort, a cancel or a failure.
FAILURE = re.compile(
    r"abort|cancel|fail|refus|not (be )?(written|changed|completed|possible|allowed)|could not|unable|error|"
    r"write[- ]protect|locked|access restricted|busy|not respond",
    re.IGNORECASE)
# Items the simulator changes by itself over time (measurements, the readings a trim moves, the
# radio's join), and the configuration change counter, which counts every write, an undoing one
# too: a method that puts back what it changed leaves it counted up.
NOISE = re.compile(r"^(join_status|wireless_mode|number_of_.*neighbors|.*_digital_value|.*Drilled_value|.*_analog_value|"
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
        self.words = ""
        self.seconds = 0.0

        # Passes other than writes: the plain run's end, and what the end page must name.
        self.named_rule = False
        self.plain = None
        self.unnamed = []
        self.left_on = []
        # Reads pass: an end other than the plain run's must tell of the failure.
        self.reason_needed = False

    def passed(self):
        if self.error:
            return False
        if not self.named_rule:
            return self.failure_words and not self.claims and not self.changed
        if self.left_on:
            return False
        if self.plain is not None and (self.page, sorted(self.changed)) == self.plain:
            return True
        if self.reason_needed and not self.failure_words:
            return False
        return not self.unnamed


def run_once(frame, path, fault_args, environment, source, work, name, script=None):
    words = [str(source / w) if w.startswith("frame/") or w.startswith("device/") else w
             for w in shlex.split(path)]
    if script is not None:
        # The path's script replaced by a changed copy of it.
        own = work / f"{name}.script"
        own.write_text(script, encoding="utf-8")
        words[words.index("--input") + 1] = str(own)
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
    # The messages shown while the run went (a warning as the window closed among them).
    dialogs = [line for line in (result.stdout + "\n" + result.stderr).splitlines() if line.startswith("dialog (")]
    if dialogs:
        words_shown += "\n" + "\n".join("0 Dialog: " + line.partition(": ")[2] for line in dialogs)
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


# A push button's line: its caption says what the button does, not what the page tells ("Cancel").
PUSH_BUTTON = re.compile(r"^\d+ Button: .*, button, (enabled|disabled)$")


def shown_texts(describe):
    """The texts the end page's controls tell (after "ROLE:"), push buttons' captions left out."""
    texts = []
    for line in describe.splitlines():
        if PUSH_BUTTON.match(line):
            continue
        _, _, text = line.partition(": ")
        texts.append(text)
    return texts


def script_of(path, source):
    words = shlex.split(path)
    return (source / words[words.index("--input") + 1]).read_text(encoding="utf-8")


def with_fault_first(script, fault):
    """The script with the fault set before its first step (after the connect)."""
    return f"fault {fault} all\n" + script


def is_wait(line):
    """A "wait" or "settle" step: the page it waits for is one the cancel pass stops at."""
    words = line.split()
    return words[:1] == ["wait"] or words[:1] == ["settle"]


def page_cuts(script):
    """The script cut after each of its "wait" and "settle" steps: (N, the script up to the Nth
    page), N from 0 (before the first step) on."""
    lines = script.splitlines()
    cuts = [(0, "")]
    for index, line in enumerate(lines):
        if is_wait(line) and (index + 1 == len(lines) or not is_wait(lines[index + 1])):
            cuts.append((len(cuts), "\n".join(lines[:index + 1]) + "\n"))
    return cuts


def item_labels(data):
    """The item names of the data folder's configuration with their labels' English texts."""
    texts = {}
    strings = pathlib.Path(data) / "Languages" / "1033" / "string.xml"
    if strings.exists():
        for match in re.finditer(r'<string name="([^"]+)">([^<]*)<', strings.read_text(encoding="utf-8")):
            texts[match.group(1)] = match.group(2)
    labels = {}
    configuration = pathlib.Path(data) / "DtmConfiguration.xml"
    if configuration.exists():
        for match in re.finditer(r'<dataItem name="([^"]+)"[^>]*\blabel="([^"]+)"',
                                 configuration.read_text(encoding="utf-8")):
            labels[match.group(1)] = texts.get(match.group(2), match.group(2))
    return labels


def judge_named(run, labels, plain):
    """The rule of the reads and cancel passes: settings left on, and changed items the end page
    does not name."""
    run.named_rule = True
    run.plain = plain
    if run.error:
        return run
    names = [change.split(":", 1)[0] for change in run.changed]
    run.left_on = [change for change in run.changed if SETTINGS.match(change.split(":", 1)[0])]
    run.unnamed = [name for name in names if labels.get(name, name).lower() not in run.words.lower()]
    return run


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
    run.words = words
    run.claims = success_claims(words)
    run.failure_words = bool(FAILURE.search(words))
    return run


def chosen_passes(argv):
    """--pass taken out of the arguments: the passes it names (writes when it is not given)."""
    passes = ["writes"]
    rest = []
    arguments = iter(argv)
    for argument in arguments:
        if argument == "--pass" or argument.startswith("--pass="):
            value = argument.partition("=")[2] if "=" in argument else next(arguments, "")
            passes = PASSES if value == "all" else [p for p in value.split(",") if p]
            unknown = [p for p in passes if p not in PASSES]
            if unknown:
                raise SystemExit(f"unknown pass: {', '.join(unknown)} (passes: {', '.join(PASSES)}, all)")
        else:
            rest.append(argument)
    return passes, rest


def main(argv):
    passes, argv = chosen_passes(argv)
    args = parse_walk_arguments(argv, __doc__, with_source=True)
    environment = registered_environment(args)
    if environment is None:
        return 1
    labels = item_labels(args.data)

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
        page, writes, changed = parse_report(report)
        reads = []
        for line in report.splitlines():
            if line.startswith("reads:"):
                reads = line[len("reads:"):].split()
        own = items_the_script_sets(path, args.source)
        changed = sorted(c for c in changed if c.split(":", 1)[0] not in own)
        # A screen's sheet shows its tab row; a wizard's is hidden.
        method = bool(report) and not any(" SysTabControl32: " in line for line in describe.splitlines())
        return path, (writes, reads, (page, changed)) if method else None, result, seconds

    runs = []
    times = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.workers) as pool:
        plain = list(pool.map(learn, enumerate(paths)))
        jobs = []
        for index, (path, learnt, result, seconds) in enumerate(plain):
            times.append(seconds)
            if learnt is None:
                print(f"screen: {path}: left out ({seconds:.1f} s)", flush=True)
                continue
            writes, reads, ended = learnt
            print(f"path: {path}: writes {' '.join(writes) or 'none'}, reads {' '.join(reads) or 'none'} "
                  f"({seconds:.1f} s)", flush=True)
            faults = []
            if "writes" in passes:
                faults += [(f"{command}={code}", ["--device-code", f"{command}={code}"], None, None)
                           for command in writes for code in CODE_FAULTS]
                if writes:
                    faults += [(device, ["--device", device], None, None) for device in DEVICE_FAULTS]
            script = script_of(path, args.source)
            if "reads" in passes:
                faults += [(f"read {command}={code}", [], with_fault_first(script, f"{command}={code}"), ended)
                           for command in reads for code in READ_FAULTS]
            if "cancel" in passes:
                for number, cut in page_cuts(script):
                    faults.append((f"cancel at {number}", [], cut + f"{CANCEL_CLICK}\nwait\nwait\nwait\n", ended))
                    faults.append((f"close at {number}", [], cut + "close\n", ended))
            for number, (fault, fault_args, changed_script, plain_end) in enumerate(faults):
                jobs.append((index, path, fault, fault_args, changed_script, plain_end, number))

        def faulted(job):
            index, path, fault, fault_args, changed_script, plain_end, number = job
            run = Run(path, fault)
            played = changed_script
            if fault.endswith("=busy"):
                # A busy device is asked again for a while: the run ends where the user sees the
                # method end, once the page waits for the user again.
                played = (changed_script if changed_script is not None else script_of(path, args.source)) + \
                    "settle\n"
            try:
                result, report, describe, run.seconds = run_once(args.frame, path, fault_args, environment,
                                                                 args.source, args.work, f"p{index}-f{number}",
                                                                 played)
            except subprocess.TimeoutExpired:
                run.error = f"no end after {TIME_LIMIT} s"
                return run
            run = judge(run, result, report, describe, items_the_script_sets(path, args.source))
            if changed_script is not None:
                run = judge_named(run, labels, plain_end)
                run.reason_needed = fault.startswith("read ")
            return run

        runs = list(pool.map(faulted, jobs))
    times += [r.seconds for r in runs]

    failures = [r for r in runs if not r.passed()]
    print(f"\n{len(runs)} faulted runs of {len(paths)} paths ({', '.join(passes)}), {len(failures)} did not end "
          f"as they must ({sum(times):.0f} s of runs, {sum(times) / max(len(times), 1):.1f} s a run)")
    if failures:
        print("\npath | fault | end page | words claiming success | items changed (not named; left on)")
        for r in failures:
            page = r.error or r.page or "(none)"
            if not r.error and (not r.named_rule or r.reason_needed) and not r.failure_words:
                page += " (no abort, cancel or failure)"
            detail = '; '.join(r.changed) or '-'
            if r.named_rule:
                detail += f" (not named: {', '.join(r.unnamed) or '-'}; left on: {'; '.join(r.left_on) or '-'})"
            print(f"{r.path} | {r.fault} | {page} | {', '.join(r.claims) or '-'} | {detail}")

    return check_expected([(f"{r.path} | {r.fault}", r.passed()) for r in runs], EXPECTED)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
