#!/usr/bin/python3
"""Writes icon 11301 of the resource library (the list panel's icon) into
bitmaps/list_11301.ico: one 32x32 32-bit image, a sheet of lines in the
workspace's blue on white. Run it after changing the picture; its output is
committed.

    /usr/bin/python3 data/reslib/make_list_icon.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bitmaps", "list_11301.ico")
SIZE = 32
BLUE = (16, 57, 148)
WHITE = (255, 255, 255)
EDGE = (87, 87, 85)


def pixel(x, y):
    """The colour at (x, y), top-down; None outside the sheet."""
    if x < 5 or x > 26 or y < 2 or y > 29:
        return None
    if x in (5, 26) or y in (2, 29):
        return EDGE
    if 8 <= x <= 23 and y % 4 == 1 and 6 <= y <= 26:
        return BLUE
    return WHITE


def main():
    rows = []
    mask_rows = []
    for y in reversed(range(SIZE)):  # bottom-up
        row = b""
        bits = 0
        mask = b""
        for x in range(SIZE):
            c = pixel(x, y)
            if c is None:
                row += struct.pack("<BBBB", 0, 0, 0, 0)
                bits |= 1 << (7 - x % 8)
            else:
                row += struct.pack("<BBBB", c[2], c[1], c[0], 255)
            if x % 8 == 7:
                mask += bytes([bits])
                bits = 0
        rows.append(row)
        mask_rows.append(mask)
    image = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image += b"".join(rows) + b"".join(mask_rows)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    with open(OUT, "wb") as f:
        f.write(header + entry + image)


if __name__ == "__main__":
    main()
