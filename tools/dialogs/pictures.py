#!/usr/bin/env python3
"""Draws the device's pictures: the one that stands in a gauge's place when a mapped variable is
not used (an empty dial, greyed, struck through), the status pictures of the device variables
(a disc per code: 0 bad, 1 poor accuracy, 2 manual or fixed, 3 good, 4 limited or not applicable),
the picture of a status that could not be read (a pale disc with a question mark, shown by every
status picture for the code 255), the locate's picture and the directions of a process alarm (an
arrow up for an alarm above its limit, down for one below) and the trigger modes of a burst
message (the process value over time, the trigger level dashed, a red mark at each publication).

    pictures.py BITMAP_DIR IMAGE_DIR

writes BITMAP_DIR/5036.png, IMAGE_DIR/variable_status_<code>.png, IMAGE_DIR/status_unknown.png and
IMAGE_DIR/find_device.png (the locate's picture: the device's head with the pattern on its display),
IMAGE_DIR/alarm_direction_high.png, IMAGE_DIR/alarm_direction_low.png and
IMAGE_DIR/trigger_mode_<code>.png.
"""

import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 208, 164
FACE = (0xD4, 0xD0, 0xC8)
DIAL = (0xF4, 0xF3, 0xF0)
LINE = (0x90, 0x8C, 0x84)


def draw():
    pixels = [[FACE] * WIDTH for _ in range(HEIGHT)]
    cx, cy, radius = WIDTH / 2, HEIGHT / 2, 70.0

    def blend(x, y, colour, cover):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT and cover > 0:
            base = pixels[y][x]
            pixels[y][x] = tuple(round(b + (c - b) * min(cover, 1.0)) for b, c in zip(base, colour))

    for y in range(HEIGHT):
        for x in range(WIDTH):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            blend(x, y, DIAL, radius - d + 0.5)                  # the dial's face
            blend(x, y, LINE, 1.0 - abs(d - radius))             # its rim
            # Ticks on the upper three quarters of the rim.
            angle = math.degrees(math.atan2(cy - (y + 0.5), x + 0.5 - cx))
            if radius - 9 < d < radius - 2 and (angle >= -45 or angle <= -135):
                if abs((angle + 360) % 22.5 - 11.25) > 10.4:
                    blend(x, y, LINE, 1.0)
            # The stroke from the lower left to the upper right of the dial.
            along = ((x + 0.5 - cx) + (cy - (y + 0.5))) / math.sqrt(2)
            across = ((x + 0.5 - cx) - (cy - (y + 0.5))) / math.sqrt(2)
            if abs(along) < radius - 4:
                blend(x, y, LINE, 2.0 - abs(across))
    return pixels


STATUS_COLOURS = [(0xD0, 0x20, 0x20), (0xE8, 0xB0, 0x10), (0x30, 0x70, 0xD0), (0x20, 0xA0, 0x30),
                  (0x90, 0x90, 0x90)]


def draw_status(colour, size=16):
    """A disc of the colour with a darker rim on the dialog face."""
    pixels = [[FACE] * size for _ in range(size)]
    rim = tuple(c * 3 // 5 for c in colour)
    centre, radius = size / 2, size / 2 - 1
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - centre, y + 0.5 - centre)
            cover = min(max(radius - d + 0.5, 0.0), 1.0)
            inner = min(max(radius - 1.5 - d + 0.5, 0.0), 1.0)
            base = pixels[y][x]
            edge = tuple(round(b + (r - b) * cover) for b, r in zip(base, rim))
            pixels[y][x] = tuple(round(e + (c - e) * inner) for e, c in zip(edge, colour))
    return pixels


UNKNOWN_COLOUR = (0xF4, 0xF3, 0xF0)
UNKNOWN_MARK = (0x50, 0x50, 0x50)
# The question mark on the 16-pixel disc, one string per row from row 3 ("#" inked).
QUESTION_MARK = [
    "......###.......",
    ".....#...#......",
    "..........#.....",
    ".........#......",
    "........#.......",
    "........#.......",
    "................",
    "........#.......",
]


def draw_unknown():
    """A pale disc with a dark rim and a question mark: nothing is known of the status."""
    pixels = draw_status(UNKNOWN_COLOUR)
    rim = tuple(c * 2 // 5 for c in UNKNOWN_COLOUR)
    centre, radius = 8.0, 7.0
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - centre, y + 0.5 - centre)
            cover = min(max(1.0 - abs(d - (radius - 0.5)), 0.0), 1.0)
            if cover > 0:
                pixels[y][x] = tuple(round(p + (r - p) * cover) for p, r in zip(pixels[y][x], rim))
    for row, line in enumerate(QUESTION_MARK):
        for x, mark in enumerate(line):
            if mark == "#":
                pixels[3 + row][x] = UNKNOWN_MARK
    return pixels


FIND_WIDTH, FIND_HEIGHT = 150, 84
HOUSING = (0x8C, 0x96, 0xA0)
HOUSING_RIM = (0x50, 0x58, 0x60)
LCD = (0xC8, 0xDC, 0xB4)
SEGMENT = (0x20, 0x30, 0x20)
RAY = (0xE0, 0x90, 0x10)


def draw_find_device():
    """The device's head seen from the front: its local display shows the locate pattern (every
    other segment block dark), with rays around the display that say it flashes."""
    pixels = [[FACE] * FIND_WIDTH for _ in range(FIND_HEIGHT)]

    def blend(x, y, colour, cover):
        if 0 <= x < FIND_WIDTH and 0 <= y < FIND_HEIGHT and cover > 0:
            base = pixels[y][x]
            pixels[y][x] = tuple(round(b + (c - b) * min(cover, 1.0)) for b, c in zip(base, colour))

    cx, cy, radius = FIND_WIDTH / 2, FIND_HEIGHT / 2, 32.0
    left, right, top, bottom = cx - 24, cx + 24, cy - 11, cy + 11
    for y in range(FIND_HEIGHT):
        for x in range(FIND_WIDTH):
            px, py = x + 0.5, y + 0.5
            d = math.hypot(px - cx, py - cy)
            blend(x, y, HOUSING, radius - d + 0.5)               # the round head
            blend(x, y, HOUSING_RIM, 1.2 - abs(d - radius))      # its rim
            if left <= px <= right and top <= py <= bottom:      # the display
                blend(x, y, LCD, 1.0)
                edge = min(px - left, right - px, py - top, bottom - py)
                if edge < 1.0:
                    blend(x, y, HOUSING_RIM, 1.0 - edge)
                # Seven places of the pattern, the first, third, fifth and seventh dark.
                slot = (px - left - 3) / 6
                if 0 <= slot < 7 and int(slot) % 2 == 0 and top + 5 <= py <= bottom - 5:
                    blend(x, y, SEGMENT, 1.0)
            # Short rays outside the head, at eight angles.
            angle = math.degrees(math.atan2(py - cy, px - cx)) % 45
            if radius + 4 < d < radius + 11 and min(angle, 45 - angle) * math.pi / 180 * d < 1.2:
                blend(x, y, RAY, 1.0)
    return pixels


ARROW = (0x20, 0x48, 0x90)


def draw_direction(up, size=16):
    """An arrow on the dialog face: a head and a shaft, pointing up (high) or down (low)."""
    pixels = [[FACE] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            cover = 0.0
            for sy in range(4):  # four by four samples a pixel
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    t = py if up else size - py  # distance from the tip
                    head = 2 <= t <= 9 and abs(px - size / 2) <= (t - 2) * 0.85
                    shaft = 9 <= t <= 14 and abs(px - size / 2) <= 1.6
                    cover += (head or shaft) / 16
            base = pixels[y][x]
            pixels[y][x] = tuple(round(b + (c - b) * cover) for b, c in zip(base, ARROW))
    return pixels


TRIGGER_WIDTH, TRIGGER_HEIGHT = 118, 70  # the trigger picture's box, 80 by 44 dialog units
PLOT = (0xF4, 0xF3, 0xF0)
VALUE = (0x30, 0x60, 0xB0)
LEVEL = (0x30, 0x90, 0x40)
PUBLISH = (0xC8, 0x40, 0x30)
LEFT, RIGHT, TOP, BOTTOM = 8, 112, 8, 62
TRIGGER_LEVEL = 0.5


def process_value(x):
    """The process value at x, 0 to 1: low, a rise, high, a fall, low again."""
    def step(a, b):
        t = min(max((x - a) / (b - a), 0.0), 1.0)
        return t * t * (3 - 2 * t)
    return 0.15 + 0.7 * (step(28, 48) - step(72, 92))


def publications(mode):
    """Where a message of the trigger mode is published: 0 continuous, 1 window (each change of a
    window's width), 2 rising (often above the level), 3 falling (often below it), 4 on change."""
    xs = range(LEFT + 6, RIGHT - 2)
    if mode == 0:
        return [x for x in xs if (x - LEFT - 6) % 14 == 0]
    if mode in (2, 3):
        marks, last = [], None
        for x in xs:
            beyond = process_value(x) > TRIGGER_LEVEL if mode == 2 else process_value(x) < TRIGGER_LEVEL
            if last is None or x - last >= (6 if beyond else 28):
                marks.append(x)
                last = x
        return marks
    marks, published = [], None
    for x in xs:
        value = process_value(x)
        if published is None or abs(value - published) >= (0.2 if mode == 1 else 0.1):
            if published is not None or mode == 1:
                marks.append(x)
            published = value
    return marks


def draw_trigger(mode):
    pixels = [[FACE] * TRIGGER_WIDTH for _ in range(TRIGGER_HEIGHT)]

    def blend(x, y, colour, cover):
        if 0 <= x < TRIGGER_WIDTH and 0 <= y < TRIGGER_HEIGHT and cover > 0:
            base = pixels[y][x]
            pixels[y][x] = tuple(round(b + (c - b) * min(cover, 1.0)) for b, c in zip(base, colour))

    def height(value):
        return BOTTOM - 4 - value * (BOTTOM - TOP - 8)

    for y in range(TRIGGER_HEIGHT):
        for x in range(TRIGGER_WIDTH):
            if 1 <= x < TRIGGER_WIDTH - 1 and 1 <= y < TRIGGER_HEIGHT - 1:
                blend(x, y, PLOT, 1.0)
            else:
                blend(x, y, LINE, 1.0)
    for y in range(TOP, BOTTOM + 1):
        blend(LEFT, y, LINE, 1.0)
    for x in range(LEFT, RIGHT + 1):
        blend(x, BOTTOM, LINE, 1.0)
    if mode in (2, 3):
        level = round(height(TRIGGER_LEVEL))
        for x in range(LEFT + 1, RIGHT):
            if (x // 4) % 2 == 0:
                blend(x, level, LEVEL, 1.0)
    for x in publications(mode):
        for y in range(TOP + 2, BOTTOM):
            blend(x, y, PUBLISH, 1.0)
    # The value, two pixels thick, sampled four times a pixel.
    for y in range(TOP, BOTTOM):
        for x in range(LEFT + 1, RIGHT):
            cover = 0.0
            for sx in range(4):
                for sy in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    slope = height(process_value(px + 0.5)) - height(process_value(px - 0.5))
                    cover += (abs(py - height(process_value(px))) <= 1.1 * math.hypot(1.0, slope)) / 16
            blend(x, y, VALUE, cover)
    return pixels


def png(pixels):
    rows = b"".join(b"\x00" + bytes(channel for pixel in row for channel in pixel) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) != 3:
        print("usage: pictures.py BITMAP_DIR IMAGE_DIR", file=sys.stderr)
        return 2
    with open(f"{argv[1]}/5036.png", "wb") as out:
        out.write(png(draw()))
    for code, colour in enumerate(STATUS_COLOURS):
        with open(f"{argv[2]}/variable_status_{code}.png", "wb") as out:
            out.write(png(draw_status(colour)))
    with open(f"{argv[2]}/status_unknown.png", "wb") as out:
        out.write(png(draw_unknown()))
    with open(f"{argv[2]}/find_device.png", "wb") as out:
        out.write(png(draw_find_device()))
    for name, up in (("high", True), ("low", False)):
        with open(f"{argv[2]}/alarm_direction_{name}.png", "wb") as out:
            out.write(png(draw_direction(up)))
    for mode in range(5):
        with open(f"{argv[2]}/trigger_mode_{mode}.png", "wb") as out:
            out.write(png(draw_trigger(mode)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
