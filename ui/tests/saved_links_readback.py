#!/usr/bin/python3
"""Reads the saved library links file the Win32 test left with Python's INI
reader and compares it with the test's fixture libraries."""
import configparser
import sys

path = sys.argv[1]
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
with open(path, encoding="ascii") as f:
    ini.read_file(f)

expected = {
    "Links": {"Stamp": "4711", "Format": "1"},
    "M": {"Count": "2", "Link0": "A", "Link1": "B"},
    "A": {"Count": "1", "Link0": "C", "Text": "Back to library A"},
    "B": {"Count": "0", "Text": "Move to library B"},
    "C": {"Count": "1", "Link0": "A", "Text": "Move to library C"},
}
got = {s: dict(ini[s]) for s in ini.sections()}
if got != expected:
    print("saved links differ:\n got      %r\n expected %r" % (got, expected))
    sys.exit(1)
print("1 passed, 0 failed")
