#!/usr/bin/python3
"""Compares a return file the program saved after a form was replaced by its
variant with the file it opened: OLD is gone, one NEW stands under OLD's
parent, every entered value of OLD whose field NEW has under the same name
and value code is NEW's unless NEW works it out itself (FIELD=UNITS pairs give values typed in the program
before the replacement, in place of the opened file's), and a same-named
field of another code did not take OLD's value.

    check_replaced_form.py ORIGINAL SAVED FORMDIR OLD NEW [FIELD=UNITS...]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "document", "tests", "python"))
import return_file_reader  # noqa: E402
from check_answers import field_numbers  # noqa: E402

CALCULATED, OVERRIDE = 0x10, 0x20


def read_return(path):
    with open(path, "rb") as f:
        return return_file_reader.read_file(f.read())["returns"][0]


def of_form(ret, form):
    return [i for i in ret["instances"] if i["form"] == form]


def value_of(v):
    return v.get("text", v.get("units"))


def is_calculated(v):
    return bool(v["state"] & CALCULATED) and not v["state"] & OVERRIDE


def main(original_path, saved_path, form_dir, old, new, typed):
    codes = {}
    numbers = field_numbers([form_dir], codes)
    names = {(form, n): name for (form, name), n in numbers.items()}
    before, after = read_return(original_path), read_return(saved_path)
    olds = of_form(before, old)
    if len(olds) != 1 or of_form(before, new):
        print("the opened file holds %d %s and %d %s" % (len(olds), old, len(of_form(before, new)), new))
        return 1
    if of_form(after, old):
        print("%s is still saved" % old)
        return 1
    news = of_form(after, new)
    if len(news) != 1 or news[0]["parent"] != olds[0]["parent"]:
        print("saved %s: %s, parent %d before" % (new, [(i["id"], i["parent"]) for i in news], olds[0]["parent"]))
        return 1
    saved = {(names.get((new, v["field"])), v["sub"]): v for v in news[0]["values"] if not v["empty"]}
    problems, kept = [], 0
    for v in olds[0]["values"]:
        if v["empty"] or is_calculated(v):
            continue
        name = names.get((old, v["field"]))
        want = int(typed[name]) if name in typed and v["sub"] == 0 else value_of(v)
        if (new, name) not in codes:
            continue
        got = saved.get((name, v["sub"]))
        if codes[(new, name)] == codes[(old, name)]:
            if got is not None and is_calculated(got):
                continue  # a field the variant works out itself
            if got is None or value_of(got) != want:
                problems.append("%s[%d]: %r, saved %r" % (name, v["sub"], want, got and value_of(got)))
            else:
                kept += 1
        elif got is not None and value_of(got) == want and not is_calculated(got):
            problems.append("%s[%d]: code %s took %s's %r" % (name, v["sub"], codes[(new, name)], old, want))
    for name in typed:
        if (name, 0) not in saved:
            problems.append("%s: the typed value is not saved" % name)
    if not kept:
        problems.append("no value of %s kept" % old)
    for p in problems:
        print(p)
    if not problems:
        print("%s replaced by %s (id %d), %d values kept" % (old, new, news[0]["id"], kept))
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) < 6:
        print(__doc__)
        sys.exit(2)
    pairs = dict(a.split("=", 1) for a in sys.argv[6:])
    sys.exit(main(*sys.argv[1:6], pairs))
