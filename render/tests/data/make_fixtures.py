#!/usr/bin/python3
"""Writes the test programs' bitmaps (committed with this script):
    /usr/bin/python3 render/tests/data/make_fixtures.py
grid_90x40.bmp   8-bit, 90 x 40, pixel (x, y) = index (x // 30) + 3 * (y // 20) + 1
wide_100x40.bmp  8-bit, 100 x 40, all index 5
tile_8x4.bmp     8-bit, 8 x 4, pixel (x, y) = 10 + x + 8 * y (a tile that shows its alignment)
key_4x4.bmp      8-bit, 4 x 4, index 7 on the diagonal, 9 elsewhere
four_bit.bmp     4-bit, 8 x 2 (refused as a DIB)
The colour table of the 8-bit ones is the program palette's first entries
shifted: entry i is (i, 255 - i, (i * 7) & 255)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def table(n):
    return [(i, 255 - i, (i * 7) & 255) for i in range(n)]


def write(name, pixels, bits=8, colours=None):
    colours = colours if colours is not None else table(256)
    h = len(pixels)
    w = len(pixels[0])
    stride = ((w * bits + 31) >> 5) * 4
    image = b""
    for row in reversed(pixels):
        if bits == 8:
            line = bytes(row)
        else:
            line = bytes((row[i] << 4) | (row[i + 1] if i + 1 < w else 0) for i in range(0, w, 2))
        image += line + bytes(stride - len(line))
    off = 14 + 40 + 4 * len(colours)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(image), 0, 0, len(colours), 0)
    head = struct.pack("<2sIHHI", b"BM", off + len(image), 0, 0, off)
    rgbq = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in colours)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(head + info + rgbq + image)


write("grid_90x40.bmp", [[(x // 30) + 3 * (y // 20) + 1 for x in range(90)] for y in range(40)])
write("wide_100x40.bmp", [[5] * 100 for _ in range(40)])
write("tile_8x4.bmp", [[10 + x + 8 * y for x in range(8)] for y in range(4)])
write("key_4x4.bmp", [[7 if x == y else 9 for x in range(4)] for y in range(4)])
write("four_bit.bmp", [[x for x in range(8)] for _ in range(2)], bits=4, colours=table(16))
