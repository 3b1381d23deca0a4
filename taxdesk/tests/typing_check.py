#!/usr/bin/python3
"""Checks the values of a return saved after typing into it, and how each got
there: the marks of check_carried.py, and `calculated` (the calculation's own
value: state bit 0x10 without the override bit 0x20).

    typing_check.py SAVED EXPECT FORMDIR...
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import check_carried  # noqa: E402

CALCULATED, OVERRIDE_ON = 0x10, 0x20
_marks = check_carried.mark_problem


def mark_problem(value, mark):
    if mark == "calculated":
        state = value["state"]
        if not state & CALCULATED or state & OVERRIDE_ON:
            return "not calculated (state %#x)" % state
        return None
    return _marks(value, mark)


check_carried.mark_problem = mark_problem

if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(check_carried.main(sys.argv[1], sys.argv[2], sys.argv[3:]))
