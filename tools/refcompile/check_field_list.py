#!/usr/bin/env python3
"""Checks that a form library offers a collection and builds its field map.

usage: check_field_list.py [--write] LIBRARY_FOLDER TITLE FIELDS [OWN_PREFIX]

The form-library compiler writes the library's field map list from the
collection's map FIELDS ("FORM FIELD item" lines, `refcompile --field-map`)
through the statement `fieldmap N "TITLE" [OWN_PREFIX]`. This checks that
library.lib holds that statement with the prefix given and that its list
"Reference items" names TITLE, so the tool window offers the collection
whose map the library carries.

--write prints the list's rows as the compiler makes them: the lines for the
fields of the library's own forms (its *.form files and the shared forms it
includes), in the collection's order, one per field; of a field named twice
the line whose item starts with OWN_PREFIX, else the first.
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


def field_map_statements(path):
    """(title, prefix) of each fieldmap statement."""
    found = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r'fieldmap\s+\d+\s+"(.*)"(?:\s+(\S+))?\s*$', line.strip())
            if m:
                found.append((m.group(1), m.group(2) or ""))
    return found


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
    folder, title = args[0], args[1]
    prefix = args[3] if len(args) == 4 else ""
    if write:
        wanted = wanted_lines(args[2], library_fields(folder), prefix)
        for key, line in enumerate(wanted, 1):
            print(f'  {key} "{line}"')
        return 0
    lib = os.path.join(folder, "library.lib")
    faults = []
    offered = [t for _, t in library_list(lib, "Reference items")]
    if title not in offered:
        faults.append(f"the list 'Reference items' does not name {title}")
    statements = field_map_statements(lib)
    if (title, prefix) not in statements:
        faults.append(f"no statement: fieldmap N \"{title}\"" + (f" {prefix}" if prefix else "") +
                      f" (found {statements})")
    if not wanted_lines(args[2], library_fields(folder), prefix):
        faults.append("the collection's map names no field of the library")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
