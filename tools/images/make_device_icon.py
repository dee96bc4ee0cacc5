#!/usr/bin/env python3
"""Draws the DTM's device icon (device/data/images/devicesmall.ico): a wireless temperature
transmitter as a thermometer with radio waves, at 16x16 and 32x32, 32-bit colour with its mask.

    python3 tools/images/make_device_icon.py device/data/images/devicesmall.ico [preview.png]

Each image is drawn at 8x8 samples a pixel and averaged, so edges are smooth at both sizes.
"""
import math
import struct
import sys
import zlib

SAMPLES = 8

# Colours (R, G, B).
OUTLINE = (40, 52, 64)
GLASS = (236, 242, 248)
MERCURY = (210, 38, 38)
WAVE = (30, 110, 200)


def shapes(x, y):
    """The colour at (x, y) in a 1x1 square (y down), or None for transparent. Later layers win."""
    colour = None
    # Radio waves: two arcs around a point right of the tube's top.
    cx, cy = 0.50, 0.30
    r = math.hypot(x - cx, y - cy)
    angle = math.degrees(math.atan2(cy - y, x - cx))
    if -50 <= angle <= 50:
        for radius in (0.20, 0.36):
            if abs(r - radius) <= 0.055:
                colour = WAVE
    # Tube (a rounded rectangle) and bulb, outline first, then glass, then mercury.
    tube_x, tube_w, top, bottom = 0.30, 0.10, 0.08, 0.70
    bulb_c, bulb_r = (0.30, 0.78), 0.17

    def in_tube(margin):
        half = tube_w + margin
        if top - margin + half <= y <= bottom and abs(x - tube_x) <= half:
            return True
        return math.hypot(x - tube_x, y - (top - margin + half)) <= half

    def in_bulb(margin):
        return math.hypot(x - bulb_c[0], y - bulb_c[1]) <= bulb_r + margin

    if in_tube(0.05) or in_bulb(0.05):
        colour = OUTLINE
    if in_tube(0.0) or in_bulb(0.0):
        colour = GLASS
    if (in_tube(-0.045) and y >= 0.34) or in_bulb(-0.05):
        colour = MERCURY
    # Scale marks on the glass, right of the column.
    for mark in (0.22, 0.34, 0.46, 0.58):
        if abs(y - mark) <= 0.018 and tube_x + 0.02 <= x <= tube_x + tube_w + 0.05:
            colour = OUTLINE
    return colour


def render(size):
    """Rows of (r, g, b, a), top row first."""
    rows = []
    n = SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    c = shapes((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], round(255 * acc[3] / (n * n))))
        rows.append(row)
    return rows


def dib(rows):
    """An icon image: BITMAPINFOHEADER (height doubled), BGRA bottom-up, then the AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[i // 8] |= 0x80 >> (i % 8)
        mask += bytes(line)
    return header + pixels + mask


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, blob in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return out + data


def png(rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    images = {size: render(size) for size in (16, 32)}
    with open(sys.argv[1], "wb") as f:
        f.write(ico([(size, dib(rows)) for size, rows in images.items()]))
    if len(sys.argv) == 3:
        # Both sizes side by side, enlarged 8 times, on white.
        scale = 8
        width = (16 + 32 + 4) * scale
        canvas = [[(255, 255, 255, 255)] * width for _ in range(32 * scale)]
        left = 0
        for size, rows in images.items():
            for y in range(size * scale):
                for x in range(size * scale):
                    r, g, b, a = rows[y // scale][x // scale]
                    canvas[y][left + x] = tuple(round((c * a + 255 * (255 - a)) / 255) for c in (r, g, b)) + (255,)
            left += (size + 4) * scale
        with open(sys.argv[2], "wb") as f:
            f.write(png(canvas))


if __name__ == "__main__":
    main()
