#!/usr/bin/env python3
"""Checks that a form library's field map list holds the collection's field map.

usage: check_field_list.py [--write] LIBRARY_FOLDER TITLE FIELDS [OWN_PREFIX]

FIELDS is what `refcompile --field-map` writes ("FORM FIELD item" lines).
The `list N "TITLE"` block of the folder's library.lib must hold, keyed 1, 2,
... in the same order, the lines for the fields of the library's own forms
(its *.form files and the shared forms it includes), so a field and its item
cannot drift apart; its list "Reference items" must name TITLE. Where a field
is named twice (one collection covers two returns whose forms share names),
the line whose item name starts with OWN_PREFIX is taken, else the first.

--write prints the list's rows as they should be instead of checking.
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


def form_fields(path, fields):
    """Adds the (form, field) pairs a .form file declares."""
    form = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[0] == "form":
                form = words[1]
            elif len(words) >= 2 and words[0] == "field" and form:
                fields.add((form, words[1]))


def library_fields(folder):
    """The (form, field) pairs of the library's own forms and the shared forms it includes."""
    fields = set()
    for path in glob.glob(os.path.join(folder, "*.form")):
        form_fields(path, fields)
    with open(os.path.join(folder, "library.lib"), encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words[:2] == ["include", "shared"]:
                for name in words[2:]:
                    form_fields(os.path.join(folder, "..", "shared", name + ".form"), fields)
    return fields


def wanted_lines(fields_path, fields, own_prefix):
    """The library's lines in the collection's order, one per form and field."""
    order, chosen = [], {}
    with open(fields_path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) != 3 or (words[0], words[1]) not in fields:
                continue
            key = (words[0], words[1])
            if key not in chosen:
                order.append(key)
                chosen[key] = words[2]
            elif own_prefix and words[2].startswith(own_prefix) and not chosen[key].startswith(own_prefix):
                chosen[key] = words[2]
    return [f"{form} {field} {chosen[(form, field)]}" for form, field in order]


def main():
    args = sys.argv[1:]
    write = bool(args) and args[0] == "--write"
    if write:
        args = args[1:]
    if len(args) not in (3, 4):
        raise SystemExit(__doc__)
    folder = args[0]
    fields = library_fields(folder)
    wanted = wanted_lines(args[2], fields, args[3] if len(args) == 4 else "")
    if write:
        for key, line in enumerate(wanted, 1):
            print(f'  {key} "{line}"')
        return 0
    rows = library_list(os.path.join(folder, "library.lib"), args[1])
    faults = []
    # The library offers the collection its map is for.
    offered = [t for _, t in library_list(os.path.join(folder, "library.lib"), "Reference items")]
    if args[1] not in offered:
        faults.append(f"the list 'Reference items' does not name {args[1]}")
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
