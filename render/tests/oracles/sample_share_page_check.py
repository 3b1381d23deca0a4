#!/usr/bin/python3
"""Checks the pages of a printed return with Ghostscript: texts that must
share one page.

sample_share_page_check.py FILE [--min-pages N] --same "A|B|C"...

--min-pages: at least N pages (bbox device); --same: some page holds every
one of the texts (txtwrite's plain text, blanks squeezed). Exits 77
(skipped) when the file is missing outside CI, 1 on a mismatch.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile


def page_texts(path):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=txtwrite",
                        "-sOutputFile=" + os.path.join(tmp, "p%04d.txt"), path],
                       capture_output=True, check=False)
        pages = []
        for name in sorted(glob.glob(os.path.join(tmp, "p*.txt"))):
            with open(name, encoding="utf-8", errors="replace") as f:
                # Blanks come out as no-break spaces from the downloaded fonts.
                pages.append(re.sub(r"[ \t\u00a0]+", " ", f.read()))
        return pages


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--min-pages", type=int)
    ap.add_argument("--same", action="append", default=[])
    a = ap.parse_args()
    if not os.path.exists(a.file):
        print(f"{a.file}: missing (the print test did not print)", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77
    pages = page_texts(a.file)
    failed = False
    if a.min_pages is not None and len(pages) < a.min_pages:
        print(f"{a.file}: {len(pages)} pages, expected at least {a.min_pages}", file=sys.stderr)
        failed = True
    for group in a.same:
        texts = group.split("|")
        if not any(all(t in p for t in texts) for p in pages):
            near = [i + 1 for i, p in enumerate(pages) if texts[0] in p]
            print(f"{a.file}: no page holds all of {texts!r} (pages with {texts[0]!r}: {near})", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
