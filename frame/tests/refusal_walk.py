#!/usr/bin/env python3
"""Runs the method paths of strict-walk-paths.txt against a device that refuses them, cancels and
closes them at every page, presses on from every page they end on, and goes Back and Next on them.

    refusal_walk.py FRAME LIBRARY_DIR DATA_DIR SOURCE_DIR WORK_DIR [--select REGEX] [--workers N]
                    [--pass plain,writes,reads,cancel,onward,back|all] [--states all|none|STATE,...]
                    [--delayed-speed N]

Each path of the list that plays a script ("open ID ... --input SCRIPT", not offline) runs once as
it is, to learn the read and write commands it sends (wren-frame's --device-report), the pages it
reaches and the push buttons each shows. A path that ends on a screen (a sheet with its tab row) is
no method and is left out. Without --select, every method function that "wren-frame functions"
lists must have a path of its own: one without is a failure of the walk ("function ID: no path").

Passes (--pass, default writes; all is every one). Every pass runs each path as it is first, and in
its device states (below); plain runs nothing more.
- writes: each write command of the path is refused in turn (--device-code CMD=7, 16 and 64),
  answered busy and left without an answer (CMD=time-out); in the simulation, sensor configuration,
  alarm and trim methods each is also answered "delayed response running" until the DTM gives up
  (CMD=delayed: its ten minutes run on the frame's fast clock, WREN_CLOCK_SPEED; without the
  walk's --delayed-speed N these runs are left out), and the path runs once on a
  write-protected (--device write_protect=1) and once on a locked device (--device
  lock_device_status_code=1). Every such run must end on an abort, cancel or failure page whose
  words (the page's --describe, its push buttons' captions left out) claim no change (a claim that a
  word just before it in its clause denies, as "Nothing has been written", is none), and must leave
  every item of the device as it was. An item that no read command carries (a join key) cannot be
  read, so nothing can put it back: it may stay changed when the end page (or a warning as the
  window went) names it by its label, and a claim whose sentence says what stays ("have been
  written and stay in the device: ...") then tells it, as it must, and is no claim. A write without an answer loses the device, so nothing can be
  put back: that run must tell of the failure and name what stays changed, as below.
- reads: each read command the path's plain run sends is refused (64, 16) and answered busy
  throughout, in turn, from the method's first page on (the script's "fault CMD=CODE all" before
  its first step: the connect is left alone). The fault is "read CMD=CODE".
- cancel: the script is cut after each of its "wait" and "settle" steps (every page it reaches) and
  ends there with Cancel ("press Cancel", then the pages Cancel runs), or with the frame closing
  the window. The fault is "cancel at N" or "close at N" (N: the page's number in the script, 0 the
  first page).
- onward: every run of the other passes chosen with it (the writes pass when none is) that ends on
  an abort, failure or cancel page is run again pressing the page's Next (or Finish, or OK) and
  that of each page it leads to, until the method ends or a page offers none of them. A hub page
  (the user chooses there what to configure next, "Exit" among the choices) is where the run stops:
  its Next starts a new configuration, whose own end is no claim about the refused one. No page
  reached may claim a change (nor the end page of a refused write; that of a refused read was judged
  with its run and may tell a change made before it), no item may change beyond those changed when
  the run ended, and no setting may stay on. The fault is the run's own, followed by "then onward".
- back: on every page the path leaves by its Next (a "press Next" or a click on the Next button)
  whose Back is enabled, Back and then Next are pressed before the path's own Next: the page must
  show again what it showed (what was typed stays), the run must end as the plain run does, and
  no write command may be carried out more often than in the plain run. The fault is "back at N".

Device states (--states, default all): a method runs in the states whose branches it reads
(FUNCTION_STATES: sensor connection, sensor type, units, burst set-up; the write-protected and
locked device are the writes pass's). In each, the plain run must leave no name missing in strict
mode (WREN_STRICT=1), no setting on that the default run does not leave on, and no page claiming a
change when nothing was written; the reads pass refuses the commands that carry the state's items
and those the state adds to the default run. Such faults end in "on STATE".

A run of the reads, cancel, time-out and delayed faults ends as it must when it ends as the plain run does
(the same end page, the same items changed), or when its end page (and any warning shown while the
window went) names, by the item's label, each item that stays changed in the device; a setting the
method switches on for its work (a simulation, calibrator mode, fast update or high power refresh)
must never stay on. A run of the reads pass (and a write without an answer) that ends elsewhere
must also tell of the failure on its end page (an abort, a read error, a busy device...): a method
decides nothing on a value it could not read, so a page that goes on as if it had read it (a choice
made, a state shown) fails even when nothing changed. A run with a command answered busy ends with
a "settle" step: a method asks a busy device again for a while (its page says so, Next disabled),
and the run is judged where the user sees it end.

The table printed names each run that does not end as it must: its path, its fault, the title of
its end page, the words that claim a success, the items changed. Runs listed in
refusal-walk-expected.txt ("PATH | FAULT", the path as in the list) are known failures: they are
reported but do not fail the walk; a listed run that now passes fails it, so that its line is
removed. --select takes the paths whose line matches the regular expression (the CTest entry runs a
few); the full walk is run by hand.
"""

import collections
import concurrent.futures
import pathlib
import re
import shlex
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

from strict_walk import read_paths
from walk_support import check_expected, parse_walk_arguments, registered_environment

HERE = pathlib.Path(__file__).parent
LIST = HERE / "strict-walk-paths.txt"
EXPECTED = HERE / "refusal-walk-expected.txt"
TIME_LIMIT = 300

# The device's own answers, given in turn to every write command of a path: refusals, busy, none.
CODE_FAULTS = ["7", "16", "64", "busy", "time-out"]
# The methods whose writes also meet a delayed response until the DTM gives up (the device keeps
# answering "delayed response running"): simulation, sensor configuration, alarms, trims. The DTM
# waits ten minutes for such a write: the runs need the frame's fast clock.
DELAYED_FUNCTIONS = {"142", "144", "145", "891", "143", "325", "860", "880", "907"}
DELAYED_FAULT = "delayed"
# The settle that ends a delayed run outlasts the DTM's ten minutes (on the fast clock): the page
# judged is the one the user sees once the DTM has given up.
DELAYED_SETTLE_SECONDS = 900
CLOCK_SPEED = "WREN_CLOCK_SPEED"
# The faults every read command of a path meets in turn (refused, or busy throughout).
READ_FAULTS = ["64", "16", "busy"]
PASSES = ["plain", "writes", "reads", "cancel", "onward", "back"]
# The passes onward follows.
FOLLOWED = ["writes", "reads", "cancel"]
# The Cancel button of the method window, wherever its page has it.
CANCEL_CLICK = "press Cancel"
# Settings a method switches on only for its work: none may stay on after a run.
SETTINGS = re.compile(r"^(calibrator_mode|calibrator_mode_161|time_interval_setup|.*_write_dev_var_code)$")
DEVICE_FAULTS = ["write_protect=1", "lock_device_status_code=1"]
# The type of a command sent as a read that changes the device (the battery life reset, the device
# reset): the writes pass refuses it as it does a write.
OPERATION = "OperationReadCommand"
# Method functions without a path, and why: a method must otherwise have one.
PATHLESS = {
    "188": "it marks the data history for a rebuild and closes before it shows a page: nothing is pressed, "
           "nothing is sent",
}

# The buttons that lead on from a page, in the order the onward pass prefers them, and how many
# pages it follows at most.
ONWARD_BUTTONS = ["Next", "Finish", "OK"]
ONWARD_LIMIT = 6
# How long a page reached by a pressed button may take to wait for the user again.
SETTLE_SECONDS = 120
# The Next button of a method window (640 by 400, and the larger broadcasting one), where the scripts
# click it.
NEXT_POINTS = {(280, 227), (402, 333)}

# The temperature units of the device's variables, and of its sensor alone.
SENSOR_UNITS = ["sensor1_digital_units", "sensor1_limits_units", "pv_range_units", "sensor_1_trim_units",
                "sensor_1_trim_units_80"]
TEMPERATURE_UNITS = SENSOR_UNITS + ["ambient_digital_units", "ambient_limits_units", "cjc_digital_units",
                                    "cjc_limits_units", "trend_digital_units", "alert_5_units", "alert_6_units",
                                    "alert_7_units", "alert_8_units", "compat_burst_trig_units_0",
                                    "compat_burst_trig_units_1", "compat_burst_trig_units_2"]


def units(code, items):
    return {item: str(code) for item in items}


# Device states that change a method's branches, by the items they set (the simulator's own state:
# a Pt100 resistance thermometer on 3 wires, degC, the generic burst set-up).
STATES = {
    "2-wire": {"sensor_1_connection": "2"},
    "4-wire": {"sensor_1_connection": "4"},
    # Type K; a thermocouple takes 2 wires.
    "thermocouple": {"sensor_1_type": "132", "sensor_1_connection": "2"},
    "mV": {"sensor_1_type": "128", "sensor_1_connection": "2", **units(36, SENSOR_UNITS)},
    "ohm": {"sensor_1_type": "0", **units(37, SENSOR_UNITS)},
    "degF": units(33, TEMPERATURE_UNITS),
    "K": units(35, TEMPERATURE_UNITS),
    "optimized burst": {"compat_burst_cmd_0": "178", "compat_burst_mode_1": "0", "event_notification_control_n": "0"},
    "data history on": {"trend_control": "1"},
}
SENSOR_STATES = ["2-wire", "4-wire", "thermocouple", "mV", "ohm", "degF", "K"]
ALERT_STATES = ["mV", "ohm", "degF", "K"]
# The states each method function reads (its sensor, units, burst set-up...): its paths run in each.
FUNCTION_STATES = {
    "860": SENSOR_STATES,  # the trims and the calibration
    "880": SENSOR_STATES,
    "907": SENSOR_STATES,
    "891": SENSOR_STATES,  # the sensor configuration
    "144": ["thermocouple", "mV", "ohm", "degF", "K"],  # the sensor's simulation, in its units
    "145": ["degF", "K"],  # the electronics temperature's
    "143": ALERT_STATES,  # the process alarms and alerts, in the sensor's units
    "325": ALERT_STATES,
    "332": ALERT_STATES,
    "333": ALERT_STATES,
    "340": ALERT_STATES,
    "146": ["degF", "K"],  # the measurement history's records
    "347": ["thermocouple", "mV", "ohm"],  # the local display (a terminal temperature or none)
    "1900": ["thermocouple", "mV", "ohm", "optimized burst"],  # the default configuration
    "950": ["optimized burst"],  # the burst messages, broadcasting and update rate
    "970": ["optimized burst"],
    "990": ["optimized burst"],
    "1037": ["optimized burst"],
    "4000": ["optimized burst"],
    "9000": ["data history on"],
    "188": ["data history on"],
}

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


# The method's own end is no change of the device ("the method has been ended"); its completion is a
# claim that its work was done.
THE_METHOD = re.compile(r"^(method|wizard)$", re.IGNORECASE)
ENDED = re.compile(r"\b(ended|stopped)$", re.IGNORECASE)


# Where a sentence ends, and the words that say in it that a change stays in the device.
SENTENCE_END = re.compile(r"[.!?|/]")
STAYS = re.compile(r"\bstays?\b", re.IGNORECASE)


def success_claims(words, stays_told=False):
    """The claims of a change made in the words, those a word just before them in their clause denies
    and the method's own end left out; with `stays_told` (the run left changed only what cannot be
    put back, each named), also those whose sentence says the change stays."""
    claims = set()
    for match in CLAIMS.finditer(words):
        clause = CLAUSE_END.split(words[:match.start()])[-1]
        before = [word.strip("\"'()") for word in clause.split()[-NEGATION_REACH:]]
        if any(NEGATION.search(word) for word in before) or (before and THE_METHOD.match(before[-1]) and ENDED.search(match.group(0))):
            continue
        if stays_told and STAYS.search(SENTENCE_END.split(words[match.end():])[0]):
            continue
        claims.add(match.group(0))
    return sorted(claims)


# Words of an end page that tell of an abort, a cancel or a failure.
FAILURE = re.compile(
    r"abort|cancel|fail|refus|not (be )?(written|changed|completed|possible|allowed)|could not|unable|error|"
    r"write[- ]protect|locked|access restricted|busy|not respond|(did|does) not (answer|implement)|no answer|"
    r"connection .*lost|lost .*connection",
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


def function_of(path):
    return shlex.split(path)[1]


def own_device_items(path):
    """The items the path's command line sets (--device ITEM=VALUE)."""
    words = shlex.split(path)
    return {words[i + 1].partition("=")[0] for i, word in enumerate(words[:-1]) if word == "--device"}


def states_of(path, chosen):
    """The device states the path runs in beside the simulator's own: those its function reads, less
    any that sets an item the path's own command line sets."""
    own = own_device_items(path)
    return [state for state in FUNCTION_STATES.get(function_of(path), [])
            if (chosen is None or state in chosen) and not own & set(STATES[state])]


def state_arguments(state):
    return [word for item, value in STATES[state].items() for word in ("--device", f"{item}={value}")] if state else []


class Run:
    """One run of a path: what it ended on and what it did to the device, and how it is judged."""

    def __init__(self, path, fault, rule, state=""):
        self.path, self.fault, self.rule, self.state = path, fault, rule, state
        self.page = ""
        self.claims = []
        self.failure_words = False
        self.writes = []
        self.reads = []
        self.changed = []
        # Writes pass: items no command reads back, left changed and named (judged apart).
        self.kept = []
        self.error = ""
        self.words = ""
        self.describe = ""
        self.seconds = 0.0
        self.stderr = ""

        # The plain run's end (page, items changed) that the run may end on as well.
        self.plain = None
        # What the end page (or a warning as the window went) does not name, and settings left on.
        self.unnamed = []
        self.left_on = []
        # An end other than the plain run's must tell of the failure.
        self.reason_needed = False
        # Plain runs in a state: names missing in strict mode.
        self.missing = []
        # Back pass: what the page showed before Back and after Next, and writes done more often.
        self.lost_entries = []
        self.written_again = []
        # Onward pass: the buttons pressed, the pages reached with the claims each made, items changed
        # beyond the run it follows.
        self.pressed = []
        self.onward_claims = []
        self.new_changes = []

    def label(self):
        return f"{self.fault} on {self.state}" if self.state else self.fault

    def key(self):
        return f"{self.path} | {self.label()}"

    def same_as_plain(self):
        return self.plain is not None and (self.page, sorted(self.changed)) == self.plain

    def passed(self):
        if self.error:
            return False
        if self.rule == "writes":
            return self.failure_words and not self.claims and not self.changed
        if self.rule == "plain":
            return not self.missing and not self.left_on
        if self.rule == "back":
            return self.same_as_plain() and not self.lost_entries and not self.written_again
        if self.rule == "onward":
            return not self.onward_claims and not self.new_changes and not self.left_on
        # The named rule: reads, cancel and writes without an answer.
        if self.left_on:
            return False
        if self.same_as_plain():
            return True
        if self.reason_needed and not self.failure_words:
            return False
        return not self.unnamed

    def row(self):
        """The run's line of the failure table."""
        page = self.error or self.page or "(none)"
        if not self.error and self.rule in ("writes", "reads") and not self.failure_words:
            page += " (no abort, cancel or failure)"
        elif not self.error and self.reason_needed and not self.failure_words and not self.same_as_plain():
            page += " (no abort, cancel or failure)"
        claims = ", ".join(self.claims) or "-"
        detail = "; ".join(self.changed) or "-"
        if self.kept:
            detail += f" (kept, named, no read for them: {'; '.join(self.kept)})"
        if self.rule in ("named", "reads"):
            detail += f" (not named: {', '.join(self.unnamed) or '-'}; left on: {'; '.join(self.left_on) or '-'})"
        elif self.rule == "plain":
            detail += f" (missing: {', '.join(self.missing) or '-'}; left on: {'; '.join(self.left_on) or '-'})"
        elif self.rule == "back":
            detail += f" (shown before Back, not after Next: {' / '.join(self.lost_entries) or '-'}; " \
                      f"written again: {', '.join(self.written_again) or '-'})"
        elif self.rule == "onward":
            claims = "; ".join(self.onward_claims) or "-"
            detail += f" (pressed: {' '.join(self.pressed) or '-'}; changed onward: {'; '.join(self.new_changes) or '-'}" \
                      f"; left on: {'; '.join(self.left_on) or '-'})"
        return f"{self.path} | {self.label()} | {page} | {claims} | {detail}"


class Frame:
    """Runs of wren-frame for one walk: the program, its environment, the source and work folders."""

    def __init__(self, args, environment):
        self.frame, self.source, self.work = args.frame, args.source, args.work
        self.environment = environment

    def words(self, path):
        return [str(self.source / w) if w.startswith("frame/") or w.startswith("device/") else w
                for w in shlex.split(path)]

    def script(self, path):
        words = shlex.split(path)
        return (self.source / words[words.index("--input") + 1]).read_text(encoding="utf-8")

    def run(self, path, extra, name, script=None, trace=False, strict=False, environment=None):
        """Runs the path (its script replaced by `script` when given) with the extra arguments: the
        process's result, the device report, the end page's description, the seconds it took."""
        words = self.words(path)
        if script is not None:
            own = self.work / f"{name}.script"
            own.write_text(script, encoding="utf-8")
            words[words.index("--input") + 1] = str(own)
        report, describe = self.work / f"{name}.report", self.work / f"{name}.describe"
        for stale in [report, describe] + list(self.work.glob(f"{name}-*.describe")):
            stale.unlink(missing_ok=True)
        environment = dict(self.environment, **(environment or {}), **({"WREN_STRICT": "1"} if strict else {}))
        started = time.monotonic()
        result = subprocess.run([self.frame] + words + extra + (["--trace"] if trace else []) +
                                ["--quiet", "--device-report", str(report), "--describe", str(describe)],
                                capture_output=True, text=True, env=environment, timeout=TIME_LIMIT,
                                stdin=subprocess.DEVNULL, cwd=self.work)
        seconds = time.monotonic() - started
        text = read_text(report)
        words_shown = read_text(describe)
        # The messages shown while the run went (a warning as the window closed among them).
        dialogs = [line for line in (result.stdout + "\n" + result.stderr).splitlines()
                   if line.startswith("dialog (")]
        if dialogs:
            words_shown += "\n" + "\n".join("0 Dialog: " + line.partition(": ")[2] for line in dialogs)
        return result, text, words_shown, seconds


def read_text(path):
    return path.read_text(encoding="utf-8", errors="replace") if path.exists() else ""


def parse_report(text):
    page, reads, writes, changed = "", [], [], []
    for line in text.splitlines():
        if line.startswith("page: "):
            page = line[len("page: "):]
        elif line.startswith("reads:"):
            reads = line[len("reads:"):].split()
        elif line.startswith("writes:"):
            writes = line[len("writes:"):].split()
        elif line.startswith("changed: "):
            item = line[len("changed: "):].split(":", 1)[0]
            if not NOISE.match(item):
                changed.append(line[len("changed: "):])
    return page, reads, writes, changed


# A push button's line: its caption says what the button does, not what the page tells ("Cancel").
PUSH_BUTTON = re.compile(r"^\d+ Button: (.*), button, (enabled|disabled)$")


def shown_texts(describe):
    """The texts the end page's controls tell (after "ROLE:"), push buttons' captions left out."""
    texts = []
    for line in describe.splitlines():
        if PUSH_BUTTON.match(line):
            continue
        _, _, text = line.partition(": ")
        texts.append(text)
    return texts


def enabled_buttons(describe):
    """The captions of the push buttons a page shows enabled."""
    return [m.group(1) for m in (PUSH_BUTTON.match(line) for line in describe.splitlines())
            if m and m.group(2) == "enabled"]


# A hub page: the user chooses there what to configure next, "Exit" among the choices.
HUB_CHOICE = re.compile(r"^\d+ Button: Exit, radio button, ", re.MULTILINE)


def onward_button(describe):
    """The button that leads on from a page: its Next, Finish or OK, when enabled. None on a hub page,
    whose Next starts the configuration chosen there: a new one, not the run's own going on."""
    if HUB_CHOICE.search(describe):
        return None
    offered = enabled_buttons(describe)
    return next((button for button in ONWARD_BUTTONS if button in offered), None)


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


def is_next(line):
    """A step that presses the page's Next: "press Next" or a click on the Next button."""
    words = line.split()
    if words == ["press", "Next"]:
        return True
    return len(words) == 3 and words[0] == "click" and all(w.isdigit() for w in words[1:]) and \
        (int(words[1]), int(words[2])) in NEXT_POINTS


def next_steps(script):
    """The lines of the script that press a page's Next: (its page's number as page_cuts counts,
    the line's index)."""
    steps = []
    page = 0
    lines = script.splitlines()
    for index, line in enumerate(lines):
        if is_next(line):
            steps.append((page, index))
        if is_wait(line) and (index + 1 == len(lines) or not is_wait(lines[index + 1])):
            page += 1
    return steps


def insert_before(script, index, steps):
    lines = script.splitlines()
    return "\n".join(lines[:index] + steps + lines[index:]) + "\n"


def learning_script(script, name):
    """The script describing each page just before its Next is pressed."""
    for number, (_, index) in reversed(list(enumerate(next_steps(script)))):
        script = insert_before(script, index, [f"describe {name}-next{number}.describe"])
    return script


def back_and_next(script, index, name):
    """The script going Back and Next again just before the step at `index` presses Next."""
    return insert_before(script, index, [f"describe {name}-before.describe", "press Back", f"settle {SETTLE_SECONDS}",
                                         "press Next", f"settle {SETTLE_SECONDS}", f"describe {name}-after.describe"])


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


def device_commands(data):
    """The commands of the data folder's HART configuration: the items each answers with, by number,
    the numbers of those that carry out an operation although sent as reads (a reset), and the items
    a write command takes that no other command answers with (nothing can read them back)."""
    answered = collections.defaultdict(set)
    operations = set()
    written, read = set(), set()
    configuration = pathlib.Path(data) / "HartConfiguration.xml"
    if configuration.exists():
        for command in ET.parse(configuration).getroot().iter("command"):
            number = command.get("commandNumber")
            if command.get("type") == OPERATION:
                operations.add(number)
            for reply in command.iter("reply"):
                answered[number] |= {param.get("name") for param in reply.iter("param")}
            if "Write" in command.get("type", ""):
                for request in command.iter("request"):
                    written |= {param.get("name") for param in request.iter("param")}
            else:
                for reply in command.iter("reply"):
                    read |= {param.get("name") for param in reply.iter("param")}
    return answered, operations, written - read


def method_functions(frame, environment, data):
    """The function ids "wren-frame functions" lists whose use case is a method, with their labels."""
    listed = subprocess.run([frame, "functions", "--online", "--quiet"], capture_output=True, text=True, env=environment,
                            timeout=TIME_LIMIT, stdin=subprocess.DEVNULL)
    ids = dict(re.findall(r'functionId="(\d+)"[^>]*?\blabel="([^"]*)"', listed.stdout))
    configuration = ET.parse(pathlib.Path(data) / "DtmConfiguration.xml").getroot()
    methods = {case.get("id") for case in configuration.iter("useCase")
               if case.get("progId", "").endswith(".DtmMethod") and case.get("id")}
    return {function: label for function, label in ids.items() if function in methods}


# Items the device reports in the units of another: when those units changed, they changed with
# them (the same sensor limits in the new units; the range, which the device keeps in the primary
# variable's units and converts when they are written), and naming the units names them.
FOLLOWS = {item: "sensor1_digital_units" for item in
           ("sensor1_limits_units", "sensor1_lower_sensor_limit", "sensor1_upper_sensor_limit", "sensor1_minimum_span",
            "pv_range_units", "upperRange_value", "lowerRange_value")}
# The simulated status a variable reports follows its simulation.
FOLLOWS.update({"sensor1PDQ_LS_DFS": "sensor_write_dev_var_code", "ambientPDQ_LS_DFS": "ambient_write_dev_var_code",
                "batteryPDQ_LS_DFS": "battery_voltage_write_dev_var_code"})


# The names the methods' pages give an item besides its label.
OTHER_NAMES = {"time_interval_setup": ["fast update"], "device_variable_trim_code": ["factory trim"]}


def names_item(words, name, labels):
    """Whether the words name the item: its label or another name the pages give it."""
    words = words.lower()
    return any(text.lower() in words for text in [labels.get(name, name)] + OTHER_NAMES.get(name, []))


def switched_on(change):
    """A change ("item: old -> new") that leaves one of the settings on: switching one off (to 0, as
    deactivating a simulation does) leaves nothing on."""
    name, _, values = change.partition(": ")
    return bool(SETTINGS.match(name)) and values.rpartition(" -> ")[2].strip() != "0"


def left_on_unexcused(run, labels, words):
    """The settings the run left on that fail it. After a write without an answer the DTM has lost
    the device and cannot switch anything off: a setting left on is then told, not undone. A device
    that did not finish a write still answers: what the method switched on must go off."""
    left_on = [change for change in run.changed if switched_on(change)]
    if not run.fault.split(" then ")[0].endswith("=time-out"):
        return left_on
    return [change for change in left_on if not names_item(words, change.split(":", 1)[0], labels)]


def judge_named(run, labels, plain):
    """The rule of the reads and cancel passes (and of a write without an answer): settings left on,
    and changed items the end page does not name."""
    run.plain = plain
    if run.error:
        return run
    names = [change.split(":", 1)[0] for change in run.changed]
    # A setting the plain run leaves on as well is what the method is for (fast update).
    run.left_on = [change for change in left_on_unexcused(run, labels, run.words)
                   if plain is None or change not in plain[1]]

    def named(name):
        return names_item(run.words, name, labels)

    run.unnamed = [name for name in names
                   if not named(name) and not (FOLLOWS.get(name) in names and named(FOLLOWS[name]))]
    return run


def items_the_script_sets(script):
    """The device items that a script sets itself ("device ITEM=VALUE"): not the DTM's doing."""
    return {m.group(1) for m in (re.match(r"\s*device\s+([\w.]+)=", step) for step in script.splitlines()) if m}


def judge(run, result, report, describe, own_items):
    run.page, run.reads, run.writes, run.changed = parse_report(report)
    run.changed = [change for change in run.changed if change.split(":", 1)[0] not in own_items]
    run.describe = describe
    run.stderr = result.stderr
    if not report:
        run.error = f"no report (exit {result.returncode}): " + " / ".join(result.stderr.splitlines()[-3:])
        return run
    words = " | ".join([run.page] + shown_texts(describe))
    run.words = words
    run.claims = success_claims(words)
    run.failure_words = bool(FAILURE.search(words))
    return run


# The documents the frame's trace shows on the HART channel: "channel -> " (a request) or "channel <- "
# (an answer), the document on the lines that follow.
TRACE_START = re.compile(r"^channel (->|<-) ")
COMMAND_NUMBER = re.compile(r'\bcommandNumber="(\d+)"')
# The first two bytes of a document's data (what follows may be masked: "0300****").
COMMAND_DATA = re.compile(r'\bbyteArray="([0-9A-Fa-f]{4})')
RESPONSE_CODE = re.compile(r'<CommandResponse value="(\d+)"')
# The command that carries an extended command: its number is the first two bytes of its data.
EXTENDED = "31"
# Response codes that carry the command out: success and the warnings.
WARNING_CODES = {0, 8, 14, 30, 31}


def trace_documents(stderr):
    """The documents of a traced run: (direction, text), in order."""
    documents = []
    for line in stderr.splitlines():
        start = TRACE_START.match(line)
        if start:
            documents.append([start.group(1), line[start.end():]])
        elif documents and not line.startswith(("channel ", "missing ", "dialog (")):
            documents[-1][1] += line
    return [(direction, text) for direction, text in documents]


def command_of(document):
    number = COMMAND_NUMBER.search(document)
    if not number:
        return None
    if number.group(1) == EXTENDED:
        data = COMMAND_DATA.search(document)
        if data:
            return str(int(data.group(1), 16))
    return number.group(1)


def carried_out(stderr, commands):
    """How often each of the commands was carried out in a run traced with --trace: answers without an
    error response code (0, or a warning)."""
    counts = collections.Counter()
    for direction, document in trace_documents(stderr):
        code = RESPONSE_CODE.search(document)
        command = command_of(document)
        if direction == "<-" and command in commands and code is not None and int(code.group(1)) in WARNING_CODES:
            counts[command] += 1
    return counts


def chosen_passes(argv):
    """--pass and --states taken out of the arguments: the passes named (writes when none is), the
    states named (None: all; an empty list: the simulator's own only) and the other arguments."""
    passes, states = ["writes"], None
    rest = []
    arguments = iter(argv)
    for argument in arguments:
        if argument in ("--pass", "--states") or argument.startswith(("--pass=", "--states=")):
            name = argument.partition("=")[0]
            value = argument.partition("=")[2] if "=" in argument else next(arguments, "")
            if name == "--pass":
                passes = PASSES if value == "all" else [p for p in value.split(",") if p]
                unknown = [p for p in passes if p not in PASSES]
                if unknown:
                    raise SystemExit(f"unknown pass: {', '.join(unknown)} (passes: {', '.join(PASSES)}, all)")
            else:
                states = None if value == "all" else [] if value == "none" else [s for s in value.split(",") if s]
                unknown = [s for s in states or [] if s not in STATES]
                if unknown:
                    raise SystemExit(f"unknown state: {', '.join(unknown)} (states: {', '.join(STATES)}, all, none)")
        else:
            rest.append(argument)
    if "onward" in passes and not any(p in passes for p in FOLLOWED):
        passes = ["writes"] + passes
    return passes, states, rest


class Walk:
    """The runs of one walk over the chosen paths."""

    def __init__(self, frame, passes, states, labels, commands, delayed_speed=0):
        self.frame, self.passes, self.states = frame, passes, states
        # The fast clock of the delayed runs (0: they are left out).
        self.delayed_speed = delayed_speed
        self.labels = labels
        self.answered, self.operations, self.unreadable = commands

    # The plain runs: the default state's learns what the path sends and shows; a state's is judged.

    def learn(self, job):
        index, path = job
        name = f"p{index}-plain"
        script = self.frame.script(path)
        result, report, describe, seconds = self.frame.run(path, [], name, learning_script(script, name),
                                                           trace=True)
        run = judge(Run(path, "plain", "learn"), result, report, describe, items_the_script_sets(script))
        run.seconds = seconds
        run.changed = sorted(run.changed)
        # A screen's sheet shows its tab row; a wizard's is hidden.
        run.method = bool(report) and not any(" SysTabControl32: " in line for line in describe.splitlines())
        run.next_pages = [read_text(self.frame.work / f"{name}-next{number}.describe")
                          for number in range(len(next_steps(script)))]
        run.counts = carried_out(result.stderr, set(run.writes))
        return run

    def plain_in_state(self, job):
        index, path, state, base = job
        run = Run(path, "plain", "plain", state)
        script = self.frame.script(path)
        try:
            result, report, describe, run.seconds = self.frame.run(path, state_arguments(state),
                                                                   f"p{index}-{slug(state)}", strict=True)
        except subprocess.TimeoutExpired:
            run.error = f"no end after {TIME_LIMIT} s"
            return run
        run = judge(run, result, report, describe, items_the_script_sets(script))
        run.changed = sorted(run.changed)
        run.missing = [line[len("missing "):] for line in result.stderr.splitlines() if line.startswith("missing ")]
        on_by_default = {change.split(":", 1)[0] for change in base.changed}
        run.left_on = [change for change in run.changed
                       if switched_on(change) and change.split(":", 1)[0] not in on_by_default]
        return run

    # The faulted runs.

    def jobs(self, index, path, plain, state_plains):
        """The faulted runs of one method path: (index, path, run, extra arguments, script)."""
        script = self.frame.script(path)
        ended = (plain.page, plain.changed)
        jobs = []

        def add(fault, rule, extra=(), changed=None, state="", plain_end=None):
            run = Run(path, fault, rule, state)
            run.plain = plain_end
            run.reason_needed = rule == "reads" or fault.endswith(("=time-out", "=" + DELAYED_FAULT))
            jobs.append((index, path, run, state_arguments(state) + list(extra), changed))

        writes = plain.writes + [command for command in plain.reads if command in self.operations]
        reads = [command for command in plain.reads if command not in self.operations]
        if "writes" in self.passes:
            for command in writes:
                codes = CODE_FAULTS + ([DELAYED_FAULT] if self.delayed_speed and function_of(path) in DELAYED_FUNCTIONS
                                       else [])
                for code in codes:
                    # A write without an answer, or without a final one, may have been carried out.
                    rule = "named" if code in ("time-out", DELAYED_FAULT) else "writes"
                    add(f"{command}={code}", rule, ["--device-code", f"{command}={code}"], plain_end=ended)
            if writes:
                for device in DEVICE_FAULTS:
                    add(device, "writes", ["--device", device])
        if "reads" in self.passes:
            for command in reads:
                for code in READ_FAULTS:
                    add(f"read {command}={code}", "reads", changed=with_fault_first(script, f"{command}={code}"),
                        plain_end=ended)
            for state, run in state_plains:
                if run.error:
                    continue
                items = set(STATES[state])
                commands = [c for c in run.reads if c not in self.operations and
                            (c not in plain.reads or items & self.answered.get(c, set()))]
                for command in commands:
                    for code in READ_FAULTS:
                        add(f"read {command}={code}", "reads", changed=with_fault_first(script, f"{command}={code}"),
                            state=state, plain_end=(run.page, run.changed))
        if "cancel" in self.passes:
            for number, cut in page_cuts(script):
                add(f"cancel at {number}", "named", changed=cut + f"{CANCEL_CLICK}\nwait\nwait\nwait\n", plain_end=ended)
                add(f"close at {number}", "named", changed=cut + "close\n", plain_end=ended)
        if "back" in self.passes:
            for number, (page, line) in enumerate(next_steps(script)):
                if "Back" in enabled_buttons(plain.next_pages[number]):
                    run = Run(path, f"back at {page}", "back")
                    run.plain = ended
                    run.counts = plain.counts
                    jobs.append((index, path, run, [], ("back", line, number)))
        return jobs

    def faulted(self, job):
        index, path, run, extra, changed = job
        name = f"p{index}-{slug(run.label())}"
        script = self.frame.script(path)
        back = None
        if isinstance(changed, tuple):
            _, line, number = changed
            back = number
            played = back_and_next(script, line, name)
        else:
            played = changed
        environment = None
        if run.fault.endswith(("=busy", "=" + DELAYED_FAULT)):
            # A busy device is asked again for a while: the run ends where the user sees the method end,
            # once the page waits for the user again. So too a delayed one, on the fast clock.
            settle = f"settle {DELAYED_SETTLE_SECONDS}" if run.fault.endswith("=" + DELAYED_FAULT) else "settle"
            played = (played if played is not None else script) + settle + "\n"
        if run.fault.endswith("=" + DELAYED_FAULT):
            environment = {CLOCK_SPEED: str(self.delayed_speed)}
        try:
            result, report, describe, run.seconds = self.frame.run(path, extra, name, played, trace=back is not None,
                                                                   environment=environment)
        except subprocess.TimeoutExpired:
            run.error = f"no end after {TIME_LIMIT} s"
            return run
        plain = run.plain
        run = judge(run, result, report, describe, items_the_script_sets(script))
        run.played, run.extra, run.name = played if played is not None else script, extra, name
        if run.rule in ("named", "reads"):
            run = judge_named(run, self.labels, plain)
        elif run.rule == "writes" and not run.error:
            words = run.words.lower()
            run.kept = [change for change in run.changed if change.split(":", 1)[0] in self.unreadable and
                        self.labels.get(change.split(":", 1)[0], "\0").lower() in words]
            if run.kept and len(run.kept) == len(run.changed):
                run.claims = success_claims(run.words, stays_told=True)
            run.changed = [change for change in run.changed if change not in run.kept]
        elif run.rule == "back" and not run.error:
            run.changed = sorted(run.changed)
            before = read_text(self.frame.work / f"{name}-before.describe")
            after = read_text(self.frame.work / f"{name}-after.describe")
            if not after:
                run.error = "Back and Next did not return to the page: " + \
                    " / ".join(result.stderr.splitlines()[-2:])
            run.lost_entries = [line for line in before.splitlines() if line not in after.splitlines()]
            counts = carried_out(result.stderr, set(run.writes))
            run.written_again = [f"{command} x{counts[command]} (plain run x{run.counts.get(command, 0)})"
                                 for command in sorted(counts, key=int) if counts[command] > run.counts.get(command, 0)]
        return run

    # The onward pass: pressing on from the page a run ended on.

    def onward(self, start):
        run = Run(start.path, f"{start.fault} then onward", "onward", start.state)
        name = f"{start.name}.onward"
        own = items_the_script_sets(self.frame.script(start.path))
        # The button pressed on each page in turn: those learnt, then Next on the pages not seen yet.
        chain = [onward_button(start.describe)]

        def button_at(number):
            return chain[number] if number < len(chain) else ONWARD_BUTTONS[0]

        # The pages pressed on: fewer once a hub page is reached (the run stops there).
        limit = ONWARD_LIMIT
        for _ in range(ONWARD_LIMIT):
            steps = []
            for number in range(limit):
                steps += [f"press {button_at(number)}", f"settle {SETTLE_SECONDS}", f"describe {name}-{number}.describe"]
            try:
                result, report, describe, seconds = self.frame.run(start.path, start.extra, name,
                                                                   start.played + "\n".join(steps) + "\n")
            except subprocess.TimeoutExpired:
                run.error = f"no end after {TIME_LIMIT} s"
                return run
            run.seconds += seconds
            run = judge(run, result, report, describe, own)
            if run.error:
                return run
            reached = []
            for number in range(limit):
                shown = read_text(self.frame.work / f"{name}-{number}.describe")
                if not shown:
                    break
                reached.append(shown)
            hub = next((number for number, shown in enumerate(reached) if HUB_CHOICE.search(shown)), None)
            if hub is not None and hub + 1 < limit:
                limit = hub + 1
                continue
            refused = re.search(r"no button \w+ is shown", result.stderr)
            if not refused:
                break
            # The page the guess did not fit: the button it offers instead, if any.
            button = onward_button(reached[-1] if reached else start.describe)
            if button is None or button == button_at(len(reached)):
                break
            chain = [button_at(number) for number in range(len(reached))] + [button]
        closed = not refused and len(reached) < limit
        if closed and not re.search(r"\bclosed\b", result.stderr):
            run.error = "stopped: " + " / ".join(result.stderr.splitlines()[-2:])
        run.pressed = [button_at(number) for number in range(len(reached) + (1 if closed else 0))]
        # The page the run ended on (0), then each page its buttons led to.
        names = {change.split(":", 1)[0] for change in run.changed}
        stays_told = bool(names) and names <= self.unreadable
        # The page the run ended on was judged with the run: a claim there counts here only where its
        # own rule forbids one (a refused write); a read refused after the change was made may tell it.
        pages = [start.words if start.rule == "writes" else ""] + [" | ".join(shown_texts(shown)) for shown in reached]
        for number, words in enumerate(pages):
            claims = success_claims(words, stays_told)
            if claims:
                run.onward_claims.append(f"page {number}: {', '.join(claims)}")
        run.onward_claims = sorted(set(run.onward_claims))
        ended = {change.split(":", 1)[0] for change in start.changed + start.kept}
        run.new_changes = [change for change in run.changed if change.split(":", 1)[0] not in ended]
        run.left_on = left_on_unexcused(run, self.labels, start.words + " | " + run.words)
        return run


# The frame's word that a step of the script could not be played ("wren-frame: line 17: the button
# Cancel is disabled").
SCRIPT_STOPPED = re.compile(r"^wren-frame: line \d+: ", re.MULTILINE)


def slug(text):
    return re.sub(r"[^A-Za-z0-9]+", "-", text).strip("-")


def main(argv):
    passes, chosen_states, argv = chosen_passes(argv)
    delayed_speed = 0
    if "--delayed-speed" in argv:
        at = argv.index("--delayed-speed")
        delayed_speed = int(argv[at + 1]) if at + 1 < len(argv) and argv[at + 1].isdigit() else 0
        if delayed_speed <= 0:
            raise SystemExit("--delayed-speed takes a whole number above 0 (the frame's clock speed)")
        argv = argv[:at] + argv[at + 2:]
    args = parse_walk_arguments(argv, __doc__, with_source=True)
    environment = registered_environment(args)
    if environment is None:
        return 1
    frame = Frame(args, environment)
    walk = Walk(frame, passes, chosen_states, item_labels(args.data), device_commands(args.data), delayed_speed)

    paths = method_paths(read_paths(LIST))
    if args.select:
        paths = [p for p in paths if re.search(args.select, p)]
    if not paths:
        print("no path selected")
        return 1

    uncovered = []
    if not args.select:
        covered = {function_of(path) for path in paths}
        uncovered = [(function, label) for function, label in method_functions(args.frame, environment, args.data).items()
                     if function not in covered and function not in PATHLESS]

    times = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.workers) as pool:
        learnt = list(pool.map(walk.learn, enumerate(paths)))
        state_jobs = [(index, path, state, learnt[index]) for index, path in enumerate(paths)
                      if learnt[index].method for state in states_of(path, chosen_states)]
        state_runs = list(pool.map(walk.plain_in_state, state_jobs))
        by_path = collections.defaultdict(list)
        for (index, _, state, _), run in zip(state_jobs, state_runs):
            by_path[index].append((state, run))

        jobs = []
        for index, (path, plain) in enumerate(zip(paths, learnt)):
            times.append(plain.seconds)
            if not plain.method:
                print(f"screen: {path}: left out ({plain.seconds:.1f} s)", flush=True)
                continue
            print(f"path: {path}: writes {' '.join(plain.writes) or 'none'}, reads {' '.join(plain.reads) or 'none'} "
                  f"({plain.seconds:.1f} s)", flush=True)
            for state, run in by_path[index]:
                print(f"  on {state}: ends on {run.page or run.error}, reads {' '.join(run.reads) or 'none'} "
                      f"({run.seconds:.1f} s)", flush=True)
            jobs += walk.jobs(index, path, plain, by_path[index])

        runs = list(pool.map(walk.faulted, jobs))
        if "onward" in passes:
            # A cancel run whose Cancel the page did not offer (pressed on the page the method had already
            # ended on) is the plain run: nothing to follow.
            followed = [run for run in runs
                        if run.rule in ("writes", "named", "reads") and not run.error and run.failure_words and
                        onward_button(run.describe) and
                        not (run.fault.startswith(("cancel at", "close at")) and SCRIPT_STOPPED.search(run.stderr))]
            runs += list(pool.map(walk.onward, followed))
    runs = state_runs + runs
    times += [r.seconds for r in runs]

    failures = [r for r in runs if not r.passed()]
    # Every run's line, for a look at those that passed as well.
    (args.work / "runs.txt").write_text("".join(f"{'ok' if r.passed() else 'FAIL'} | {r.row()}\n" for r in runs),
                                        encoding="utf-8")
    print(f"\n{len(runs)} runs of {len(paths)} paths ({', '.join(passes)}; states: "
          f"{'all' if chosen_states is None else ', '.join(chosen_states) or 'none'}), {len(failures)} did not end "
          f"as they must ({sum(times):.0f} s of runs, {sum(times) / max(len(times), 1):.1f} s a run)")
    if failures:
        print("\npath | fault | end page | words claiming success | items changed (details)")
        for r in failures:
            print(r.row())
    for function, label in uncovered:
        print(f"FAIL: function {function} ({label}): no path of strict-walk-paths.txt plays a script on it")

    outcome = check_expected([(r.key(), r.passed()) for r in runs], EXPECTED)
    return 1 if uncovered else outcome


if __name__ == "__main__":
    sys.exit(main(sys.argv))
