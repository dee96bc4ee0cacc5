#!/usr/bin/env python3
"""Opens the device's screens in the frame and compares their images with the reviewed goldens.

    screen_images.py WREN_FRAME LIBRARY_DIR GOLDEN_DIR WORK_DIR [--part K/N]

Registers the built libraries into a registry of its own (WORK_DIR/registry), opens each function
of SCREENS (with --part K/N only the K-th of every N: CTest runs the list in parts, so that each ends
well within its time-out on a loaded machine) with "wren-frame open" against the simulated device
with the DTM's own data folder,
clicks the screen's tab where it is not the first, and writes the image of the whole page (the
window grown until nothing in it scrolls). An image matches
its golden when no more than ALLOWED_PIXELS pixels differ by more than TOLERANCE in a channel.
With WREN_UPDATE_GOLDENS=1 the images become the goldens. Exits 1 on any difference.
"""

import argparse
import os
import pathlib
import re
import struct
import subprocess
import sys
import zlib

TOLERANCE = 8
ALLOWED_PIXELS = 40
# A frame run stopped as hung: far above the ten seconds one takes in the sanitizer build.
RUN_GUARD_SECONDS = 300

# (golden, function id, steps before the image: clicks on the tab row of the frame's window)
SCREENS = [
    ("about", "19", []),
    ("overview", "10", []),
    ("identification", "11", []),
    ("revisions", "11", ["click 108 18", "wait"]),
    ("radio", "11", ["click 165 18", "wait"]),
    ("security-device-info", "11", ["click 210 18", "wait"]),
    ("device-information", "200", []),
    ("security", "200", ["click 130 18", "wait"]),
    ("power", "200", ["click 180 18", "wait"]),
    ("hart", "200", ["click 220 18", "wait"]),
    ("guided-setup", "20", []),
    ("wireless", "14", []),
    ("communications", "14", ["click 100 18", "wait"]),
    ("display", "13", []),
    ("communication-overview", "18", []),
    # The process alarms with the picture of their direction: high (alert 5), low (alert 7).
    ("hi-hi-alarm", "21", []),
    ("lo-alarm", "21", ["click 160 18", "wait"]),
]


def read_png(path):
    """The image as (width, height, rows of RGBA tuples); 8-bit RGB or RGBA, not interlaced."""
    data = pathlib.Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: unsupported PNG layout")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def differing_pixels(image, golden):
    width, height, channels, rows = image
    g_width, g_height, g_channels, g_rows = golden
    if (width, height) != (g_width, g_height):
        return None
    count = 0
    for row, g_row in zip(rows, g_rows):
        for x in range(width):
            a = row[x * channels:x * channels + 3]
            b = g_row[x * g_channels:x * g_channels + 3]
            if any(abs(p - q) > TOLERANCE for p, q in zip(a, b)):
                count += 1
    return count


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("frame", "library_dir", "golden_dir", "work"):
        parser.add_argument(name, type=pathlib.Path)
    parser.add_argument("--part", default="1/1", help="K/N: the K-th of every N screens")
    args = parser.parse_args(argv[1:])
    frame, library_dir, golden_dir, work = args.frame, args.library_dir, args.golden_dir, args.work
    part = re.fullmatch(r"(\d+)/(\d+)", args.part)
    if not part or not 1 <= int(part.group(1)) <= int(part.group(2)):
        parser.error("--part is K/N with 1 <= K <= N")
    k, n = int(part.group(1)), int(part.group(2))
    screens = SCREENS[k - 1::n]
    work.mkdir(parents=True, exist_ok=True)
    env = dict(os.environ, WREN_REGISTRY=str(work / "registry"))
    subprocess.run([str(frame), "register", str(library_dir)], env=env, check=True, capture_output=True)
    update = os.environ.get("WREN_UPDATE_GOLDENS") == "1"
    faults = []
    for name, function, steps in screens:
        image = work / f"{name}.png"
        script = work / f"{name}.script"
        script.write_text("".join(step + "\n" for step in steps) + f"png {image}\n")
        try:
            run = subprocess.run([str(frame), "open", function, "--whole-page", "--input", str(script), "--quiet"],
                                 env=env, capture_output=True, text=True, timeout=RUN_GUARD_SECONDS)
        except subprocess.TimeoutExpired:
            faults.append(f"{name}: wren-frame open {function} stopped as hung after {RUN_GUARD_SECONDS} s")
            continue
        if run.returncode != 0 or not image.exists():
            faults.append(f"{name}: wren-frame open {function} exit {run.returncode}\n{run.stdout}{run.stderr}")
            continue
        golden = golden_dir / f"{name}.png"
        if update:
            golden_dir.mkdir(parents=True, exist_ok=True)
            golden.write_bytes(image.read_bytes())
            continue
        if not golden.exists():
            faults.append(f"{name}: no golden {golden}")
            continue
        count = differing_pixels(read_png(image), read_png(golden))
        if count is None or count > ALLOWED_PIXELS:
            faults.append(f"{name}: differs from {golden} ({'size' if count is None else count} pixels); see {image}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
