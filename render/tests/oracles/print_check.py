#!/usr/bin/python3
"""Checks a PostScript file the test printer wrote, with Ghostscript.

print_check.py FILE [--pages N] [--left X] [--text T]... [--absent T]...
               [--page-text N:T]... [--page-absent N:T]...

--pages: the page count (bbox device); --left: the first page's left
bounding-box edge in points (within 1 pt); --text: a text that must appear
(txtwrite's plain text, blanks squeezed); --absent: one that must not;
--page-text/--page-absent: the same for page N alone (from 1).
Exits 77 (skipped) when the file is missing outside CI, 1 on a mismatch.
"""
import argparse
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--pages", type=int)
    ap.add_argument("--left", type=float)
    ap.add_argument("--text", action="append", default=[])
    ap.add_argument("--absent", action="append", default=[])
    ap.add_argument("--page-text", action="append", default=[])
    ap.add_argument("--page-absent", action="append", default=[])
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
    for spec, wanted in [(s, True) for s in a.page_text] + [(s, False) for s in a.page_absent]:
        number, _, t = spec.partition(":")
        if number not in pages:
            pages[number] = page_text(a.file, int(number))
        if (t in pages[number]) != wanted:
            print(f"{a.file}: text {t!r} {'not found' if wanted else 'found'} on page {number}", file=sys.stderr)
            failed = True
    if failed:
        print(squeezed[:4000], file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
