#!/usr/bin/env python3
"""Writes the frames of the sample clip as 24-bit BMP files: a page-coloured
field with a blue bar that moves across it, one step a frame.

    make_frames.py OUTPUT_DIR [COUNT] [WIDTH] [HEIGHT]
"""
import os
import struct
import sys


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    width = int(sys.argv[3]) if len(sys.argv) > 3 else 160
    height = int(sys.argv[4]) if len(sys.argv) > 4 else 120
    os.makedirs(out, exist_ok=True)
    bar = max(4, width // 10)
    for n in range(count):
        left = (width - bar) * n // max(1, count - 1)

        def pixel(x, y, left=left):
            if left <= x < left + bar and height // 4 <= y < height * 3 // 4:
                return (16, 57, 148)
            return (255, 247, 222)

        write_bmp(os.path.join(out, "frame%03d.bmp" % n), width, height, pixel)


if __name__ == "__main__":
    main()
