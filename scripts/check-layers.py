#!/usr/bin/env python3
"""Checks every #include of the project against the layers declared in platform/layers.txt.

Usage: check-layers.py [--stamp FILE --depfile FILE] [root] [table]. Prints one line per include
against the table (and per fault of the table itself) and exits with 1 if there is any, 0 otherwise.
The build runs it with --stamp and --depfile: when the check passes it touches the stamp and
writes, as make rules, every file and folder it read, so that it runs again when one changes.
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
# The folders that #include "..." and <...> are looked up in, as the build sets them.
INCLUDE_ROOTS = ("", "CoreLib")
TEST_SUPPORT = ("testsupport", "platform/tests")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


class TableError(Exception):
    pass


def read_table(path):
    """{folder: set of folders it may include}, folders named from the top of the tree."""
    table = {}
    section = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line in ("[platform]", "[libraries]"):
                section = line
                continue
            folder, colon, used = line.partition(":")
            if section is None or not colon:
                raise TableError(f"{path}:{number}: expected [platform], [libraries] or 'folder: folder ...'")
            prefix = "platform/" if section == "[platform]" else ""
            table.setdefault(prefix + folder.strip(), set()).update(prefix + n for n in used.split())
    return table


def platform_folders(root):
    base = os.path.join(root, "platform")
    return sorted("platform/" + d for d in os.listdir(base)
                  if os.path.isdir(os.path.join(base, d)) and d != "tests")


def expand(names, platform):
    """The names with "platform" replaced by every platform folder."""
    out = set()
    for name in names:
        out.update(platform if name == "platform" else [name])
    return out


def check_table(root, table, platform):
    faults = []
    for folder in platform:
        if folder not in table:
            faults.append(f"{folder}/: not in the layer table")
    for folder, used in table.items():
        for name in {folder} | used:
            if name != "platform" and not os.path.isdir(os.path.join(root, name)):
                faults.append(f"layer table: {name} is no folder")
    # A cycle would let two folders include each other.
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for used in sorted(expand(table.get(folder, ()), platform)):
            if state.get(used) == "open":
                faults.append("layer table: cycle " + " -> ".join(path[path.index(used):] + [used]))
            elif used not in state:
                visit(used, path + [used])
        state[folder] = "done"

    for folder in sorted(table):
        if folder not in state and not folder.endswith("/tests"):
            visit(folder, [folder])
    return faults


def below(folder, table, platform):
    """Every folder that a folder stands on, the lists followed down."""
    seen = set(platform) if folder == "platform" else set()
    todo = list(seen) or [folder]
    while todo:
        for used in expand(table.get(todo.pop(), ()), platform):
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def owner(path, layers):
    """(layer, is_test) of a path from the top of the tree, or None outside every layer."""
    parts = path.split("/")
    for n in range(len(parts), 0, -1):
        folder = "/".join(parts[:n])
        if folder in layers:
            return folder, "tests" in parts[n:-1]
    return None


def resolve(root, source, quoted, name):
    """The included file from the top of the tree, or None when it is not the project's."""
    dirs = [os.path.dirname(source)] if quoted else []
    for base in dirs + list(INCLUDE_ROOTS):
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def allowed(source, target, table, platform):
    (layer, test), (used, used_test) = source, target
    if used == layer:
        return test or not used_test
    if not test:
        return not used_test and used in expand(table.get(layer, ()), platform)
    return (used in TEST_SUPPORT or used in below(layer, table, platform)
            or used in expand(table.get(layer + "/tests", ()), platform))


def sources(root, folder):
    for base, dirs, files in os.walk(os.path.join(root, folder)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")


def check(root, table):
    platform = platform_folders(root)
    faults = check_table(root, table, platform)
    # platform/tests is the platform's own tests (layer "platform") and, for every test, support.
    layers = {f for f in table if not f.endswith("/tests")} | {"platform"}
    for folder in sorted(layers - {"platform"}) + ["platform/tests"]:
        for path in sources(root, folder):
            source = owner(path, layers)
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                included = resolve(root, path, match.group(1) == '"', match.group(2))
                if included and included.startswith("platform/tests/"):
                    target = ("platform/tests", False)
                else:
                    target = owner(included, layers) if included else None
                if target is None or allowed(source, target, table, platform):
                    continue
                line = text.count("\n", 0, match.start()) + 1
                what = f"{target[0]}/tests" if target[1] else target[0]
                layer = f"{source[0]}/tests" if source[1] else source[0]
                faults.append(f"{path}:{line}: includes {match.group(2)}: {layer} may not include {what}")
    return faults


def inputs(root, table):
    """Every folder and source the check reads, below the table's folders."""
    found = []
    for folder in sorted({f for f in table if not f.endswith("/tests")} | {"platform"}):
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            found.append(base)
            found.extend(os.path.join(base, n) for n in sorted(files) if n.endswith(SOURCE_SUFFIXES))
    return found


def write_build_files(stamp, depfile, paths):
    def escaped(path):
        return os.path.abspath(path).replace(" ", "\\ ")
    with open(depfile, "w", encoding="utf-8") as f:
        f.write(escaped(stamp) + ": \\\n")
        f.write(" \\\n".join("  " + escaped(p) for p in paths) + "\n")
    with open(stamp, "w", encoding="utf-8"):
        pass


def main(argv):
    options = {}
    args = list(argv[1:])
    while args and args[0] in ("--stamp", "--depfile") and len(args) > 1:
        name, value = args[:2]
        options[name] = value
        del args[:2]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    table_path = args[1] if len(args) > 1 else os.path.join(root, "platform", "layers.txt")
    try:
        table = read_table(table_path)
        faults = check(root, table)
        if not faults and len(options) == 2:
            paths = [table_path, os.path.abspath(__file__)] + inputs(root, table)
            write_build_files(options["--stamp"], options["--depfile"], paths)
    except (OSError, TableError) as error:
        print(error, file=sys.stderr)
        return 2
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} fault(s) against the layers of {table_path}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
