#!/usr/bin/python3
"""Checks a PostScript file the test printer wrote, with Ghostscript.

print_check.py FILE [--pages N] [--left X] [--text T]... [--absent T]...
               [--page-text N:T]... [--page-absent N:T]...
               [--layout DUMP --cell N:FIELD=T]...

--pages: the page count (bbox device); --left: the first page's left
bounding-box edge in points (within 1 pt); --text: a text that must appear
(txtwrite's plain text, blanks squeezed); --absent: one that must not;
--page-text/--page-absent: the same for page N alone (from 1);
--layout: a form's page as `formlib --dump` writes it, with --cell: on page N
the text T stands in FIELD's cell, its right edge within 1 pt of the cell's
(txtwrite -dTextFormat=0 gives each character's box in points).
Exits 77 (skipped) when the file is missing outside CI, 1 on a mismatch.
"""
import argparse
import html
import os
import re
import subprocess
import sys


def page_text(path, page=None):
    """The file's text (one page's when given), blanks squeezed."""
    only = [f"-dFirstPage={page}", f"-dLastPage={page}"] if page else []
    text = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=txtwrite", *only,
                           "-sOutputFile=-", path], capture_output=True, text=True).stdout
    # Blanks come out as no-break spaces from the downloaded fonts.
    return re.sub(r"[ \t\u00a0]+", " ", text)


def page_chars(path, page):
    """The characters of one page: (x0, y0, x1, y1, c), in points from the top left."""
    xml = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=txtwrite", "-dTextFormat=0",
                          f"-dFirstPage={page}", f"-dLastPage={page}", "-sOutputFile=-", path],
                         capture_output=True, text=True).stdout
    return [(int(a), int(b), int(c), int(d), html.unescape(e))
            for a, b, c, d, e in re.findall(r'<char bbox="(-?\d+) (-?\d+) (-?\d+) (-?\d+)" c="(.*?)"/>', xml)]


def read_layout(path):
    """Points per unit across and down, and each cell's box in units."""
    sheet, cells = None, {}
    for line in open(path, encoding="latin-1"):
        m = re.match(r"page \S+ sheet ([\d.]+),([\d.]+)", line)
        if m:
            sheet = (float(m.group(1)), float(m.group(2)))
        m = re.match(r"cell (\S+) at ([\d.]+),([\d.]+) w ([\d.]+) h ([\d.]+)", line)
        if m:
            cells[m.group(1)] = tuple(float(v) for v in m.groups()[1:])
    pages = 1
    for line in open(path, encoding="latin-1"):
        m = re.match(r"page \S+ sheet \S+ .*pages (\d+)", line)
        if m:
            pages = int(m.group(1))
    return 612.0 / sheet[0], 792.0 * pages / sheet[1], cells


def check_cell(path, layout, arg):
    """One --cell check; an error text or None."""
    number, _, rest = arg.partition(":")
    field, _, wanted = rest.partition("=")
    per_x, per_y, cells = layout
    if field not in cells:
        return f"no cell {field} in the layout"
    x, y, w, h = cells[field]
    right, top, bottom = (x + w) * per_x, y * per_y, (y + h) * per_y
    chars = page_chars(path, int(number))
    text = "".join(c[4] for c in chars)
    found = []
    start = text.find(wanted)
    while start >= 0:
        run = chars[start:start + len(wanted)]
        edge, middle = run[-1][2], (run[0][1] + run[0][3]) / 2
        if top - 1 <= middle <= bottom + 1:
            if abs(edge - right) <= 1.0:
                return None
            found.append(edge)
        start = text.find(wanted, start + 1)
    return (f"{wanted!r} not in cell {field} on page {number}: right edges {found}, "
            f"the cell's {right:.1f} (rows {top:.1f}-{bottom:.1f})")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--pages", type=int)
    ap.add_argument("--left", type=float)
    ap.add_argument("--text", action="append", default=[])
    ap.add_argument("--absent", action="append", default=[])
    ap.add_argument("--page-text", action="append", default=[])
    ap.add_argument("--page-absent", action="append", default=[])
    ap.add_argument("--layout")
    ap.add_argument("--cell", action="append", default=[])
    a = ap.parse_args()
    if not os.path.exists(a.file):
        print(f"{a.file}: missing (the print test did not print)", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77
    failed = False
    if a.pages is not None or a.left is not None:
        bbox = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", a.file],
                              capture_output=True, text=True)
        boxes = re.findall(r"^%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)", bbox.stderr, re.M)
        if a.pages is not None and len(boxes) != a.pages:
            print(f"{a.file}: {len(boxes)} pages, expected {a.pages}", file=sys.stderr)
            failed = True
        if a.left is not None and (not boxes or abs(float(boxes[0][0]) - a.left) > 1.0):
            print(f"{a.file}: left edge {boxes[0][0] if boxes else None}, expected {a.left}", file=sys.stderr)
            failed = True
    squeezed = page_text(a.file)
    for t in a.text:
        if t not in squeezed:
            print(f"{a.file}: text {t!r} not found", file=sys.stderr)
            failed = True
    for t in a.absent:
        if t in squeezed:
            print(f"{a.file}: text {t!r} found", file=sys.stderr)
            failed = True
    pages = {}
    for arg, wanted in [(s, True) for s in a.page_text] + [(s, False) for s in a.page_absent]:
        number, _, t = arg.partition(":")
        if number not in pages:
            pages[number] = page_text(a.file, int(number))
        if (t in pages[number]) != wanted:
            print(f"{a.file}: text {t!r} {'not found' if wanted else 'found'} on page {number}", file=sys.stderr)
            failed = True
    if a.cell:
        layout = read_layout(a.layout)
        for arg in a.cell:
            problem = check_cell(a.file, layout, arg)
            if problem:
                print(f"{a.file}: {problem}", file=sys.stderr)
                failed = True
    if failed:
        print(squeezed[:4000], file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
