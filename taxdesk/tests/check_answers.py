#!/usr/bin/python3
"""Compares the values of a saved return with a table of expected answers.

    check_answers.py SAVED EXPECT FORMDIR...

EXPECT holds lines `FORM[#COPY].FIELD = VALUE` (copy 1 unless given): a
quoted VALUE is compared with a text value, a bare one with the stored
units, `empty` asks for no value. Lines `copies FORM = N` count a form's
copies. Field numbers come from the form sources (`*.form`) in the FORMDIRs:
a form's fields are numbered from 1 in the order they are written.

    check_answers.py --same SAVED OTHER [NAME...]

compares two saved returns' stores: every copy of every form, value by
value (field, position, kind, state and link words, the value), and the
components of copies and return; the forms and components NAMEd are left
out.
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "document", "tests", "python"))
import return_file_reader  # noqa: E402


def field_numbers(dirs, codes=None):
    """(form, field) -> field number; `codes`, a dict, gets each field's value code."""
    numbers = {}
    for d in dirs:
        for path in glob.glob(os.path.join(d, "*.form")):
            form = None
            count = 0
            with open(path, encoding="utf-8") as f:
                for line in f:
                    words = line.split()
                    if not words or words[0].startswith("#"):
                        continue
                    if words[0] == "form":
                        form, count = words[1], 0
                    elif words[0] == "field" and form:
                        count += 1
                        numbers[(form, words[1])] = count
                        if codes is not None and len(words) > 3 and words[2] == "code":
                            codes[(form, words[1])] = words[3]
    return numbers


def store(path, left_out):
    """The return's store as comparable lines, the forms left out aside."""
    with open(path, "rb") as f:
        saved = return_file_reader.read_file(f.read())
    if not saved["returns"]:
        return None
    ret = saved["returns"][0]
    lines = ["return components %s" % sorted(c for c in ret["components"] if c not in left_out)]
    for instance in ret["instances"]:
        if instance["form"] in left_out:
            continue
        where = "%s#%d" % (instance["form"], instance["copy"])
        lines.append("%s components %s" % (where, sorted(c for c in instance["components"] if c not in left_out)))
        for v in sorted(instance["values"], key=lambda v: (v["field"], v["sub"])):
            if v["empty"]:
                value = "empty"
            elif "text" in v:
                value = repr(v["text"])
            else:
                value = str(v["units"])
            lines.append("%s.%d[%d] code %d state %#x link %#x = %s" %
                         (where, v["field"], v["sub"], v["code"], v["state"], v["link"], value))
    return lines


def same(saved_path, other_path, left_out):
    a, b = store(saved_path, left_out), store(other_path, left_out)
    if a is None or b is None:
        print("no return in %s" % (saved_path if a is None else other_path))
        return 1
    if a == b:
        return 0
    import difflib
    for line in difflib.unified_diff(a, b, saved_path, other_path, lineterm="", n=0):
        print(line)
    return 1


def main(saved_path, expect_path, dirs):
    numbers = field_numbers(dirs)
    with open(saved_path, "rb") as f:
        saved = return_file_reader.read_file(f.read())
    if not saved["returns"]:
        print("no return in %s" % saved_path)
        return 1
    copies = {}
    for instance in saved["returns"][0]["instances"]:
        copies.setdefault(instance["form"], []).append(instance)
    problems = []
    checked = 0
    with open(expect_path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = re.match(r"copies (\w+) = (\d+)$", line)
            if m:
                got = len(copies.get(m.group(1), []))
                if got != int(m.group(2)):
                    problems.append("%d: %s has %d copies, not %s" % (number, m.group(1), got, m.group(2)))
                checked += 1
                continue
            m = re.match(r"(\w+)(?:#(\d+))?\.(\w+) = (.+)$", line)
            if not m:
                problems.append("%d: cannot read %r" % (number, line))
                continue
            form, copy, field, want = m.group(1), int(m.group(2) or 1), m.group(3), m.group(4)
            if (form, field) not in numbers:
                problems.append("%d: no field %s.%s in the form sources" % (number, form, field))
                continue
            instances = copies.get(form, [])
            if len(instances) < copy:
                problems.append("%d: no copy %d of %s" % (number, copy, form))
                continue
            values = [v for v in instances[copy - 1]["values"]
                      if v["field"] == numbers[(form, field)] and v["sub"] == 0 and not v["empty"]]
            got = values[0] if values else None
            checked += 1
            if want == "empty":
                if got is not None:
                    problems.append("%d: %s.%s holds %r" % (number, form, field, got))
            elif want.startswith('"'):
                text = want.strip('"')
                if got is None or got.get("text") != text:
                    problems.append("%d: %s.%s is %r, not %r" % (number, form, field, got, text))
            elif got is None or got.get("units") != int(want):
                problems.append("%d: %s.%s is %r, not %s" % (number, form, field, got, want))
    for p in problems:
        print(p)
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "--same":
        sys.exit(same(sys.argv[2], sys.argv[3], set(sys.argv[4:])))
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
