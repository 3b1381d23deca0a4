#!/usr/bin/env python3
"""Runs the picture generator and reads its BMP files back: the headers, the
pixel array's size and a few pixels of the drawing."""
import os
import struct
import subprocess
import sys
import tempfile

script = sys.argv[1]
with tempfile.TemporaryDirectory() as out:
    subprocess.run([sys.executable, script, out], check=True)
    data = open(os.path.join(out, "f1120p1.bmp"), "rb").read()

magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
hsize, width, height, planes, bits, compression, image = struct.unpack_from("<IiiHHII", data, 14)
assert magic == b"BM" and size == len(data) and offset == 54, (magic, size, offset)
assert (hsize, planes, bits, compression) == (40, 1, 24, 0)
stride = (width * 3 + 3) & ~3
assert image == stride * height and offset + image == len(data)


def pixel(x, y):  # y from the top
    at = offset + (height - 1 - y) * stride + x * 3
    b, g, r = data[at:at + 3]
    return r, g, b


assert pixel(0, 0) == (0, 0, 0)            # the page's frame
assert pixel(160, 30) == (128, 0, 0)       # the title band
assert pixel(160, 395) != (255, 255, 255)  # the signature strip stays on the page
print("f1120p1.bmp", width, "x", height)
