#!/usr/bin/env python3
"""The style tables of the resource library fit their bitmaps: a table's grid
divides its bitmap into whole cells of the size the painting code expects,
and every rectangle it names lies inside the bitmap.

    check_cells.py taxres.rc
"""
import os
import re
import sys

from check_glyphs import read_bmp

# style table, bitmap, the cell the program asks for, its size, occurrences
CASES = [
    (1505, 81, "CELL_FACE", (96, 24), 4),
    (1513, 600, "CELL_FACE", (48, 22), 1),
    (1514, 601, "CELL_FACE", (48, 22), 1),
    (1515, 602, "5", (16, 16), 1),
    (1515, 602, "3", (16, 16), 1),
    (1506, 81, "CELL_FACE", (96, 24), 4),
    (1507, 81, "CELL_FACE", (96, 24), 4),
]


def tables(rc):
    """{id: [tokens]} of the RCDATA blocks, {id: path} of the bitmaps."""
    text = re.sub(r"/\*.*?\*/", "", open(rc).read(), flags=re.S)
    styles = {}
    for m in re.finditer(r"^(\d+)\s+RCDATA\s*\{(.*?)\}", text, flags=re.S | re.M):
        styles[int(m.group(1))] = [t.strip() for t in m.group(2).split(",") if t.strip()]
    bitmaps = {int(m.group(1)): m.group(2)
               for m in re.finditer(r'^(\d+)\s+BITMAP\s+"([^"]+)"', text, flags=re.M)}
    return styles, bitmaps


def cells(tokens, size):
    """[(name, (l, t, r, b))] of the grid and rectangle sections."""
    out = []
    if "ST_GRID" in tokens:
        grid = tokens[tokens.index("ST_GRID") + 1:tokens.index("ST_GRID_END")]
        rows = [[]]
        for t in grid:
            if t == "ST_ROW":
                rows.append([])
            else:
                rows[-1].append(t)
        w, h = size
        cw, ch = w // len(rows[0]), h // len(rows)
        if cw * len(rows[0]) != w or ch * len(rows) != h:
            raise ValueError("a %d x %d bitmap does not divide into %d x %d cells"
                             % (w, h, len(rows[0]), len(rows)))
        for y, row in enumerate(rows):
            for x, name in enumerate(row):
                out.append((name, (x * cw, y * ch, (x + 1) * cw, (y + 1) * ch)))
    if "ST_RECTS" in tokens:
        section = tokens[tokens.index("ST_RECTS") + 1:tokens.index("ST_RECTS_END")]
        for i, t in enumerate(section):
            m = re.match(r'L"(-?\d+),(-?\d+),(-?\d+),(-?\d+)"', t)
            if m:
                out.append((section[i - 1], tuple(int(v) for v in m.groups())))
    return out


def main():
    rc = sys.argv[1]
    styles, bitmaps = tables(rc)
    failures = []
    for style, bitmap, cell, want, count in CASES:
        where = "table %d on bitmap %d" % (style, bitmap)
        if style not in styles or bitmap not in bitmaps:
            failures.append("%s: missing" % where)
            continue
        px = read_bmp(os.path.join(os.path.dirname(rc), bitmaps[bitmap]))
        size = (len(px[0]), len(px))
        try:
            found = cells(styles[style], size)
        except ValueError as e:
            failures.append("%s: %s" % (where, e))
            continue
        for name, (l, t, r, b) in found:
            if not (0 <= l < r <= size[0] and 0 <= t < b <= size[1]):
                failures.append("%s: %s %r outside the bitmap" % (where, name, (l, t, r, b)))
        named = [r for n, r in found if n == cell]
        if len(named) != count:
            failures.append("%s: %d of %s, wanted %d" % (where, len(named), cell, count))
        for l, t, r, b in named:
            if (r - l, b - t) != want:
                failures.append("%s: %s is %d x %d, wanted %d x %d" % (where, cell, r - l, b - t) + want)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
