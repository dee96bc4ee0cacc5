#!/usr/bin/env python3
"""Opens each screen by its own function and from the navigation, and with its reads refused.

    screens_both_ways.py FRAME LIBRARY_DIR DATA_DIR WORK_DIR [--select REGEX] [--workers N]

For each screen of SCREENS on each device state chosen to make its post-processors, conditions and
tab variants matter, or to give it values it cannot show as an entry of its own (a date no calendar
holds, a code no entry of a combo box has, a unit code without a label), the screen opens twice against the simulator: by its function id ("open ID")
and from Online Parameterize (function 1, its group and entry clicked in the navigation menu). The
two descriptions (wren-frame's --describe, the navigation menu's own line left out) must be the
same. Then, on the default state, the screen opens both ways again with every read command the
way sent refused (each but command 0, which the connect needs) with response code 64, with 16 and
busy: no line of a data control may then show a healthy state (a value, "Good", "Connected")
without a sign that it was not read ("Read Error", "no value", "unknown", "failed"), and no picture
may show none ("no image"). Last, the device is lost once the DTM is connected (the first read
command of the screen times out, and every one after it), and after the screen opened for the
screens that read again on their own and for those whose other tab reads (the DTM learns of the
loss there and every open screen reads again): no status picture may then show a healthy state
without saying that the device does not answer or that it was not read, and no data control a
value without a sign that it is no longer the device's.

Runs listed in screens-both-ways-expected.txt ("CASE", as the report prints them) are known
failures: reported, not failing the run; a listed case that passes fails it, so that its line is
removed. --select takes the cases whose name matches (the CTest entry runs a few); the whole table
is run by hand.
"""

import concurrent.futures
import difflib
import pathlib
import re
import subprocess
import sys
import time

from walk_support import check_expected, parse_walk_arguments, registered_environment

HERE = pathlib.Path(__file__).parent
EXPECTED = HERE / "screens-both-ways-expected.txt"
TIME_LIMIT = 300

# The navigation of Online Parameterize (function 1) in its 860 by 660 window: the group buttons
# as they stand when the Overview group is open, and each entry's row once its group is open (the
# group's first entry opens with the group).
GROUPS = {"Overview": None, "Configure": (90, 563), "Service Tools": (90, 585), "Device": (90, 607)}
# function id: (name, group, entry row or None for the entry the group opens with)
SCREENS = {
    "10": ("Overview", "Overview", None),
    "20": ("Guided Setup", "Configure", None),
    "200": ("Manual Setup", "Configure", (33, 85)),
    "14": ("Wireless", "Configure", (33, 98)),
    "12": ("Sensor", "Configure", (33, 111)),
    "13": ("Display", "Configure", (33, 124)),
    "21": ("Process Alarms", "Configure", (33, 137)),
    "22": ("Maintenance", "Service Tools", None),
    "1400": ("Calibrate", "Service Tools", (33, 107)),
    "18": ("Communication", "Service Tools", (33, 120)),
    "16": ("Trends", "Service Tools", (33, 133)),
    "11": ("Identification", "Device", None),
    "19": ("About", "Device", (33, 129)),
}
# Device states that make a screen's variants matter.
STATES = {
    "default": [],
    "sensor-type-129": ["sensor_1_type=129"],
    "sensor-not-used": ["sensor_1_type=250"],
    "two-wire": ["sensor_1_connection=2"],
    "four-wire": ["sensor_1_connection=4"],
    "bursts-off": ["compat_burst_mode_0=0", "compat_burst_mode_1=0"],
    "burst-3-on": ["compat_burst_mode_2=1"],
    "trend-on": ["trend_control=1"],
    "alerts": ["sensor1PDQ=0", "device_specific_status_0=8"],
    # A date no calendar holds, as a device may report it (the simulator keeps day and month as set).
    "date-cannot-exist": ["date=2/30/2024"],
    # Unit codes that no enumeration of the DTM has a label for.
    "units-without-label": ["sensor1_digital_units=200", "ambient_digital_units=200", "cjc_digital_units=200",
                            "sensor_1_trim_units=200", "alert_5_units=200", "alert_6_units=200", "alert_7_units=200",
                            "alert_8_units=200", "trend_digital_units=200"],
    # A value that is no entry of its list in every combo box the screens show (not the device type,
    # which the identity check reads, nor the trend control, which decides a screen's variant).
    "no-entry": ["sensor_1_type=100", "sensor_1_connection=9", "lcd_operating_mode=1", "join_mode=9",
                 "country_code=12345", "si_control=9", "power_mode=9", "my_power_source=9",
                 "a_to_d_conversion_info=9", "logging_database_mode=9", "write_protect=9", "radio_upgrade_code=9",
                 "compat_burst_mode_0=9", "compat_burst_cmd_0=250", "compat_burst_cmd_1=250", "compat_burst_cmd_2=250",
                 "alert_5_direction=9", "alert_5_mode=9", "alert_5_var_assign=9", "alert_6_direction=9",
                 "alert_6_mode=9", "alert_6_var_assign=9", "alert_7_direction=9", "alert_7_mode=9",
                 "alert_7_var_assign=9", "alert_8_direction=9", "alert_8_mode=9", "alert_8_var_assign=9",
                 "trend_device_variable_code=9", "wireless_module_device_type=1", "wireless_module_manufacturer_id=1",
                 "sensor_accuracy_mode=9"],
}
# The states each screen is opened on (every screen on the default state).
VARIANTS = {
    "10": ["alerts", "sensor-not-used", "units-without-label", "no-entry"],
    "12": ["sensor-type-129", "sensor-not-used", "two-wire", "four-wire", "units-without-label", "no-entry"],
    "13": ["sensor-type-129", "no-entry"],
    "14": ["bursts-off", "burst-3-on", "no-entry"],
    "16": ["trend-on", "no-entry"],
    "18": ["no-entry"],
    "20": ["units-without-label"],
    "21": ["units-without-label", "no-entry"],
    "22": ["units-without-label"],
    "1400": ["units-without-label"],
    "11": ["date-cannot-exist", "no-entry"],
    "200": ["alerts", "date-cannot-exist", "units-without-label", "no-entry"],
}
REFUSALS = ["64", "16", "busy"]
# The connect's read: refusing it leaves no screen to look at. The controls that show what it read
# (by screen function, their control ids) show it rightly when the screen's own reads fail.
CONNECT_READS = {"0"}
CONNECT_CONTROLS = {"11": {"5016"}}  # the device id

# Data controls whose lines tell values; the static labels and buttons tell captions.
DATA_CONTROL = re.compile(r"^\d+ DTMControlsWrenR1\.(DTMData\w+|DTMDataGuageControl|DTMDynamic\w+|DTMDataAngularGuage): ")
HEALTHY = re.compile(r"\d|\bgood\b|\bconnected\b|no active alerts|\bnormal\b", re.IGNORECASE)
NOT_READ = re.compile(r"read error|no value|unknown|not read|fail|not available|not known|invalid|--|"
                      r"no answer", re.IGNORECASE)
# A picture that shows nothing tells the user nothing: a fault whatever the run.
NO_IMAGE = re.compile(r"\bno image\b")
STATUS_PICTURE = re.compile(r"^\d+ DTMControlsWrenR1\.DTMDataPictureButton: ")
# The device lost once connected, or after the screen opened for the screens that read again on
# their own (the others show what their one read found): the time-out lasts through the DTM's
# resends, so the script waits until the read that met it has ended.
REFRESHING = {"10"}
LOST_WAITS = 25
# Screens that read once, lost after they opened: every command times out, then the steps (by way)
# make the DTM read on another tab, where it learns of the loss, and come back; the screen must
# then tell it as well.
LOST_TRIGGERS = {
    "18": {"own": ["click 125 18", "wait", "wait", "wait", "wait", "wait", "wait", "wait", "click 40 18", "wait"],
           "nav": ["click 310 18", "wait", "wait", "wait", "wait", "wait", "wait", "wait", "click 245 18", "wait"]},
}
NAVIGATION = re.compile(r"^\d+ DTMControlsWrenR1\.DtmNavigation: ")


def run_frame(frame, args, environment, work, name, script=None):
    describe, report = work / f"{name}.describe", work / f"{name}.report"
    for stale in (describe, report):
        stale.unlink(missing_ok=True)
    command = [frame] + args + ["--quiet", "--describe", str(describe), "--device-report", str(report)]
    if script is not None:
        path = work / f"{name}.script"
        path.write_text(script, encoding="utf-8")
        command += ["--input", str(path)]
    started = time.monotonic()
    result = subprocess.run(command, capture_output=True, text=True, env=environment, timeout=TIME_LIMIT,
                            stdin=subprocess.DEVNULL, cwd=work)
    seconds = time.monotonic() - started
    read = lambda p: p.read_text(encoding="utf-8", errors="replace") if p.exists() else ""
    return result, read(describe), read(report), seconds


def navigation_script(function):
    _, group, entry = SCREENS[function]
    steps = ["wait"]
    if GROUPS[group]:
        steps += ["click %d %d" % GROUPS[group], "wait"]
    if entry:
        steps += ["click %d %d" % entry, "wait"]
    return "\n".join(steps) + "\n"


def screen_lines(describe):
    return [line for line in describe.splitlines() if not NAVIGATION.match(line)]


def unread_healthy(describe):
    """The data-control lines that show a healthy state with no sign that the value was not read."""
    return [line for line in describe.splitlines()
            if DATA_CONTROL.match(line) and HEALTHY.search(line.split(": ", 1)[1]) and not NOT_READ.search(line)]


def unread_healthy_status(describe):
    """The status-picture lines that show a healthy state with no sign that it was not read."""
    return [line for line in describe.splitlines()
            if STATUS_PICTURE.match(line) and HEALTHY.search(line.split(": ", 1)[1]) and not NOT_READ.search(line)]


def no_image(describe):
    """The picture lines that show no picture at all."""
    return [line for line in describe.splitlines() if STATUS_PICTURE.match(line) and NO_IMAGE.search(line)]


def main(argv):
    args = parse_walk_arguments(argv, __doc__, with_source=False)
    environment = registered_environment(args)
    if environment is None:
        return 1

    cases = []
    for function in SCREENS:
        for state in ["default"] + VARIANTS.get(function, []):
            name = f"{function} {SCREENS[function][0]} on {state}"
            if not args.select or re.search(args.select, name):
                cases.append((function, state, name))
    if not cases:
        print("no case selected")
        return 1
    times = []

    def both_ways(case):
        function, state, name = case
        devices = [w for item in STATES[state] for w in ("--device", item)]
        slug = re.sub(r"\W+", "-", name)
        own, own_lines, own_report, t1 = run_frame(args.frame, ["open", function] + devices, environment,
                                                   args.work, slug + "-own", "wait\n")
        nav, nav_lines, nav_report, t2 = run_frame(args.frame, ["open", "1"] + devices, environment, args.work,
                                          slug + "-nav", navigation_script(function))
        times.extend([t1, t2])
        faults = []
        if own.returncode not in (0, 3) or not own_lines:
            faults.append(f"by its function: exit {own.returncode} " + " / ".join(own.stderr.splitlines()[-2:]))
        if nav.returncode not in (0, 3) or not nav_lines:
            faults.append(f"from the navigation: exit {nav.returncode} " + " / ".join(nav.stderr.splitlines()[-2:]))
        difference = list(difflib.unified_diff(screen_lines(own_lines), screen_lines(nav_lines),
                                               "by its function", "from the navigation", lineterm="", n=0))
        if difference:
            faults.append("\n    ".join(difference))
        reads = {}
        for way, report in (("own", own_report), ("nav", nav_report)):
            listed = next((line.split()[1:] for line in report.splitlines() if line.startswith("reads:")), [])
            reads[way] = [r for r in listed if r not in CONNECT_READS]
        return case, faults, reads

    def refused(job):
        (function, state, name), way, code, reads = job
        devices = [w for item in STATES[state] for w in ("--device", item)]
        codes = [w for read in reads for w in ("--device-code", f"{read}={code}")]
        how = "by its function" if way == "own" else "from the navigation"
        slug = re.sub(r"\W+", "-", f"{name} {way} refused {code}")
        opened = ["open", function] if way == "own" else ["open", "1"]
        script = "wait\n" if way == "own" else navigation_script(function)
        result, lines, _, seconds = run_frame(args.frame, opened + devices + codes, environment, args.work, slug,
                                              script)
        times.append(seconds)
        label = f"{name}, {how}, reads refused with {code}"
        if not lines:
            return label, [f"nothing shown: exit {result.returncode}"]
        shown = [line for line in unread_healthy("\n".join(screen_lines(lines)))
                 if line.split(" ", 1)[0] not in CONNECT_CONTROLS.get(function, set())]
        return label, shown + no_image(lines)

    def lost(job):
        (function, state, name), way, reads, when = job
        devices = [w for item in STATES[state] for w in ("--device", item)]
        how = "by its function" if way == "own" else "from the navigation"
        slug = re.sub(r"\W+", "-", f"{name} {way} lost {when}")
        opened = ["open", function] if way == "own" else ["open", "1"]
        script = "wait\n" if way == "own" else navigation_script(function)
        lose = []
        if when == "connect":
            lose = ["--device-code", f"{reads[0]}=time-out"]
            script += "wait\n" * LOST_WAITS
        elif function in LOST_TRIGGERS:
            script += "fault time-out all\n" + "\n".join(LOST_TRIGGERS[function][way]) + "\n"
        else:
            script += f"fault {reads[0]}=time-out all\n" + "wait\n" * LOST_WAITS
        result, lines, _, seconds = run_frame(args.frame, opened + devices + lose, environment, args.work, slug,
                                              script)
        times.append(seconds)
        label = f"{name}, {how}, device lost after {when}"
        if not lines:
            return label, [f"nothing shown: exit {result.returncode}"]
        shown = "\n".join(screen_lines(lines))
        # Once the screen heard of the loss, its values are no longer the device's either.
        values = unread_healthy(shown) if when == "open" else []
        return label, unread_healthy_status(shown) + values + no_image(lines)

    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.workers) as pool:
        compared = list(pool.map(both_ways, cases))
        for case, faults, _ in compared:
            results.append((f"{case[2]}, both ways", faults))
        jobs = [(case, way, code, reads[way]) for case, _, reads in compared if case[1] == "default"
                for way in ("own", "nav") if reads[way] for code in REFUSALS]
        results += list(pool.map(refused, jobs))
        # A command the screen itself reads (the navigation's run also read the Overview's).
        lost_jobs = [(case, way, reads["own"], when) for case, _, reads in compared if case[1] == "default"
                     for way in ("own", "nav") if reads["own"]
                     for when in ["connect"] + (["open"] if case[0] in REFRESHING | set(LOST_TRIGGERS) else [])]
        results += list(pool.map(lost, lost_jobs))

    failing = [(name, faults) for name, faults in results if faults]
    print(f"{len(results)} cases, {len(failing)} failing ({sum(times):.0f} s of runs, "
          f"{sum(times) / max(len(times), 1):.1f} s a run)")
    for name, faults in failing:
        print(f"\ncase: {name}\n    " + "\n    ".join(faults))
    return check_expected([(name, not faults) for name, faults in results], EXPECTED)

if __name__ == "__main__":
    sys.exit(main(sys.argv))
