#!/usr/bin/env python3
"""The check and radio glyph strips hold four 13 x 13 cells in the order the
element draws them: off, on, disabled off, disabled on. A mark shows in the
'on' cells only, and the disabled cells are drawn in grey."""
import struct
import sys


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    colours = struct.unpack_from("<I", data, 46)[0] or (1 << bits)
    assert bits == 8, "%s: %d bits a pixel" % (path, bits)
    table = [tuple(data[54 + 4 * i:54 + 4 * i + 3][::-1]) for i in range(colours)]
    stride = (width + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = data[offset + y * stride:offset + y * stride + width]
        rows.append([table[i] for i in row])
    if height > 0:
        rows.reverse()
    return rows


def main():
    failures = []
    for path in sys.argv[1:]:
        px = read_bmp(path)
        if len(px[0]) != 52 or len(px) != 13:
            failures.append("%s: %dx%d, not four 13 x 13 cells" % (path, len(px[0]), len(px)))
            continue
        for cell, (marked, disabled) in enumerate([(False, False), (True, False), (False, True), (True, True)]):
            left = 13 * cell
            edge = px[6][left]
            has_mark = any(px[y][left + x] != (255, 255, 255) for y in range(3, 10) for x in range(3, 10))
            grey = edge[0] == edge[1] == edge[2] and edge != (255, 255, 255)
            if has_mark != marked:
                failures.append("%s cell %d: mark %s, wanted %s" % (path, cell + 1, has_mark, marked))
            if grey != disabled:
                failures.append("%s cell %d: grey edge %s, wanted %s" % (path, cell + 1, grey, disabled))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
