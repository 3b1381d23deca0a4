#!/usr/bin/python3
"""Writes the pictures of an interview page's reference card: the two
button faces (bitmaps 25715 and 25717, four 18 x 18 faces each: normal,
pressed, focused, disabled), the 1120 instructions' type picture (25720,
two 32 x 32 cells: normal and hovered) and the link cursor (25600). Run it
after changing a picture; its output is committed.

    /usr/bin/python3 data/program/make_reference_card.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = (255, 0, 255)
INK = (0, 0, 0)
PAPER = (255, 255, 255)
FACE = (236, 233, 216)
SHADE = (148, 140, 132)
BLUE = (0, 0, 255)
NAVY = (49, 90, 181)


def bmp8(width, height, pixel):
    """A bottom-up 8-bit BMP over the picture's own colours (the program
    draws palette pictures); pixel(x, y) gives (r, g, b), y from the top."""
    rows = [[pixel(x, y) for x in range(width)] for y in range(height)]
    table = sorted({c for row in rows for c in row})
    index = {c: i for i, c in enumerate(table)}
    stride = (width + 3) & ~3
    data = b"".join(bytes(index[c] for c in row) + bytes(stride - width) for row in reversed(rows))
    head = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, len(table), 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in table)
    offset = 14 + len(head) + len(colours)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + head + colours + data


def faces(glyph):
    """Four 18 x 18 faces in a row around the glyph."""
    def pixel(x, y):
        n, x = divmod(x, 18)
        pressed, disabled = n == 1, n == 3
        if x in (0, 17) or y in (0, 17):
            return SHADE if not (n == 2) else NAVY
        gx, gy = (x - 1, y - 1) if pressed else (x - 2, y - 2)
        if glyph(gx, gy):
            return SHADE if disabled else INK
        return FACE
    return bmp8(72, 18, pixel)


def arrow(x, y):
    # An arrow pointing right.
    return (5 <= y <= 8 and 2 <= x <= 8) or (x >= 8 and abs(y - 6.5) <= 12 - x)


def question(x, y):
    ring = (4 <= x <= 10 and y in (2, 3)) or (x in (9, 10) and 2 <= y <= 6) or (6 <= x <= 10 and y == 7)
    return ring or (x in (6, 7) and 7 <= y <= 9) or (x in (6, 7) and y in (11, 12))


def type_picture(x, y):
    n, x = divmod(x, 32)
    frame = BLUE if n == 1 else INK
    if 6 <= x <= 25 and 2 <= y <= 29:
        if x in (6, 25) or y in (2, 29):
            return frame
        if y in (8, 12, 16, 20, 24) and 9 <= x <= 22:
            return NAVY if n == 1 else SHADE
        return PAPER
    return KEY


def cursor():
    """A 32 x 32 monochrome pointing hand, hot spot at its finger's tip."""
    shape = [
        "      XX",
        "     X..X",
        "     X..X",
        "     X..X",
        "     X..XXX",
        "     X..X..XXX",
        "  XX X..X..X..XX",
        " X..XX........X.X",
        " X...X..........X",
        "  X.............X",
        "   X............X",
        "   X...........X",
        "    X..........X",
        "    X.........X",
        "     X........X",
        "     XXXXXXXXXX",
    ]
    andmask = bytearray(b"\xff" * 128)
    xormask = bytearray(128)
    for y, line in enumerate(shape):
        for x, c in enumerate(line):
            if c == " ":
                continue
            i, bit = y * 4 + x // 8, 0x80 >> (x % 8)
            andmask[i] &= ~bit & 0xFF
            if c == ".":
                xormask[i] |= bit
    # Bottom-up rows.
    def flip(mask):
        return b"".join(bytes(mask[r * 4:r * 4 + 4]) for r in range(31, -1, -1))
    head = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 0)
    image = head + bytes((0, 0, 0, 0, 255, 255, 255, 0)) + flip(xormask) + flip(andmask)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 6, 0, len(image), 22)
    return struct.pack("<HHH", 0, 2, 1) + entry + image


def main():
    out = {
        "reference_25715.bmp": faces(arrow),
        "reference_25717.bmp": faces(question),
        "reference_25720.bmp": bmp8(64, 32, type_picture),
        "link_25600.cur": cursor(),
    }
    for name, data in out.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
