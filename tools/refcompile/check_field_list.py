#!/usr/bin/env python3
"""Checks that a form library's field map list holds the collection's field map.

usage: check_field_list.py LIBRARY_FOLDER TITLE FIELDS

FIELDS is what `refcompile --field-map` writes ("FORM FIELD item" lines).
The `list N "TITLE"` block of the folder's library.lib must hold, keyed 1, 2,
... in the same order, the lines for the library's own forms (its *.form
files and the shared forms it includes), the first line of a field named
twice, so a field and its item cannot drift apart.
"""
import glob
import os
import re
import sys


def library_list(path, title):
    rows = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            text = line.strip()
            if rows is None:
                m = re.match(r'list\s+\d+\s+"(.*)"$', text)
                if m and m.group(1) == title:
                    rows = []
                continue
            if text == "end":
                return rows
            if not text or text.startswith("#"):
                continue
            m = re.match(r'(\d+)\s+"(.*)"$', text)
            if not m:
                raise SystemExit(f"{path}: bad row in list {title!r}: {text}")
            rows.append((int(m.group(1)), m.group(2)))
    raise SystemExit(f"{path}: no list titled {title!r}" if rows is None else f"{path}: list {title!r} has no end")


def library_forms(folder):
    forms = set()
    for path in glob.glob(os.path.join(folder, "*.form")):
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = re.match(r"form\s+(\S+)", line)
                if m:
                    forms.add(m.group(1))
    with open(os.path.join(folder, "library.lib"), encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words[:2] == ["include", "shared"]:
                forms.update(words[2:])
    return forms


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    folder = sys.argv[1]
    rows = library_list(os.path.join(folder, "library.lib"), sys.argv[2])
    forms = library_forms(folder)
    wanted, seen = [], set()
    with open(sys.argv[3], encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) != 3:
                continue
            if words[0] in forms and (words[0], words[1]) not in seen:
                seen.add((words[0], words[1]))
                wanted.append(" ".join(words))
    faults = []
    keys = [k for k, _ in rows]
    if keys != list(range(1, len(rows) + 1)):
        faults.append("keys do not run 1, 2, ...")
    have = [t for _, t in rows]
    for line in wanted:
        if line not in have:
            faults.append(f"missing: {line}")
    for line in have:
        if line not in wanted:
            faults.append(f"not in the collection: {line}")
    if not faults and have != wanted:
        faults.append("rows are not in the collection's order")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"1 passed, 0 failed: {len(have)} fields")
    return 0


if __name__ == "__main__":
    sys.exit(main())
