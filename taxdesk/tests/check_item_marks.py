#!/usr/bin/python3
"""Checks the navigation list kept in saved return files: in each file the
rows of the codes given as marked carry the left mark (0x10), the others
given do not.

    check_item_marks.py FILE MARKED,... UNMARKED,... [FILE MARKED UNMARKED]...
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "document", "tests", "python"))
import return_file_reader  # noqa: E402

TABLE = "ItemTableComponent"
RECORD = 30


def list_rows(body):
    """(kind, flags, code) of each row in order: u16 count, u16 entries,
    u16 free head, u32 block size, the entries (4 bytes each), a u16 slot
    per record of the block, then the block of 30-byte records."""
    count, entries, _free, block = struct.unpack_from("<HHHI", body, 0)
    at = 10 + 4 * entries
    capacity = block // RECORD
    slots = struct.unpack_from("<%dH" % capacity, body, at)
    records = body[at + 2 * capacity:at + 2 * capacity + block]
    rows = []
    for p in range(count):
        r = records[slots[p] * RECORD:(slots[p] + 1) * RECORD]
        rows.append((r[0], r[1], r[2] | r[3] << 8))
    return rows


def codes(text):
    return [int(c) for c in text.split(",") if c]


def check(path, marked, unmarked):
    bodies = {}
    try:
        with open(path, "rb") as f:
            return_file_reader.read_file(f.read(), bodies)
    except (OSError, return_file_reader.FormatError) as e:
        return ["%s: %s" % (path, e)]
    if TABLE not in bodies:
        return ["%s: no navigation list" % path]
    flags = {}
    for kind, flag, code in list_rows(bodies[TABLE]):
        if kind in (0, 1):
            flags.setdefault(code, flag)
    problems = []
    for code, want in [(c, True) for c in marked] + [(c, False) for c in unmarked]:
        if code not in flags:
            problems.append("%s: no row of %d" % (path, code))
        elif bool(flags[code] & 0x10) != want:
            problems.append("%s: the row of %d is %s" % (path, code, "unmarked" if want else "marked"))
    return problems


def main(args):
    problems = []
    for i in range(0, len(args), 3):
        problems += check(args[i], codes(args[i + 1]), codes(args[i + 2]))
    for p in problems:
        print("FAILED:", p)
    if not problems:
        print("marks as expected in", ", ".join(args[0::3]))
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) < 4 or (len(sys.argv) - 1) % 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
