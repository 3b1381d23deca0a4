#!/usr/bin/python3
"""Checks a printed return page by page, with Ghostscript.

sample_pages_check.py FILE.ps FILE.pages [--on FORM TEXT]...

FILE.pages has one line per printed page: its number and what is printed
on it, FORM#copy@page (a page of a form's sheet, or STATEMENT#1@page). Each
--on names a page (FORM for the first page of the form's first copy,
FORM#copy, FORM@page or FORM#copy@page) and a text that must appear on it
(txtwrite's plain text of that page alone, blanks squeezed); every page named
must have been printed. The page count of the PostScript file must be the
number of lines. Exits 77 (skipped) when the files are missing outside
CI, 1 on a mismatch.
"""
import argparse
import os
import re
import subprocess
import sys


def page_text(path, page):
    text = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=txtwrite",
                           f"-dFirstPage={page}", f"-dLastPage={page}", "-sOutputFile=-", path],
                          capture_output=True, text=True).stdout
    # Blanks come out as no-break spaces from the downloaded fonts.
    return re.sub(r"[ \t\u00a0]+", " ", text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("pages")
    ap.add_argument("--on", nargs=2, action="append", default=[], metavar=("FORM", "TEXT"))
    a = ap.parse_args()
    if not os.path.exists(a.file) or not os.path.exists(a.pages):
        print(f"{a.file}: missing (the print test did not print)", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77
    forms = {}
    count = 0
    with open(a.pages) as f:
        for line in f:
            if not line.strip():
                continue
            number, form = line.split()
            count += 1
            forms.setdefault(form, int(number))
    bbox = subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=bbox", a.file],
                          capture_output=True, text=True)
    printed = len(re.findall(r"^%%HiResBoundingBox:", bbox.stderr, re.M))
    failed = False
    if printed != count:
        print(f"{a.file}: {printed} pages, expected {count}", file=sys.stderr)
        failed = True
    texts = {}
    for form, want in a.on:
        name, _, page = form.partition("@")
        if "#" not in name:
            name += "#1"
        form = name + "@" + (page or "1")
        if form not in forms:
            print(f"{a.file}: {form} was not printed", file=sys.stderr)
            failed = True
            continue
        page = forms[form]
        if page not in texts:
            texts[page] = page_text(a.file, page)
        if want not in texts[page]:
            print(f"{a.file}: text {want!r} not on page {page} ({form})", file=sys.stderr)
            print(texts[page][:3000], file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
