#!/usr/bin/python3
"""Writes the kit tests' bitmaps (24-bit BMP): face.bmp, four push faces of
64 x 24 stacked (normal, pressed, focused, disabled), each with a middle
slice (x 16-47) of its own colour and magenta key corners; glyph.bmp, four
13 x 13 glyphs side by side (off, on, disabled off, disabled on)."""
import struct
from pathlib import Path

KEY = (255, 0, 255)
FACES = [((200, 0, 0), (255, 255, 0)), ((0, 160, 0), (0, 255, 255)),
         ((0, 0, 200), (255, 128, 0)), ((128, 128, 128), (192, 192, 192))]
GLYPHS = [(255, 255, 255), (0, 0, 0), (220, 220, 220), (96, 96, 96)]


def write(path, width, height, pixel):
    row_size = (width * 3 + 3) & ~3
    rows = b""
    for y in range(height - 1, -1, -1):
        row = b"".join(bytes(reversed(pixel(x, y))) for x in range(width))
        rows += row + b"\0" * (row_size - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    Path(path).write_bytes(header + info + rows)


def face(x, y):
    body, middle = FACES[y // 24]
    local_y = y % 24
    if (x < 2 or x >= 62) and (local_y < 2 or local_y >= 22):
        return KEY
    return middle if 16 <= x < 48 else body


def glyph(x, y):
    if (x % 13 == 0 or x % 13 == 12) and (y == 0 or y == 12):
        return KEY
    return GLYPHS[x // 13]


here = Path(__file__).parent
write(here / "face.bmp", 64, 96, face)
write(here / "glyph.bmp", 52, 13, glyph)
