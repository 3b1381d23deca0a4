#!/usr/bin/python3
"""Reads the check-box worksheet the program saved, with the independent
reader of the file form, and compares each box with what is wanted:
FIELD=WANT, WANT one of `calculated` (ticked by its rule, no override),
`overridden-clear` (the override on and the box unticked by the preparer:
stored blank),
`entered` (ticked by the preparer).

    check_boxes.py SAVED FORMDIR FORM FIELD=WANT...
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "document", "tests", "python"))
import return_file_reader  # noqa: E402
from check_answers import field_numbers  # noqa: E402

SET, ENTERED, CALCULATED, OVERRIDE = 0x01, 0x02, 0x10, 0x20
BITS = SET | ENTERED | CALCULATED | OVERRIDE
WANTED = {
    "calculated": (SET | CALCULATED, 1),
    "overridden-clear": (ENTERED | OVERRIDE, 0),
    "entered": (SET | ENTERED, 1),
}


def main(saved_path, form_dir, form, wants):
    numbers = field_numbers([form_dir])
    with open(saved_path, "rb") as f:
        ret = return_file_reader.read_file(f.read())["returns"][0]
    instances = [i for i in ret["instances"] if i["form"] == form]
    if len(instances) != 1:
        print("%d instances of %s saved" % (len(instances), form))
        return 1
    values = {v["field"]: v for v in instances[0]["values"] if v["sub"] == 0}
    problems = []
    for want in wants:
        name, kind = want.split("=")
        state, units = WANTED[kind]
        v = values.get(numbers[(form, name)])
        got = (v["state"] & BITS, 0 if v["empty"] else v.get("units", 0)) if v is not None else None
        if got != (state, units):
            problems.append("%s: want state 0x%x units %d, saved %s" % (name, state, units, got and
                                                                          "state 0x%x units %d" % got))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) < 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]))
