#!/usr/bin/env python3
"""Writes the faces of the form view's side buttons as 24-bit BMP files.

Red (255, 0, 0) is the transparent colour: the button's face shows there.
Run from this folder: python3 make_field_buttons.py
"""
import struct

FACES = {
    # The line's statement: a sheet with written lines.
    "statement_10606.bmp": [
        "rkkkkkkr.",
        "rkwwwwkkr",
        "rkwkkwwkr",
        "rkwwwwwkr",
        "rkwkkkwkr",
        "rkwwwwwkr",
        "rkwkkkwkr",
        "rkwwwwwkr",
        "rkkkkkkkr",
    ],
    # An imported amount's transactions: arrows both ways.
    "transactions_10607.bmp": [
        "rrrrrrrrr",
        "rrrrrrkrr",
        "rkkkkkkkr",
        "rrrrrrkrr",
        "rrrrrrrrr",
        "rrkrrrrrr",
        "rkkkkkkkr",
        "rrkrrrrrr",
        "rrrrrrrrr",
    ],
}
COLOURS = {"r": (255, 0, 0), ".": (255, 0, 0), "k": (0, 0, 0), "w": (255, 255, 255), "b": (0, 0, 128)}


def write(name, rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        line = b"".join(bytes(reversed(COLOURS[c])) for c in row)
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(name, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)))
        out.write(header + pixels)


for name, rows in FACES.items():
    write(name, rows)
