#!/usr/bin/python3
"""Checks a saved file of several returns after a return was chosen for the
hand-off: the file reads whole, holds its returns in order, and its settings
record names the chosen library with mode 0 (a name chosen, mode pending).

    check_return_choice.py SAVED LIBRARY RETURN...
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "document", "tests", "python"))
import return_file_reader  # noqa: E402

SETTINGS = "SettingsComponent10005"


def settings_of(body):
    """(name, mode) of the settings record: u16 version, u32 length and the
    name, u16 mode."""
    r = return_file_reader.Reader(body, SETTINGS)
    r.u16()
    name = r.take(r.u32()).decode("latin-1")
    return name, r.u16()


def main(saved, library, returns):
    bodies = {}
    try:
        with open(saved, "rb") as f:
            got = return_file_reader.read_file(f.read(), bodies)
    except (OSError, return_file_reader.FormatError) as e:
        print("FAILED:", e)
        return 1
    problems = []
    names = [r["name"] for r in got["returns"]]
    if names != returns:
        problems.append("returns %s, expected %s" % (names, returns))
    if SETTINGS not in bodies:
        problems.append("no settings record among %s" % got["components"])
    else:
        name, mode = settings_of(bodies[SETTINGS])
        if (name, mode) != (library, 0):
            problems.append("settings name %r mode %d, expected %r mode 0" % (name, mode, library))
    for p in problems:
        print("FAILED:", p)
    if not problems:
        print("%s: returns %s, %s chosen" % (saved, names, library))
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
