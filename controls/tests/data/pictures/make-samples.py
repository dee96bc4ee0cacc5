#!/usr/bin/env python3
"""Writes the picture samples of LoadPictureFromBytes's tests: one picture (32 x 24 pixels, the top
half red, the bottom left green, the bottom right blue) as BMP, ICO, GIF, JPEG, WMF and EMF, and a
corrupt copy of each (sample-corrupt.<ext>). GIF, WMF and EMF are written here byte by byte;
BMP, ICO and JPEG by gdk-pixbuf (through ctypes). Run it from any folder; it writes beside itself."""

import ctypes
import os
import struct

WIDTH, HEIGHT = 32, 24
RED, GREEN, BLUE = (0xC0, 0x00, 0x00), (0x00, 0x80, 0x00), (0x00, 0x00, 0xC0)
HERE = os.path.dirname(os.path.abspath(__file__))


def colour(x, y):
    if y < HEIGHT // 2:
        return RED
    return GREEN if x < WIDTH // 2 else BLUE


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def gif():
    palette = [RED, GREEN, BLUE]
    # A 128-entry colour table and 8-bit codes: with a clear code every 100 pixels the code
    # size never grows, so each pixel is one literal byte.
    table = b"".join(bytes(c) for c in palette) + bytes(3 * (128 - len(palette)))
    clear, end = 128, 129
    codes = []
    pixels = [palette.index(colour(x, y)) for y in range(HEIGHT) for x in range(WIDTH)]
    for i, p in enumerate(pixels):
        if i % 100 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    data = bytes(codes)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    header = b"GIF89a" + struct.pack("<HHBBB", WIDTH, HEIGHT, 0xF6, 0, 0) + table
    image = b"," + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0) + bytes([7]) + blocks + b"\x00"
    return header + image + b";"


def wmf():
    def record(function, *params):
        return struct.pack("<IH", 3 + len(params), function) + struct.pack("<%dH" % len(params), *params)

    def colorref(c):
        return c[0] | c[1] << 8 | c[2] << 16

    def brush(c):
        value = colorref(c)
        return record(0x02FC, 0, value & 0xFFFF, value >> 16, 0)  # CreateBrushIndirect, solid

    def rectangle(left, top, right, bottom):
        # Drawn with the null pen, which leaves out the right and bottom edges.
        return record(0x041B, bottom + 1, right + 1, top, left)

    records = [
        record(0x020B, 0, 0),  # SetWindowOrg
        record(0x020C, HEIGHT, WIDTH),  # SetWindowExt
        record(0x02FA, 5, 0, 0, 0, 0),  # CreatePenIndirect PS_NULL: object 0
        record(0x012D, 0),  # SelectObject
        brush(RED), record(0x012D, 1), rectangle(0, 0, WIDTH, HEIGHT // 2), record(0x01F0, 1),
        brush(GREEN), record(0x012D, 1), rectangle(0, HEIGHT // 2, WIDTH // 2, HEIGHT), record(0x01F0, 1),
        brush(BLUE), record(0x012D, 1), rectangle(WIDTH // 2, HEIGHT // 2, WIDTH, HEIGHT), record(0x01F0, 1),
        record(0x0000),  # EOF
    ]
    body = b"".join(records)
    largest = max(len(r) // 2 for r in records)
    words = (18 + len(body)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 2, largest, 0)
    # 72 units an inch: metafiles are drawn at 72 dots an inch, so one unit is one pixel.
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, WIDTH, HEIGHT, 72, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + body


def emf():
    def record(kind, body=b""):
        return struct.pack("<II", kind, 8 + len(body)) + body

    def colorref(c):
        return c[0] | c[1] << 8 | c[2] << 16

    def rectangle(left, top, right, bottom):
        # Drawn with the null pen, which leaves out the right and bottom edges.
        return record(43, struct.pack("<iiii", left, top, right + 1, bottom + 1))  # EMR_RECTANGLE

    null_pen = 0x80000008  # stock object
    records = [
        record(17, struct.pack("<I", 8)),  # EMR_SETMAPMODE MM_ANISOTROPIC
        record(9, struct.pack("<ii", WIDTH, HEIGHT)),  # EMR_SETWINDOWEXTEX
        record(11, struct.pack("<ii", WIDTH, HEIGHT)),  # EMR_SETVIEWPORTEXTEX
        record(37, struct.pack("<I", null_pen)),  # EMR_SELECTOBJECT
    ]
    for c, box in ((RED, (0, 0, WIDTH, HEIGHT // 2)), (GREEN, (0, HEIGHT // 2, WIDTH // 2, HEIGHT)),
                   (BLUE, (WIDTH // 2, HEIGHT // 2, WIDTH, HEIGHT))):
        records += [
            record(39, struct.pack("<IIII", 1, 0, colorref(c), 0)),  # EMR_CREATEBRUSHINDIRECT, solid: object 1
            record(37, struct.pack("<I", 1)),  # EMR_SELECTOBJECT
            rectangle(*box),
            record(40, struct.pack("<I", 1)),  # EMR_DELETEOBJECT
        ]
    records.append(record(14, struct.pack("<III", 0, 16, 20)))  # EMR_EOF
    body = b"".join(records)
    header_size = 108
    # The frame in 0.01 mm at 96 dots an inch; a reference device of 1024 x 768 pixels, 270.93 x
    # 203.2 mm, so that one logical unit is one pixel.
    frame = (0, 0, round(WIDTH * 2540 / 96) - 1, round(HEIGHT * 2540 / 96) - 1)
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, header_size, 0, 0, WIDTH - 1, HEIGHT - 1, *frame, 0x464D4520,
                         0x10000, header_size + len(body), len(records) + 1, 2, 0, 0, 0, 0, 1024, 768, 271, 203)
    header += struct.pack("<IIIii", 0, 0, 0, 270933, 203200)
    return header + body


def pixbuf_formats():
    lib = ctypes.CDLL("libgdk_pixbuf-2.0.so.0")
    lib.gdk_pixbuf_new_from_data.restype = ctypes.c_void_p
    lib.gdk_pixbuf_save_to_buffer.restype = ctypes.c_int
    rgb = bytes(v for y in range(HEIGHT) for x in range(WIDTH) for v in colour(x, y))
    pixels = ctypes.create_string_buffer(rgb, len(rgb))
    pixbuf = lib.gdk_pixbuf_new_from_data(pixels, 0, 0, 8, WIDTH, HEIGHT, WIDTH * 3, None, None)
    out = {}
    for kind, options in (("bmp", []), ("ico", []), ("jpeg", [b"quality", b"100"])):
        buffer, size, error = ctypes.c_void_p(), ctypes.c_size_t(), ctypes.c_void_p()
        args = [ctypes.c_char_p(o) for o in options] + [ctypes.c_void_p(None)]
        ok = lib.gdk_pixbuf_save_to_buffer(ctypes.c_void_p(pixbuf), ctypes.byref(buffer), ctypes.byref(size),
                                           kind.encode(), ctypes.byref(error), *args)
        if not ok:
            raise SystemExit("gdk-pixbuf cannot write " + kind)
        out[kind] = ctypes.string_at(buffer, size.value)
    return out


def main():
    made = pixbuf_formats()
    samples = {"bmp": made["bmp"], "ico": made["ico"], "jpg": made["jpeg"], "gif": gif(), "wmf": wmf(), "emf": emf()}
    for ext, data in samples.items():
        write("sample." + ext, data)
        # Corrupt: the header kept, the rest cut off after a few bytes of garbage.
        keep = {"bmp": 30, "ico": 10, "jpg": 40, "gif": 20, "wmf": 46, "emf": 140}[ext]
        write("sample-corrupt." + ext, data[:keep] + b"\xff\x00\x13\x37" * 4)


if __name__ == "__main__":
    main()
