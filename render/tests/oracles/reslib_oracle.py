#!/usr/bin/python3
"""Reads taxres.dll's resources with a reader of its own (the PE resource
directory) and checks them against the library's sources: style table 1505
word for word against taxres.rc, every bitmap against its .BMP file.

    reslib_oracle.py TAXRES_DLL RESLIB_SOURCE_DIR
"""
import os
import re
import struct
import sys

RT_BITMAP, RT_RCDATA = 2, 10


def resources(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    rsrc_rva = struct.unpack_from("<I", data, opt + 96 + 2 * 8)[0]
    table = opt + optional
    spans = []
    for i in range(sections):
        s = table + 40 * i
        vsize, va, rawsize, rawptr = struct.unpack_from("<IIII", data, s + 8)
        spans.append((va, max(vsize, rawsize), rawptr))

    def offset(rva):
        for va, size, raw in spans:
            if va <= rva < va + size:
                return rva - va + raw
        raise ValueError("rva %x outside every section" % rva)

    base = offset(rsrc_rva)

    def directory(at):
        named, ids = struct.unpack_from("<HH", data, base + at + 12)
        for k in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + at + 16 + 8 * k)
            yield name, target

    out = {}
    for rtype, t1 in directory(0):
        for rid, t2 in directory(t1 & 0x7FFFFFFF):
            for _lang, t3 in directory(t2 & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + t3)
                out[(rtype, rid)] = data[offset(rva):offset(rva) + size]
    return out


def rc_words(source, ident):
    """The words of RCDATA ident as taxres.rc writes them, macros resolved."""
    macros = {}
    for line in open(os.path.join(os.path.dirname(source), "styletable.h")):
        m = re.match(r"#define (\w+) (\w+)", line)
        if m:
            macros[m.group(1)] = int(m.group(2), 0)
    text = open(source).read()
    m = re.search(r"^%d RCDATA \{(.*?)\}" % ident, text, re.S | re.M)
    assert m, "RCDATA %d not in %s" % (ident, source)
    words = []
    for token in re.findall(r'L"[^"]*"|\w+', m.group(1)):
        if token.startswith('L"'):
            words.extend(ord(c) for c in token[2:-1])
        else:
            words.append(macros[token] if token in macros else int(token, 0))
    return words


def main():
    dll, src = sys.argv[1], sys.argv[2]
    res = resources(dll)
    failures = 0
    data = res.get((RT_RCDATA, 1505))
    words = list(struct.unpack("<%dH" % (len(data) // 2), data)) if data else []
    want = rc_words(os.path.join(src, "taxres.rc"), 1505)
    if words != want:
        print("style table 1505 differs:\n dll %s\n src %s" % (words, want))
        failures += 1
    for line in open(os.path.join(src, "taxres.rc")):
        m = re.match(r'(\d+) BITMAP "([^"]+)"', line)
        if not m:
            continue
        ident, name = int(m.group(1)), m.group(2)
        bmp = open(os.path.join(src, name), "rb").read()
        packed = res.get((RT_BITMAP, ident))
        if packed != bmp[14:]:
            print("bitmap %d differs from %s" % (ident, name))
            failures += 1
    print("%d resources read, %d failures" % (len(res), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
