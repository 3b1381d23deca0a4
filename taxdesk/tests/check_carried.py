#!/usr/bin/python3
"""Checks the values of a saved return and the marks that say where each came from.

    check_carried.py SAVED EXPECT FORMDIR...

EXPECT holds lines `[RETURN:]FORM.FIELD = VALUE MARK` for copy 1 of the form
in the file's first return, or in the return of that name: a quoted VALUE is
compared with a text value (or, for a number kept as units, with its
digits), a bare one with the stored units. MARK is `carried` (state bit 4
with the carried link bit 0x40 and without the import bit 0x80) or `typed`
(state bit 2, no link bits). A line `returns NAME...` names the file's
returns in their order.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "document", "tests", "python"))
sys.path.insert(0, os.path.dirname(__file__))
import return_file_reader  # noqa: E402
from check_answers import field_numbers  # noqa: E402

CARRIED, IMPORTED = 0x40, 0x80


def matches(value, want):
    if want.startswith('"'):
        text = want.strip('"')
        if "text" in value:
            return value["text"] == text
        return str(value.get("units")) == re.sub(r"\D", "", text)
    return value.get("units") == int(want)


def mark_problem(value, mark):
    state, link = value["state"], value.get("link", 0)
    if mark == "carried":
        if not state & 4 or not link & CARRIED or link & IMPORTED:
            return "not carried (state %#x, link %#x)" % (state, link)
    elif mark == "typed":
        if not state & 2 or link & (CARRIED | IMPORTED):
            return "not typed (state %#x, link %#x)" % (state, link)
    else:
        return "unknown mark %r" % mark
    return None


def main(saved_path, expect_path, dirs):
    numbers = field_numbers(dirs)
    with open(saved_path, "rb") as f:
        saved = return_file_reader.read_file(f.read())
    if not saved["returns"]:
        print("no return in %s" % saved_path)
        return 1
    firsts = {}
    for ret in saved["returns"]:
        forms = firsts.setdefault(ret["name"], {})
        for instance in ret["instances"]:
            forms.setdefault(instance["form"], instance)
    names = [ret["name"] for ret in saved["returns"]]
    problems, checked = [], 0
    with open(expect_path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.split()[0] == "returns":
                checked += 1
                if line.split()[1:] != names:
                    problems.append("%d: the returns are %s" % (number, names))
                continue
            m = re.match(r'(?:(\w+): )?(\w+)\.(\w+) = ("[^"]*"|\S+) (\w+)$', line)
            if not m:
                problems.append("%d: cannot read %r" % (number, line))
                continue
            name, form, field, want, mark = m.groups()
            first = firsts.get(name or names[0], {})
            if (form, field) not in numbers or form not in first:
                problems.append("%d: no %s.%s in the saved return" % (number, form, field))
                continue
            values = [v for v in first[form]["values"]
                      if v["field"] == numbers[(form, field)] and v["sub"] == 0 and not v["empty"]]
            checked += 1
            if not values or not matches(values[0], want):
                problems.append("%d: %s.%s is %r, not %s" % (number, form, field, values[0] if values else None, want))
                continue
            why = mark_problem(values[0], mark)
            if why:
                problems.append("%d: %s.%s %s" % (number, form, field, why))
    for p in problems:
        print(p)
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
