#!/usr/bin/python3
"""Writes every RT_DIALOG resource of a compiled .res file to its own file in
a folder (the template reader's fuzz corpus): res_dialogs.py file.res folder."""
import struct
import sys
from pathlib import Path


def read_name(data, pos):
    first = struct.unpack_from("<H", data, pos)[0]
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    chars = []
    while True:
        unit = struct.unpack_from("<H", data, pos)[0]
        pos += 2
        if unit == 0:
            return "".join(chars), pos
        chars.append(chr(unit))


def main():
    data = Path(sys.argv[1]).read_bytes()
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    pos = 0
    while pos + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, pos)
        rtype, p = read_name(data, pos + 8)
        name, p = read_name(data, p)
        body = data[pos + header:pos + header + size]
        if rtype == 5:
            (out / f"dialog_{name}").write_bytes(body)
        pos += header + size
        pos = (pos + 3) & ~3


main()
