#!/usr/bin/env python3
"""Draws the trend controls' navigation pictures (20x20, 24-bit BMP over the button face) into
nav<id>.bmp beside this script: 104 zoom in, 105 zoom out, 107 home, 108 hand scroll. Run it again
after changing a shape."""

import math
import os
import struct

SIZE = 20
FACE = (240, 240, 240)
INK = (32, 32, 32)
GLASS = (200, 225, 250)
BLUE = (0, 70, 160)
ROOF = (180, 40, 30)
WALL = (250, 235, 200)
DOOR = (120, 80, 40)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def bar(x0, y0, x1, y1, half):
    lx, ly = x1 - x0, y1 - y0
    length = math.hypot(lx, ly)
    ux, uy = lx / length, ly / length

    def inside(x, y):
        px, py = x - x0, y - y0
        along = px * ux + py * uy
        return 0 <= along <= length and abs(px * uy - py * ux) <= half
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def magnifier(sign):
    shapes = [(disc(0.42, 0.42, 0.28), GLASS), (ring(0.42, 0.42, 0.25, 0.33), INK),
              (bar(0.62, 0.62, 0.92, 0.92, 0.07), INK), (rect(0.28, 0.38, 0.56, 0.46), BLUE)]
    if sign == '+':
        shapes.append((rect(0.38, 0.28, 0.46, 0.56), BLUE))
    return shapes


def house():
    return [(polygon([(0.5, 0.08), (0.95, 0.5), (0.05, 0.5)]), ROOF),
            (rect(0.18, 0.5, 0.82, 0.92), WALL),
            (rect(0.42, 0.62, 0.58, 0.92), DOOR),
            (rect(0.18, 0.9, 0.82, 0.94), INK)]


def arrows():
    """Four arrows from the centre: the view moves with the hand."""
    shapes = [(bar(0.5, 0.2, 0.5, 0.8, 0.05), BLUE), (bar(0.2, 0.5, 0.8, 0.5, 0.05), BLUE)]
    heads = [[(0.5, 0.04), (0.34, 0.22), (0.66, 0.22)], [(0.5, 0.96), (0.34, 0.78), (0.66, 0.78)],
             [(0.04, 0.5), (0.22, 0.34), (0.22, 0.66)], [(0.96, 0.5), (0.78, 0.34), (0.78, 0.66)]]
    return shapes + [(polygon(h), BLUE) for h in heads] + [(disc(0.5, 0.5, 0.1), INK)]


def render(shapes):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            colour = FACE
            for shape, fill in shapes:
                # Four samples a pixel, the last shape on top.
                hits = sum(shape((px + dx) / SIZE, (py + dy) / SIZE) for dx in (0.25, 0.75) for dy in (0.25, 0.75))
                if hits:
                    colour = tuple(round(c * (4 - hits) / 4 + f * hits / 4) for c, f in zip(colour, fill))
            row.append(colour)
        rows.append(row)
    return rows


def write_bmp(path, rows):
    stride = (SIZE * 3 + 3) & ~3
    bits = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        bits += line + bytes(stride - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE, 1, 24, 0, len(bits), 3780, 3780, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(bits), 0, 0, 14 + len(header)))
        f.write(header + bits)


HERE = os.path.dirname(os.path.abspath(__file__))
for number, shapes in ((104, magnifier('+')), (105, magnifier('-')), (107, house()), (108, arrows())):
    write_bmp(os.path.join(HERE, 'nav%d.bmp' % number), render(shapes))
