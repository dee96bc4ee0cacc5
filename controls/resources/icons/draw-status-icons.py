#!/usr/bin/env python3
"""Draws the status icons of the control library (16x16 and 32x32, 256 colours with a transparency
mask) into status<id>.ico beside this script. Run it again after changing a shape."""

import math
import os
import struct

RED = (204, 0, 0)
WHITE = (255, 255, 255)
BLUE = (0, 0, 128)
LIGHT_BLUE = (64, 96, 200)
GREEN = (0, 150, 0)
WOOD = (230, 180, 100)
GREY = (96, 96, 96)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1, a0, a1):
    """A ring between radii r0 and r1, from angle a0 to a1 (degrees, counter-clockwise, y up)."""
    def inside(x, y):
        dx, dy = x - cx, cy - y
        d = math.hypot(dx, dy)
        if d < r0 or d > r1:
            return False
        a = math.degrees(math.atan2(dy, dx)) % 360
        return (a - a0) % 360 <= (a1 - a0) % 360
    return inside


def bar(x0, y0, x1, y1, half):
    """A thick line from (x0, y0) to (x1, y1) with square ends."""
    lx, ly = x1 - x0, y1 - y0
    length = math.hypot(lx, ly)
    ux, uy = lx / length, ly / length
    def inside(x, y):
        px, py = x - x0, y - y0
        along = px * ux + py * uy
        across = -px * uy + py * ux
        return 0 <= along <= length and abs(across) <= half
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def rotated(shape, cx, cy, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return lambda x, y: shape(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)


def cross_disc():
    return [(disc(0.5, 0.5, 0.47), RED),
            (union(bar(0.28, 0.28, 0.72, 0.72, 0.075), bar(0.72, 0.28, 0.28, 0.72, 0.075)), WHITE)]


def pencil():
    # Drawn upright along the centre line, then turned 45 degrees: tip at the bottom left.
    body = polygon([(0.36, 0.14), (0.64, 0.14), (0.64, 0.68), (0.36, 0.68)])
    eraser = polygon([(0.36, 0.02), (0.64, 0.02), (0.64, 0.14), (0.36, 0.14)])
    wood = polygon([(0.36, 0.68), (0.64, 0.68), (0.50, 0.96)])
    lead = polygon([(0.44, 0.84), (0.56, 0.84), (0.50, 0.96)])
    stripe = polygon([(0.46, 0.14), (0.54, 0.14), (0.54, 0.68), (0.46, 0.68)])
    turn = lambda s: rotated(s, 0.5, 0.5, 45)
    return [(turn(body), BLUE), (turn(stripe), LIGHT_BLUE), (turn(eraser), GREY), (turn(wood), WOOD),
            (turn(lead), BLUE)]


def exclamation():
    stem = polygon([(0.38, 0.04), (0.62, 0.04), (0.56, 0.66), (0.44, 0.66)])
    return [(union(stem, disc(0.5, 0.85, 0.12)), RED)]


def question():
    hook = ring(0.5, 0.32, 0.13, 0.29, 330, 180)
    neck = polygon([(0.59, 0.42), (0.70, 0.52), (0.59, 0.60), (0.59, 0.68), (0.41, 0.68), (0.41, 0.52)])
    return [(union(hook, neck, disc(0.5, 0.86, 0.11)), BLUE)]


def arrows():
    shapes = []
    for start in (20, 200):
        arc = ring(0.5, 0.5, 0.24, 0.40, start, start + 125)
        a = math.radians(start + 125)
        # The head points on along the circle, counter-clockwise.
        cx, cy = 0.5 + 0.32 * math.cos(a), 0.5 - 0.32 * math.sin(a)
        tx, ty = -math.sin(a), -math.cos(a)  # tangent (y down)
        nx, ny = math.cos(a), -math.sin(a)   # outward normal (y down)
        head = polygon([(cx + nx * 0.19, cy + ny * 0.19), (cx - nx * 0.19, cy - ny * 0.19),
                        (cx + tx * 0.22, cy + ty * 0.22)])
        shapes.append(union(arc, head))
    return [(union(*shapes), GREEN)]


ICONS = {101: cross_disc, 102: pencil, 103: cross_disc, 104: exclamation, 105: question, 106: arrows}


def render(layers, size, samples=4):
    """Rows of (colour or None) pixels: coverage by supersampling; a pixel is opaque when at least
    half of it is covered, its colour the mean of the covering layers' colours."""
    pixels = []
    n = samples * samples
    for py in range(size):
        row = []
        for px in range(size):
            covered = 0
            total = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    colour = None
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered * 2 >= n:
                # Quantised to keep the palette small.
                row.append(tuple(min(255, (t // covered + 4) // 8 * 8) if t // covered < 252 else 255 for t in total))
            else:
                row.append(None)
        pixels.append(row)
    return pixels


def dib(pixels, palette):
    size = len(pixels)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    colours = b''.join(struct.pack('<BBBB', c[2], c[1], c[0], 0) for c in palette)
    colours += b'\0' * (4 * (256 - len(palette)))
    stride = (size + 3) // 4 * 4
    bits = b''
    for row in reversed(pixels):
        line = bytes(palette.index(c) if c is not None else 0 for c in row)
        bits += line + b'\0' * (stride - size)
    mask_stride = ((size + 31) // 32) * 4
    mask = b''
    for row in reversed(pixels):
        value = bytearray(mask_stride)
        for x, c in enumerate(row):
            if c is None:
                value[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(value)
    return header + colours + bits + mask


def write_icon(path, images):
    entries = b''
    data = b''
    offset = 6 + 16 * len(images)
    for size, body in images:
        entries += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 8, len(body), offset + len(data))
        data += body
    with open(path, 'wb') as out:
        out.write(struct.pack('<HHH', 0, 1, len(images)) + entries + data)


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for ident, shape in ICONS.items():
        images = []
        for size in (32, 16):
            pixels = render(shape(), size)
            palette = [(0, 0, 0)]
            for row in pixels:
                for c in row:
                    if c is not None and c not in palette:
                        palette.append(c)
            assert len(palette) <= 256, 'too many colours'
            images.append((size, dib(pixels, palette)))
        write_icon(os.path.join(folder, 'status%d.ico' % ident), images)


if __name__ == '__main__':
    main()
