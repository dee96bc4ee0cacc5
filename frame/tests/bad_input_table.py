#!/usr/bin/env python3
"""Runs the bad-input table through wren-frame: damaged data folders, damaged session files and bad
values, each of which must be refused with its reason, change nothing and stay within a bound of time
and memory.

    bad_input_table.py FRAME LIBRARY_DIR DATA_DIR WORK_DIR [--select REGEX] [--markdown FILE]
                       [--quick] [--workers N] [--cases FILE ...]

The cases are read from bad-input/*.cases beside this script (or the files given with --cases). The
libraries of LIBRARY_DIR are registered into a registry of WORK_DIR; each case then runs in a folder of
its own (WORK_DIR/cases/NAME) with a copy of that registry whose AppData points at the case's own copy
of DATA_DIR. One line is printed per case: name, exit code, processor seconds, wall-clock seconds, peak
MB, PASS or FAIL, and the output line that holds its first expected text (or why it failed). --markdown
writes the same table in Markdown. The exit code is 0 when every case passes.

Case files: blocks separated by blank lines; a line starting with # is a comment.

    case: NAME                  unique name
    prepare: ACTION             zero or more, in order (below)
    run: ARGUMENTS              wren-frame's arguments, split like a shell line
    expect: TEXT                one or more: each must appear in stdout+stderr
    expect-not: TEXT            must not appear
    exit: nonzero | NUMBER      default nonzero
    limit: S s M MB             default 30 s 512 MB: S seconds of processor time (user and system, all
                                threads) and M MB of peak resident memory of wren-frame (twice M
                                for a wren-frame built with AddressSanitizer)

Placeholders in run, prepare and env: {data} the case's data folder, {file} the case's prepared
file, {dir} an empty directory, {work} the case folder, {notutf8} a byte that is no UTF-8 (0xE9, an
e with an acute accent in Latin-1), to put in a file name.

Prepare actions:
    data-remove PATH            remove a file or folder of the case's data folder
    data-truncate PATH BYTES    cut a file of it to BYTES
    data-text PATH TEXT         write TEXT (C escapes such as \\n) as UTF-8 into a file of it
    data-utf16 PATH TEXT        the same as UTF-16 little endian with a byte-order mark
    data-generate PATH GENERATOR ...
                                rewrite the files of the data folder that PATH names (a glob pattern):
        attributes N            the document element gets N more attributes
        long-line N             a line of N characters is added at the end
        png W H                 the file becomes a valid grey PNG of W x H pixels
    session ARGUMENTS           run wren-frame ARGUMENTS --save {file}; it must succeed
    frame ARGUMENTS             run wren-frame ARGUMENTS (set, register); it must succeed
    copy-data PATH              copy the case's data folder to PATH
    copy-libraries PATH         copy the four DTM libraries of LIBRARY_DIR to PATH and the case's data folder
                                to PATH/data (what register then names)
    copy-registry PATH          copy the case's registry file to PATH
    copy-file PATH              copy {file} to PATH
    file-truncate BYTES         cut {file} to BYTES
    file-text TEXT              write TEXT (C escapes) as {file}
    file-flip OFFSET BYTE       exclusive-or the byte of {file} at OFFSET with BYTE
    file-grow BYTES             add BYTES zero bytes at the end of {file} (a sparse file: no disk)
    file-double                 append {file} to itself
    file-fifo                   make {file} a FIFO (named pipe) that no one writes
    file-generate GENERATOR ... rewrite a value of the session file {file} (made by "session" first):
        deep-xml N              OffLineData is a document nested N elements deep
        entity-expansion N      OffLineData declares N entities each referring ten times to the one
                                before, and refers to the last ("billion laughs")
        huge-attribute N        OffLineData's root element gets an attribute of N characters
        unknown-modules N       ChannelData's [Modules] section gets N more names no configuration has
        cut-before NAME         the file ends where the pair NAME begins
        append-copy NAME        a copy of the pair NAME follows the last one
        set-value NAME TYPE TEXT
                                the value NAME becomes TEXT (C escapes) stored as TYPE: bstr, i2, i4,
                                ui1, r8 or bool
        long-value NAME N       the text value NAME becomes N characters
        attributes N            OffLineData's root element gets N more attributes
        empty-elements N        OffLineData is a data section of N empty elements
        long-item NAME N        the text of OffLineData's item NAME becomes N characters
        external-entity NAME FILE
                                the text of OffLineData's item NAME becomes a reference to an
                                entity that names FILE (SYSTEM), declared in a DOCTYPE
        set-type NAME TYPE      the type word of the value NAME becomes TYPE (its payload kept): empty,
                                as one flipped byte makes of a text's type word (a number's stays
                                behind it as the start of a text record)

Extensions of the shared format, all compatible with it:
- `env: NAME=VALUE` (zero or more) sets an environment variable for the case's run (e.g. WREN_STRICT=1).
- `slow: yes` marks a case that costs more than CI should pay on every run (a file of tens of
  megabytes, hundreds of thousands of names): --quick (the CTest run) leaves it out.
- BYTES of file-truncate and OFFSET of file-flip may be negative: counted from the end of the file.
- The generators above beyond deep-xml and unknown-modules, and --workers and --cases.
- A session action whose prepare actions so far name no placeholder runs once per table; the
  other cases with the same actions take a copy of its file.

Checks of every case: the exit code; every expect and expect-not; the case's data folder, {file},
{dir} and the case's registry file are the same after the run as before it (contents hashed; a file
that is no regular one by its kind and inode, never opened); the run's processor time and peak
memory are within the limit. The processor time is what the input costs, and it stays the same on a
busy machine, where the wall-clock time of a run grows with the load. The wall clock only guards
against a hang (a run that waits for ever, a file that never ends): a run still going after
HANG_FACTOR times its limit is stopped and fails.
"""

import argparse
import codecs
import concurrent.futures
import hashlib
import os
import pathlib
import re
import shlex
import shutil
import signal
import stat
import struct
import subprocess
import sys
import threading
import time
import zlib

from walk_support import registered_environment

HERE = pathlib.Path(__file__).parent
DTM_SETTINGS = r"HKLM\SOFTWARE\Pellimore\DTMWrenRev1"
DEFAULT_SECONDS = 30.0
DEFAULT_MB = 512.0
# A run is stopped as hung after this many times its limit of processor time on the wall clock:
# far above what a loaded machine adds (a load of 30 on eight cores made runs four times as long).
HANG_FACTOR = 10
# A prepared session is a whole run of the DTM against the simulator.
PREPARE_SECONDS = 300
# AddressSanitizer keeps freed blocks in a quarantine of 256 MB and pads every block: a program
# built with it is held to this many times each memory limit.
SANITIZED_MEMORY_FACTOR = 2


def sanitized(program):
    """Whether the program is linked with AddressSanitizer's run-time library."""
    try:
        linked = subprocess.run(["ldd", str(program)], capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.SubprocessError):
        return False
    return "libasan" in linked

# --- The session file: (name, type, value) pairs in the variant stream form ------------------------

VT_I2, VT_I4, VT_R8, VT_BSTR, VT_BOOL, VT_UI1 = 2, 3, 5, 8, 11, 17
FIXED_SIZES = {16: 1, 17: 1, 2: 2, 18: 2, 11: 2, 3: 4, 19: 4, 4: 4, 22: 4, 23: 4, 10: 4,
               20: 8, 21: 8, 5: 8, 6: 8, 7: 8}
TYPE_NAMES = {"bstr": VT_BSTR, "i2": VT_I2, "i4": VT_I4, "ui1": VT_UI1, "r8": VT_R8, "bool": VT_BOOL}
# Types whose payload is a text record like a text's.
TEXT_TYPE_NAMES = {"empty": 0}
PACKING = {VT_I2: "<h", VT_I4: "<i", VT_UI1: "<B", VT_R8: "<d", VT_BOOL: "<h"}


class FormatError(Exception):
    pass


def read_variant(data, at):
    """(type, payload bytes or text, next offset) of the variant at offset at."""
    if at + 2 > len(data):
        raise FormatError(f"no variant at {at}")
    vt = struct.unpack_from("<H", data, at)[0]
    at += 2
    if vt in FIXED_SIZES:
        size = FIXED_SIZES[vt]
        if at + size > len(data):
            raise FormatError(f"variant at {at} cut short")
        return vt, data[at:at + size], at + size
    if at + 4 > len(data):
        raise FormatError(f"string record at {at} cut short")
    count = struct.unpack_from("<I", data, at)[0]
    at += 4
    if at + count > len(data):
        raise FormatError(f"string record at {at} cut short")
    text = data[at:at + count - 2].decode("utf-16-le") if count >= 2 else None
    return vt, text, at + count


def string_record(text):
    if text is None:
        return struct.pack("<I", 0)
    encoded = text.encode("utf-16-le") + b"\0\0"
    return struct.pack("<I", len(encoded)) + encoded


def write_variant(vt, value):
    if vt in FIXED_SIZES:
        return struct.pack("<H", vt) + value
    return struct.pack("<H", vt) + string_record(value)


def read_session(data):
    """The pairs of a session file: [name, type, value] with value bytes (fixed types) or text."""
    pairs, at = [], 0
    while at < len(data):
        vt, name, at = read_variant(data, at)
        if vt != VT_BSTR:
            raise FormatError(f"a pair's name is of type {vt}")
        vt, value, at = read_variant(data, at)
        pairs.append([name, vt, value])
    return pairs


def write_session(pairs):
    return b"".join(write_variant(VT_BSTR, name) + write_variant(vt, value) for name, vt, value in pairs)


def typed_value(type_name, text):
    vt = TYPE_NAMES.get(type_name)
    if vt is None:
        raise FormatError(f"unknown type {type_name} (one of {', '.join(TYPE_NAMES)})")
    if vt == VT_BSTR:
        return vt, text
    number = float(text) if vt == VT_R8 else int(text, 0)
    if vt == VT_BOOL:
        number = -1 if number else 0
    return vt, struct.pack(PACKING[vt], number)


def with_attributes(document, n):
    """The XML document with n more attributes on its document element."""
    root = re.search(r"<([A-Za-z_][\w:.-]*)", re.sub(r"<[?!].*?>", lambda m: " " * len(m.group()), document,
                                                     flags=re.DOTALL))
    if root is None:
        raise FormatError("the document has no element")
    added = "".join(f' wrenAttribute{i}="{i}"' for i in range(n))
    return document[:root.end()] + added + document[root.end():]


def grey_png(width, height):
    """A valid PNG of width x height grey pixels, compressed row by row."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    compressor = zlib.compressobj(9)
    row = b"\0" + b"\x80" * width
    data = b"".join(compressor.compress(row) for _ in range(height)) + compressor.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", data) + chunk(b"IEND", b""))


def generate_data(files, words):
    """Rewrites the data files as the generator words say (data-generate)."""
    kind, numbers = words[0], [int(word, 0) for word in words[1:]]
    for target in files:
        if kind == "attributes" and len(numbers) == 1:
            target.write_text(with_attributes(target.read_text(encoding="utf-8"), numbers[0]), encoding="utf-8")
        elif kind == "long-line" and len(numbers) == 1:
            with open(target, "ab") as opened:
                opened.write(b"\n" + b"x" * numbers[0] + b"\n")
        elif kind == "png" and len(numbers) == 2:
            target.write_bytes(grey_png(*numbers))
        else:
            raise FormatError(f"unknown data generator or wrong operands: {' '.join(words)}")


def generate(path, words):
    """Rewrites a value of the session file at path as the generator words say."""
    if not path.exists():
        raise FormatError("file-generate needs a session file: prepare it with 'session' first")
    pairs = read_session(path.read_bytes())
    values = {pair[0]: pair for pair in pairs}

    def text_of(name):
        if name not in values or values[name][1] != VT_BSTR:
            raise FormatError(f"the session file has no text value {name}")
        return values[name][2] or ""

    def count(index=1):
        if len(words) <= index:
            raise FormatError(f"{words[0]} needs a number")
        return int(words[index])

    kind = words[0]
    if kind == "deep-xml":
        n = count()
        values["OffLineData"][2] = '<?xml version="1.0"?>' + "<a>" * n + "</a>" * n
    elif kind == "entity-expansion":
        n = count()
        declarations = ['<!ENTITY e0 "lol">'] + [
            f'<!ENTITY e{i} "{("&e" + str(i - 1) + ";") * 10}">' for i in range(1, n + 1)]
        values["OffLineData"][2] = (f'<?xml version="1.0"?><!DOCTYPE a [{"".join(declarations)}]>'
                                    f'<a b="&e{n};">&e{n};</a>')
    elif kind == "huge-attribute":
        n = count()
        document = text_of("OffLineData")
        root = re.search(r"<([A-Za-z_][\w:.-]*)", re.sub(r"<\?.*?\?>", lambda m: " " * len(m.group()), document))
        if root is None:
            raise FormatError("OffLineData has no root element")
        values["OffLineData"][2] = document[:root.end()] + f' wrenPadding="{"x" * n}"' + document[root.end():]
    elif kind == "unknown-modules":
        n = count()
        text = text_of("ChannelData")
        added = "".join(f"wren_unknown_module_{i}=option\r\n" for i in range(n))
        header = re.search(r"^\[Modules\][^\n]*\n", text, re.MULTILINE)
        if header:
            values["ChannelData"][2] = text[:header.end()] + added + text[header.end():]
        else:
            values["ChannelData"][2] = "[Modules]\r\n" + added + text
    elif kind == "append-copy":
        if len(words) != 2 or words[1] not in values:
            raise FormatError("append-copy takes the name of a value of the session file")
        pairs.append(list(values[words[1]]))
    elif kind == "cut-before":
        if len(words) != 2 or words[1] not in values:
            raise FormatError("cut-before takes the name of a value of the session file")
        path.write_bytes(write_session(pairs[:[pair[0] for pair in pairs].index(words[1])]))
        return
    elif kind == "set-value":
        if len(words) != 4:
            raise FormatError("set-value takes NAME TYPE TEXT")
        name = words[1]
        if name not in values:
            raise FormatError(f"the session file has no value {name}")
        values[name][1], values[name][2] = typed_value(words[2], unescape(words[3]))
    elif kind == "long-value":
        text_of(words[1])
        values[words[1]][2] = "x" * count(2)
    elif kind == "attributes":
        values["OffLineData"][2] = with_attributes(text_of("OffLineData"), count())
    elif kind == "long-item":
        document = text_of("OffLineData")
        item = re.search(r'(<dataItem name="' + re.escape(words[1]) + r'"[^>]*?)(/>|>[^<]*</dataItem>)', document)
        if item is None:
            raise FormatError(f"OffLineData has no item {words[1]}")
        values["OffLineData"][2] = (document[:item.start()] + item.group(1) + ">" + "x" * count(2) + "</dataItem>" +
                                    document[item.end():])
    elif kind == "external-entity":
        if len(words) != 3:
            raise FormatError("external-entity takes NAME FILE")
        document = text_of("OffLineData")
        item = re.search(r'(<dataItem name="' + re.escape(words[1]) + r'"[^>]*?)(/>|>[^<]*</dataItem>)', document)
        if item is None:
            raise FormatError(f"OffLineData has no item {words[1]}")
        document = document[:item.start()] + item.group(1) + ">&wrenFile;</dataItem>" + document[item.end():]
        declaration = re.match(r"<\?xml[^>]*\?>", document)
        at = declaration.end() if declaration else 0
        values["OffLineData"][2] = (document[:at] + f'<!DOCTYPE configuration [<!ENTITY wrenFile SYSTEM "{words[2]}">]>' +
                                    document[at:])
    elif kind == "empty-elements":
        values["OffLineData"][2] = "<configuration><dataSection>" + "<a/>" * count() + "</dataSection></configuration>"
    elif kind == "set-type":
        if len(words) != 3 or words[2] not in TEXT_TYPE_NAMES or words[1] not in values:
            raise FormatError(f"set-type takes NAME TYPE, TYPE one of {', '.join(TEXT_TYPE_NAMES)}")
        name = words[1]
        if values[name][1] != VT_BSTR:
            # The fixed payload stays in place: the first bytes of the text record now read.
            path.write_bytes(write_session(pairs).replace(
                write_variant(VT_BSTR, name) + write_variant(values[name][1], values[name][2]),
                write_variant(VT_BSTR, name) + struct.pack("<H", TEXT_TYPE_NAMES[words[2]]) + values[name][2], 1))
            return
        values[name][1] = TEXT_TYPE_NAMES[words[2]]
    else:
        raise FormatError(f"unknown generator {kind}")
    path.write_bytes(write_session(pairs))


# --- Cases ------------------------------------------------------------------------------------------

class Case:
    def __init__(self, source, line):
        self.source, self.line = source, line
        self.name = None
        self.prepare = []
        self.run = None
        self.expect = []
        self.expect_not = []
        self.exit = "nonzero"
        self.seconds, self.mb = DEFAULT_SECONDS, DEFAULT_MB
        self.env = {}
        self.slow = False


def unescape(text):
    return codecs.decode(text.encode("utf-8"), "unicode_escape").encode("latin-1").decode("utf-8")


def read_cases(path):
    """The cases of a case file; a malformed block raises FormatError naming the file and line."""
    cases = []
    blocks, block = [], []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip():
            if block:
                blocks.append(block)
            block = []
        elif not line.lstrip().startswith("#"):
            block.append((number, line.strip()))
    if block:
        blocks.append(block)
    for block in blocks:
        case = Case(path.name, block[0][0])
        for number, line in block:
            key, colon, value = line.partition(":")
            value = value.strip()
            where = f"{path.name}:{number}"
            if not colon:
                raise FormatError(f"{where}: not KEY: VALUE")
            if key == "case":
                case.name = value
            elif key == "prepare":
                case.prepare.append(value)
            elif key == "run":
                if case.run is not None:
                    raise FormatError(f"{where}: a second run")
                case.run = value
            elif key == "expect":
                case.expect.append(value)
            elif key == "expect-not":
                case.expect_not.append(value)
            elif key == "exit":
                if value != "nonzero" and not re.fullmatch(r"\d+", value):
                    raise FormatError(f"{where}: exit is nonzero or a number")
                case.exit = value
            elif key == "limit":
                match = re.fullmatch(r"([\d.]+)\s*s\s+([\d.]+)\s*MB", value)
                if not match:
                    raise FormatError(f"{where}: limit is 'S s M MB'")
                case.seconds, case.mb = float(match.group(1)), float(match.group(2))
            elif key == "slow":
                if value not in ("yes", "no"):
                    raise FormatError(f"{where}: slow is yes or no")
                case.slow = value == "yes"
            elif key == "env":
                name, equals, text = value.partition("=")
                if not equals or not name:
                    raise FormatError(f"{where}: env is NAME=VALUE")
                case.env[name] = text
            else:
                raise FormatError(f"{where}: unknown key {key}")
        if not case.name or case.run is None or not case.expect:
            raise FormatError(f"{path.name}:{case.line}: a case needs case, run and expect")
        cases.append(case)
    return cases


PLACEHOLDER = re.compile(r"\{(data|file|dir|work|notutf8)\}")
# The libraries that register registers.
LIBRARIES = ["libDTMWrenRev1.so", "libDTMControlsWrenR1.so", "libGenericDtmWrenR1.so", "libHartXMLWrenR1.so"]
# A byte that is no UTF-8, as Python carries it in a str: written back as the byte itself.
NOT_UTF8 = os.fsdecode(b"\xe9")


def fill(text, places):
    """text with its placeholders ({data}, {file}, {dir}, {work}, {notutf8}) filled; other braces stay."""
    return PLACEHOLDER.sub(lambda match: dict(places, notutf8=NOT_UTF8)[match.group(1)], text)


def folder_name(name):
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", name)


def tree_hash(path):
    """A hash of a file or a folder's names and contents (none when it does not exist). A file that is
    no regular one (a FIFO) counts by its kind and inode: reading it could wait for ever."""
    if not os.path.lexists(path):
        return None
    digest = hashlib.sha256()
    items = sorted(path.rglob("*")) if path.is_dir() else [path]
    for item in items:
        digest.update(str(item.relative_to(path.parent)).encode())
        status = item.lstat()
        if stat.S_ISREG(status.st_mode):
            # In pieces: a file of a gigabyte must not grow this process, whose size the runs it
            # starts show as theirs until they exec.
            with open(item, "rb") as opened:
                for block in iter(lambda: opened.read(1 << 20), b""):
                    digest.update(block)
        elif not stat.S_ISDIR(status.st_mode):
            digest.update(f"{stat.S_IFMT(status.st_mode)}:{status.st_ino}".encode())
    return digest.hexdigest()


# Runs the command after its first argument and writes the command's wait status, peak resident
# memory (kilobytes) and processor time (seconds, every thread) into the file its first argument names. A process started straight from the
# table shares the table's memory until it execs, and its peak counts the table's own (a table
# that hashed or generated a large file looks hundreds of megabytes larger): this small process
# between them keeps the figure the command's.
MEASURED_RUN = """
import os, sys
child = os.posix_spawn(sys.argv[2], sys.argv[2:], os.environ)
_, status, usage = os.wait4(child, 0)
with open(sys.argv[1], "w") as report:
    report.write(f"{status} {usage.ru_maxrss} {usage.ru_utime + usage.ru_stime}\\n")
"""


def run_measured(command, environment, cwd, guard):
    """Runs command with its output in memory, stopped after guard seconds:
    (exit code, output, wall seconds, processor seconds, peak MB, stopped)."""
    report = cwd / "measured.txt"
    report.unlink(missing_ok=True)
    start = time.monotonic()
    with open(cwd / "output.txt", "w+b") as output:
        process = subprocess.Popen([sys.executable, "-c", MEASURED_RUN, str(report)] + command, stdout=output,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=environment, cwd=cwd,
                                   start_new_session=True)
        timed_out = threading.Event()

        def stop():
            timed_out.set()
            os.killpg(process.pid, signal.SIGKILL)

        timer = threading.Timer(guard, stop)
        timer.start()
        try:
            process.wait()
        finally:
            timer.cancel()
        elapsed = time.monotonic() - start
        output.seek(0)
        text = output.read().decode("utf-8", errors="replace")
    try:
        words = report.read_text().split()
        status, kilobytes, cpu = int(words[0]), int(words[1]), float(words[2])
        code = os.waitstatus_to_exitcode(status)
    except (OSError, ValueError, IndexError):
        code, kilobytes, cpu = -signal.SIGKILL, 0, 0.0  # stopped as hung before the report
    return code, text, elapsed, cpu, kilobytes / 1024.0, timed_out.is_set()


class Outcome:
    def __init__(self, case):
        self.case = case
        self.exit = None
        self.seconds = 0.0  # wall clock
        self.cpu = 0.0  # processor time
        self.mb = 0.0
        self.faults = []
        self.reason = ""

    @property
    def passed(self):
        return not self.faults


class Table:
    def __init__(self, args):
        self.args = args
        self.memory_factor = SANITIZED_MEMORY_FACTOR if sanitized(args.frame) else 1
        self.cases_dir = args.work / "cases"
        # Session files already made, by the prepare actions that made them (when those name no
        # placeholder, they make the same file in every case): each is made once.
        self.sessions = {}
        self.sessions_lock = threading.Lock()

    def register(self):
        registry = self.args.work / "registry"
        if registry.exists():
            registry.unlink()
        if registered_environment(self.args) is None:
            return False
        self.registry = registry
        return True

    def run_case(self, case):
        outcome = Outcome(case)
        folder = self.cases_dir / folder_name(case.name)
        try:
            self.play(case, folder, outcome)
        except (FormatError, OSError, ValueError, subprocess.SubprocessError) as error:
            outcome.faults.append(f"prepare: {error}")
        return outcome

    def play(self, case, folder, outcome):
        if folder.exists():
            shutil.rmtree(folder)
        folder.mkdir(parents=True)
        data, file, empty = folder / "data", folder / "file", folder / "dir"
        shutil.copytree(self.args.data, data)
        empty.mkdir()
        places = {"data": str(data), "file": str(file), "dir": str(empty), "work": str(folder)}

        environment = dict(os.environ, WREN_REGISTRY=str(folder / "registry"))
        environment.pop("WREN_STRICT", None)
        shutil.copyfile(self.registry, folder / "registry")
        pointed = subprocess.run([self.args.frame, "set", DTM_SETTINGS, "AppData", str(data) + "/"],
                                 capture_output=True, text=True, env=environment, stdin=subprocess.DEVNULL)
        if pointed.returncode != 0:
            raise FormatError(f"cannot point the DTM at the case's data folder: {pointed.stderr.strip()}")

        for index, action in enumerate(case.prepare):
            made_alike = not PLACEHOLDER.search(" ".join(case.prepare[:index + 1]))
            if action.startswith("session ") and made_alike:
                self.cached_session(tuple(case.prepare[:index + 1]), data, file, environment, folder)
            else:
                self.prepare(fill(action, places), data, file, environment, folder)

        command = [self.args.frame] + shlex.split(fill(case.run, places))
        registry = folder / "registry"
        before = [tree_hash(data), tree_hash(file), tree_hash(empty), tree_hash(registry)]
        run_environment = dict(environment, **{name: fill(text, places) for name, text in case.env.items()})
        guard = case.seconds * HANG_FACTOR
        code, output, seconds, cpu, mb, timed_out = run_measured(command, run_environment, folder, guard)
        after = [tree_hash(data), tree_hash(file), tree_hash(empty), tree_hash(registry)]
        (folder / "run.txt").write_text(shlex.join(command) + "\n", encoding="utf-8", errors="surrogateescape")
        outcome.exit, outcome.seconds, outcome.cpu, outcome.mb = code, seconds, cpu, mb

        if timed_out:
            outcome.faults.append(f"stopped as hung after {guard:g} s")
        if case.exit == "nonzero":
            if code == 0:
                outcome.faults.append("exit 0")
        elif code != int(case.exit):
            outcome.faults.append(f"exit {code}, not {case.exit}")
        if code < 0 or code >= 128:
            outcome.faults.append(f"killed by signal {-code if code < 0 else code - 128}")
        for text in case.expect:
            if text not in output:
                outcome.faults.append(f"no {text!r}")
        for text in case.expect_not:
            if text in output:
                outcome.faults.append(f"{text!r} shown")
        for what, old, new in zip(["the data folder", "the file", "the directory", "the registry"], before, after):
            if old != new:
                outcome.faults.append(f"{what} changed")
        limit_mb = case.mb * self.memory_factor
        if mb > limit_mb:
            outcome.faults.append(f"{mb:.0f} MB > {limit_mb:g} MB")
        if cpu > case.seconds:
            outcome.faults.append(f"{cpu:.1f} s of processor time > {case.seconds:g} s")
        lines = output.splitlines()
        matched = [line for line in lines if case.expect[0] in line]
        outcome.reason = (matched[0] if matched else (lines[-1] if lines else "")).strip()

    def cached_session(self, key, data, file, environment, folder):
        """Runs the session action that ends key, or copies the file it made for another case."""
        with self.sessions_lock:
            if key not in self.sessions:
                self.sessions[key] = {"lock": threading.Lock(), "file": None, "index": len(self.sessions)}
            entry = self.sessions[key]
        with entry["lock"]:
            if entry["file"] is None:
                self.prepare(key[-1], data, file, environment, folder)
                kept = self.args.work / "sessions" / f"{entry['index']}.dtm"
                kept.parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(file, kept)
                entry["file"] = kept
            else:
                shutil.copyfile(entry["file"], file)

    def prepare(self, action, data, file, environment, folder):
        words = shlex.split(action)
        if not words:
            raise FormatError("an empty prepare")
        kind, rest = words[0], words[1:]

        def inside(relative):
            target = (data / relative).resolve()
            if data.resolve() not in target.parents:
                raise FormatError(f"{relative} is outside the data folder")
            return target

        def offset(text, size):
            value = int(text, 0)
            return size + value if value < 0 else value

        if kind == "data-remove" and len(rest) == 1:
            target = inside(rest[0])
            if target.is_dir():
                shutil.rmtree(target)
            else:
                target.unlink()
        elif kind == "data-truncate" and len(rest) == 2:
            with open(inside(rest[0]), "r+b") as opened:
                opened.truncate(int(rest[1], 0))
        elif kind in ("data-text", "data-utf16") and len(rest) == 2:
            text = unescape(rest[1])
            inside(rest[0]).write_bytes(text.encode("utf-8") if kind == "data-text" else
                                        codecs.BOM_UTF16_LE + text.encode("utf-16-le"))
        elif kind == "data-generate" and len(rest) >= 2:
            files = sorted(inside(str(match.relative_to(data))) for match in data.glob(rest[0]))
            if not files:
                raise FormatError(f"{rest[0]} names no file of the data folder")
            generate_data(files, rest[1:])
        elif kind == "session" and rest:
            done = subprocess.run([self.args.frame] + rest + ["--save", str(file)], capture_output=True, text=True,
                                  env=environment, cwd=folder, stdin=subprocess.DEVNULL, timeout=PREPARE_SECONDS)
            if done.returncode != 0:
                raise FormatError(f"session exited {done.returncode}: {(done.stdout + done.stderr).strip()[-500:]}")
        elif kind == "frame" and rest:
            done = subprocess.run([self.args.frame] + rest, capture_output=True, env=environment, cwd=folder,
                                  stdin=subprocess.DEVNULL, timeout=PREPARE_SECONDS)
            if done.returncode != 0:
                raise FormatError(f"frame exited {done.returncode}: {(done.stdout + done.stderr).strip()[-500:]!r}")
        elif kind == "copy-data" and len(rest) == 1:
            shutil.copytree(data, rest[0])
        elif kind == "copy-libraries" and len(rest) == 1:
            pathlib.Path(rest[0]).mkdir(parents=True)
            for name in LIBRARIES:
                source, copy = pathlib.Path(self.args.libraries) / name, pathlib.Path(rest[0]) / name
                try:
                    os.link(source, copy)  # a hard link where it can: a copy of 100 MB a case
                except OSError:
                    shutil.copy2(source, copy)
            shutil.copytree(data, pathlib.Path(rest[0]) / "data")
        elif kind == "copy-registry" and len(rest) == 1:
            shutil.copyfile(folder / "registry", rest[0])
        elif kind == "copy-file" and len(rest) == 1:
            shutil.copyfile(file, rest[0])
        elif kind == "file-truncate" and len(rest) == 1:
            with open(file, "r+b") as opened:
                opened.truncate(max(0, offset(rest[0], file.stat().st_size)))
        elif kind == "file-text" and len(rest) == 1:
            file.write_bytes(unescape(rest[0]).encode("utf-8"))
        elif kind == "file-flip" and len(rest) == 2:
            content = bytearray(file.read_bytes())
            at = offset(rest[0], len(content))
            if not 0 <= at < len(content):
                raise FormatError(f"offset {rest[0]} is outside the file")
            content[at] ^= int(rest[1], 0) & 0xFF
            file.write_bytes(bytes(content))
        elif kind == "file-grow" and len(rest) == 1:
            with open(file, "r+b") as opened:
                opened.truncate(file.stat().st_size + int(rest[0], 0))
        elif kind == "file-double" and not rest:
            content = file.read_bytes()
            file.write_bytes(content + content)
        elif kind == "file-fifo" and not rest:
            if os.path.lexists(file):
                file.unlink()
            os.mkfifo(file)
        elif kind == "file-generate" and rest:
            generate(file, rest)
        else:
            raise FormatError(f"unknown prepare action or wrong operands: {action}")


def markdown(outcomes):
    lines = ["| case | run | exit | cpu s | wall s | MB | limit | result | reason |",
             "|---|---|---|---|---|---|---|---|---|"]
    for outcome in outcomes:
        case = outcome.case
        cell = lambda text: text.replace("|", "\\|")
        result = "PASS" if outcome.passed else "FAIL: " + "; ".join(outcome.faults)
        lines.append(f"| {cell(case.name)} | `{cell(case.run)}` | {outcome.exit} | {outcome.cpu:.1f} | "
                     f"{outcome.seconds:.1f} | {outcome.mb:.0f} | {case.seconds:g} s {case.mb:g} MB | {cell(result)} | "
                     f"{cell(outcome.reason)} |")
    return "\n".join(lines) + "\n"


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("frame")
    parser.add_argument("libraries")
    parser.add_argument("data", type=pathlib.Path)
    parser.add_argument("work", type=pathlib.Path)
    parser.add_argument("--select", help="only the cases whose name matches this regular expression")
    parser.add_argument("--markdown", type=pathlib.Path, help="write the table in Markdown to this file")
    parser.add_argument("--quick", action="store_true", help="leave out the cases marked slow")
    parser.add_argument("--workers", type=int, default=max(1, min(6, (os.cpu_count() or 2) // 2)))
    parser.add_argument("--cases", type=pathlib.Path, nargs="+",
                        default=sorted((HERE / "bad-input").glob("*.cases")))
    args = parser.parse_args(argv[1:])
    args.frame = str(pathlib.Path(args.frame).resolve())
    args.libraries = str(pathlib.Path(args.libraries).resolve())
    args.data = args.data.resolve()
    args.work = args.work.resolve()
    return args


def main(argv):
    args = parse_arguments(argv)
    cases, names = [], set()
    try:
        for path in args.cases:
            for case in read_cases(path):
                if case.name in names:
                    raise FormatError(f"{path.name}:{case.line}: a second case named {case.name}")
                names.add(case.name)
                cases.append(case)
    except (FormatError, OSError) as error:
        print(f"bad case file: {error}")
        return 2
    if args.select:
        cases = [case for case in cases if re.search(args.select, case.name)]
    if args.quick:
        cases = [case for case in cases if not case.slow]
    if not cases:
        print("no case to run")
        return 2
    table = Table(args)
    if not table.register():
        return 1

    outcomes = []
    width = max(len(case.name) for case in cases)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.workers) as pool:
        for outcome in pool.map(table.run_case, cases):
            outcomes.append(outcome)
            result = "PASS" if outcome.passed else "FAIL"
            print(f"{outcome.case.name:<{width}}  exit {str(outcome.exit):>4}  {outcome.cpu:6.1f} cpu s  "
                  f"{outcome.seconds:6.1f} s  {outcome.mb:6.0f} MB  {result}  {outcome.reason}", flush=True)
            for fault in outcome.faults:
                print(f"    {fault}", flush=True)
    if args.markdown:
        args.markdown.write_text(markdown(outcomes), encoding="utf-8")
    failed = sum(not outcome.passed for outcome in outcomes)
    print(f"\n{len(outcomes) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
