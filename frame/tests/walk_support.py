"""What the walks over wren-frame runs share: their command line and the registry they run with."""

import argparse
import os
import pathlib
import subprocess


def parse_walk_arguments(argv, description, with_source):
    """FRAME LIBRARY_DIR DATA_DIR [SOURCE_DIR] WORK_DIR [--select REGEX] [--workers N]."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ["frame", "libraries", "data"]:
        parser.add_argument(name)
    if with_source:
        parser.add_argument("source", type=pathlib.Path)
    parser.add_argument("work", type=pathlib.Path)
    parser.add_argument("--select", help="only what matches this regular expression")
    parser.add_argument("--workers", type=int, default=6)
    args = parser.parse_args(argv[1:])
    # The runs work in WORK_DIR, where the images their scripts write go.
    args.work = args.work.resolve()
    args.frame = str(pathlib.Path(args.frame).resolve())
    if with_source:
        args.source = args.source.resolve()
    return args


def registered_environment(args):
    """The environment of the runs, with the libraries registered in a registry of WORK_DIR; none
    (after saying why) when they cannot be."""
    args.work.mkdir(parents=True, exist_ok=True)
    environment = dict(os.environ, WREN_REGISTRY=str(args.work / "registry"))
    registered = subprocess.run([args.frame, "register", args.libraries], capture_output=True, text=True,
                                env=environment)
    if registered.returncode != 0:
        print(f"register failed:\n{registered.stdout}{registered.stderr}")
        return None
    return environment


def read_expected(path):
    """The known failures a list file names, a line each (# starts a comment)."""
    if not path.exists():
        return set()
    lines = (line.split("#", 1)[0].strip() for line in path.read_text(encoding="utf-8").splitlines())
    return {" | ".join(part.strip() for part in line.split("|")) for line in lines if line}


def check_expected(outcomes, path):
    """Exit code of a walk whose outcomes are (key, passed) pairs against the known failures of
    the list file: 1 when a failure is not listed, or a listed one passes (its line is to go)."""
    expected = read_expected(path)
    unexpected = [key for key, passed in outcomes if not passed and key not in expected]
    fixed = [key for key, passed in outcomes if passed and key in expected]
    print()
    for key in unexpected:
        print(f"FAIL: {key}: not in {path.name}")
    for key in fixed:
        print(f"FAIL: {key}: passes now; remove its line from {path.name}")
    return 1 if unexpected or fixed else 0
