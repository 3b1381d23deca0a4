#!/usr/bin/env python3
"""Draws the row bitmaps of the link's tree lists: 18 x 16 pixels on white.

Each family of four ids takes its shape from bits 0 and 1 of the id: bit 0
the last child of its parent (the connector stops at the middle), bit 1 the
open row (a minus in the box and a line down to the children). Transaction
rows have no box but a mark; 24256 is the connector of an ancestor level.
Run from this folder to write the .bmp files beside it."""
import struct

W, H = 18, 16
WHITE, GREY, BLACK = (255, 255, 255), (128, 128, 128), (0, 0, 0)
MARKS = {"transaction": (0, 128, 0), "accounting": (0, 0, 160), "subgroup": (160, 96, 0), "group": (128, 0, 0)}


def write(path, px):
    row = (W * 3 + 3) & ~3
    data = b""
    for y in range(H - 1, -1, -1):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in px[y])
        data += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def shape(kind, last, opened):
    px = [[WHITE] * W for _ in range(H)]
    mid = 8
    for y in range(0, (mid + 1) if last else H):
        px[y][4] = GREY
    for x in range(4, W):
        px[mid][x] = GREY
    if kind in ("transaction", "accounting"):
        for y in range(mid - 2, mid + 3):
            for x in range(11, 16):
                px[y][x] = MARKS[kind]
        return px
    for x in range(0, 9):
        px[4][x] = px[12][x] = BLACK
    for y in range(4, 13):
        px[y][0] = px[y][8] = BLACK
    for y in range(5, 12):
        for x in range(1, 8):
            px[y][x] = WHITE
    for x in range(2, 7):
        px[mid][x] = BLACK
    if not opened:
        for y in range(6, 11):
            px[y][4] = BLACK
    else:
        for y in range(mid, H):
            px[y][13] = GREY
    for y in range(mid - 2, mid + 3):
        px[y][16] = px[y][17] = MARKS[kind]
    return px


FAMILIES = [(24240, "transaction"), (24244, "subgroup"), (24248, "group"),
            (24272, "accounting"), (24276, "subgroup"), (24278, "group")]
for base, kind in FAMILIES:
    count = 2 if base in (24276, 24278) else 4
    for bits in range(count):
        ident = base + bits
        write("row_%d.bmp" % ident, shape(kind, ident & 1, ident & 2))
connector = [[WHITE] * W for _ in range(H)]
for y in range(H):
    connector[y][4] = GREY
write("row_24256.bmp", connector)
