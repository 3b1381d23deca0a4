#!/usr/bin/python3
"""Checks the resource compiler's output with a reader of its own.

check_rescompile.py COMPILER DATA_FOLDER SCRATCH_FOLDER
"""
import os
import struct
import subprocess
import sys


def read_indexed_file(data):
    """Items of an indexed resource file as [(type, sub, bytes)], checking the layout."""
    assert data[:4] == b"XPRF", "magic"
    assert data[4] in (0, 1), "order byte"
    assert data[5:10] == bytes([1, 16, 12, 10, 0]), "fixed header bytes"
    e = ">" if data[4] else "<"
    types, count = struct.unpack(e + "HI", data[10:16])
    start = 16 + 12 * count
    items, previous, packed = [], (0, 0), start
    for i in range(count):
        t, s, offset, length = struct.unpack(e + "HHII", data[16 + 12 * i:28 + 12 * i])
        assert (t, s) > previous, "keys ascending at entry %d" % i
        previous = (t, s)
        assert offset == packed, "entry %d at %d, expected packed at %d" % (i, offset, packed)
        total, size = struct.unpack(e + "II", data[offset:offset + 8])
        assert total == length == size + 10, "item head of entry %d" % i
        assert data[offset + 8:offset + 10] == b"\0\0", "head bytes 8 and 9"
        items.append((t, s, data[offset + 10:offset + total]))
        packed += length
    assert packed == len(data), "file ends behind the last item"
    assert types == len({t for t, _, _ in items}), "type count"
    return items


def main():
    compiler, data_folder, scratch = sys.argv[1:4]
    os.makedirs(scratch, exist_ok=True)
    output = os.path.join(scratch, "sample.res")
    if os.path.exists(output):
        os.remove(output)
    subprocess.run([compiler, os.path.join(data_folder, "sample.rsrc"), output], check=True)
    with open(output, "rb") as f:
        got = read_indexed_file(f.read())
    expected = []
    with open(os.path.join(data_folder, "sample.expected")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            parts = line.split()
            expected.append((int(parts[0]), int(parts[1]),
                             bytes.fromhex(parts[2]) if len(parts) > 2 else b""))
    if got != expected:
        print("items differ:\n got      %r\n expected %r" % (got, expected))
        return 1

    # A faulty source names its line and leaves no output.
    bad_output = os.path.join(scratch, "bad.res")
    if os.path.exists(bad_output):
        os.remove(bad_output)
    bad = os.path.join(data_folder, "bad.rsrc")
    run = subprocess.run([compiler, bad, bad_output], capture_output=True, text=True)
    want = bad + ":3: word value out of range: 70000\n"
    if run.returncode != 1 or run.stderr != want or os.path.exists(bad_output):
        print("faulty source: exit %d, stderr %r (expected %r), output left: %s"
              % (run.returncode, run.stderr, want, os.path.exists(bad_output)))
        return 1
    print("rescompile output checks out: %d items" % len(got))
    return 0


if __name__ == "__main__":
    sys.exit(main())
