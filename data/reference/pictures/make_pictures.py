#!/usr/bin/env python3
"""Writes the pictures the reference collections link to, as 24-bit BMP files.

f1120p1.bmp: a sketch of page 1 of Form 1120 (a header band, the income,
deductions and tax sections with their numbered lines and amount columns).

    make_pictures.py OUTPUT_DIR
"""
import os
import struct
import sys

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (160, 160, 160)
BAND = (128, 0, 0)
SHADE = (232, 232, 232)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [[WHITE] * width for _ in range(height)]

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            row = self.rows[y]
            for x in range(max(0, x0), min(self.width, x1)):
                row[x] = colour

    def frame(self, x0, y0, x1, y1, colour):
        self.fill(x0, y0, x1, y0 + 1, colour)
        self.fill(x0, y1 - 1, x1, y1, colour)
        self.fill(x0, y0, x0 + 1, y1, colour)
        self.fill(x1 - 1, y0, x1, y1, colour)

    def bmp(self):
        stride = (self.width * 3 + 3) & ~3
        pixels = bytearray()
        for row in reversed(self.rows):  # bottom-up
            line = bytearray()
            for r, g, b in row:
                line += bytes((b, g, r))
            line += b"\0" * (stride - len(line))
            pixels += line
        header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
        return header + info + bytes(pixels)


def page_one():
    c = Canvas(320, 400)
    c.frame(0, 0, 320, 400, BLACK)
    c.fill(1, 1, 319, 40, BAND)          # the form's title band
    c.fill(8, 10, 120, 16, WHITE)        # "Form 1120"
    c.fill(8, 22, 200, 26, WHITE)
    c.fill(1, 44, 319, 80, SHADE)        # name, address, EIN
    c.frame(8, 48, 240, 76, GREY)
    c.frame(246, 48, 312, 76, GREY)
    top = 88
    for lines in (8, 14, 6):             # income, deductions, tax and payments
        c.fill(1, top, 24, top + lines * 10, GREY)
        for i in range(lines):
            y = top + i * 10
            c.fill(28, y + 4, 28 + 90 + (i * 37) % 80, y + 6, BLACK)  # the line's text
            c.frame(240, y, 312, y + 10, GREY)                        # its amount
        top += lines * 10 + 6
    c.fill(1, 390, 319, 399, SHADE)      # the signature strip
    return c


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    with open(os.path.join(argv[1], "f1120p1.bmp"), "wb") as f:
        f.write(page_one().bmp())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
