#!/usr/bin/python3
"""An independent reader of the document file form (document/DocumentFormat.md),
written from that text: it checks a return file's header, sections and CRC-32s,
its index against its return sections, every instance record and its values,
and prints what it read as JSON.

    return_file_reader.py FILE                 prints the file's contents
    return_file_reader.py --fixture PROGRAM DIR
        runs PROGRAM DIR/fixture.tdr (through $FIXTURE_RUNNER when set, the
        Wine wrapper for a Win32 program), which writes a return file and
        prints what it put in it (JSON); reads the file and compares
    return_file_reader.py --sample FILE SAMPLE
        reads a built sample return and checks it against the sample's text

Exit status 0 when the file reads and agrees, 1 otherwise.
"""
import json
import os
import struct
import subprocess
import sys
import zlib

TEXT_CODES = {7, 8, 9, 21}
KNOWN_CODES = set(range(1, 24))


class FormatError(Exception):
    pass


class Reader:
    def __init__(self, data, where):
        self.data = data
        self.pos = 0
        self.where = where

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise FormatError("%s: %d bytes wanted at %d of %d" % (self.where, n, self.pos, len(self.data)))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def i64(self):
        return struct.unpack(">q", self.take(8))[0]

    def left(self):
        return len(self.data) - self.pos


def is_text(code):
    return code in TEXT_CODES or code not in KNOWN_CODES


def read_values(r):
    values = []
    for _ in range(r.u16()):
        field, sub, code, attributes, state, link, empty = r.u16(), r.u16(), r.u8(), r.u8(), r.u16(), r.u16(), r.u8()
        if empty > 1:
            raise FormatError("%s: empty flag %d" % (r.where, empty))
        v = {"field": field, "sub": sub, "code": code, "state": state, "link": link, "empty": bool(empty)}
        if is_text(code):
            n = r.u16()
            if n > 1024:
                raise FormatError("%s: a text of %d bytes" % (r.where, n))
            v["text"] = r.take(n).decode("latin-1")
        else:
            v["units"] = r.i64()
        values.append(v)
    return values


def read_component_block(block, where, fields, bodies=None):
    """The class names of a component block's records; with `bodies`, a dict
    that gets each name's body (the bytes after the name and field words)."""
    r = Reader(block, where)
    marks = r.u16()
    if marks % 2:
        raise FormatError("%s: an odd number of marks" % where)
    offsets = [r.u32() for _ in range(marks)]
    names = []
    for k in range(0, marks, 2):
        start, end = offsets[k], offsets[k + 1]
        if not (r.pos <= start <= end <= len(block)):
            raise FormatError("%s: record %d outside its block" % (where, k // 2))
        rec = Reader(block[start:end], where)
        if rec.u8() != 0xCC:
            raise FormatError("%s: a component record without its tag" % where)
        n = rec.u8()
        if n > 100:
            raise FormatError("%s: a class name of %d" % (where, n))
        name = rec.take(n).decode("latin-1")
        if fields:
            field, _sub = rec.u16(), rec.u16()
            if field == 0:
                raise FormatError("%s: a field component of field 0" % where)
        names.append(name)
        if bodies is not None:
            bodies[name] = rec.data[rec.pos:]
    return names


def read_return_body(body, name):
    r = Reader(body, "return " + name)
    last_id, options, count = r.u32(), r.u16(), r.u16()
    instances, ids = [], set()
    for k in range(count):
        if r.u8() != 0xCA:
            raise FormatError("return %s: record %d without its tag" % (name, k))
        length = r.u32()
        rec = Reader(r.take(length), "return %s record %d" % (name, k))
        form = rec.take(8).decode("latin-1").rstrip()
        copy, iid, parent, flags = rec.u16(), rec.u32(), rec.u32(), rec.u16()
        rec.take(8)  # parent field and sub-position, current position
        if iid == 0 or iid in ids or iid > last_id:
            raise FormatError("return %s: instance id %d (last %d)" % (name, iid, last_id))
        if parent and parent not in ids:
            raise FormatError("return %s: %s before its parent %d" % (name, form, parent))
        ids.add(iid)
        values = read_values(rec)
        blocks = []
        while rec.left():
            tag, n = rec.u8(), rec.u32()
            block = rec.take(n)
            if tag in (0xD1, 0xD2):
                blocks += read_component_block(block, "instance %d components" % iid, tag == 0xD2)
        instances.append({"form": form, "copy": copy, "id": iid, "parent": parent, "values": values,
                          "components": blocks})
    components = read_component_block(body[r.pos:], "return %s components" % name, False) if r.left() else []
    return {"last_id": last_id, "options": options, "count": count, "instances": instances,
            "components": components}


def read_file(data, component_bodies=None):
    """What the file holds; `component_bodies` (a dict) gets the bodies of
    the file-scope components by class name."""
    r = Reader(data, "header")
    if r.take(4) != b"TDOC":
        raise FormatError("not a document file")
    if r.take(2) != b"\x01\x02":
        raise FormatError("a byte order this reader does not take")
    version = r.u16()
    if version != 2:
        raise FormatError("version %d" % version)
    stamp = r.u32()
    if r.take(8) != b"TAXDESK ":
        raise FormatError("header name")
    r.u16()
    if (r.u8(), r.u8()) != (95, 69):
        raise FormatError("header values")
    declared = r.u16()
    sections = []
    while True:
        if r.data[r.pos:r.pos + 2] == b"\xC1\xC1":
            r.take(2)
            break
        tag, n = r.u8(), r.u8()
        if n > 64:
            raise FormatError("a section name of %d" % n)
        name = r.take(n).decode("latin-1")
        length = r.u32()
        body = r.take(length)
        crc = r.u32()
        if zlib.crc32(body) & 0xFFFFFFFF != crc:
            raise FormatError("section %02X %r: CRC-32 %08X, stored %08X" % (tag, name, zlib.crc32(body), crc))
        sections.append((tag, name, body))
    if r.left():
        raise FormatError("%d bytes after the end marker" % r.left())
    if not sections or sections[0][0] != 0xC7:
        raise FormatError("no index section first")
    ix = Reader(sections[0][2], "index")
    index = []
    for _ in range(ix.u16()):
        n = ix.u8()
        index.append({"name": ix.take(n).decode("latin-1"), "instances": ix.u16(), "stamp": ix.u32()})
    if ix.left():
        raise FormatError("index: bytes after its entries")
    tags = [s[0] for s in sections]
    if tags.count(0xCE) != 1 or [s for s in sections if s[0] == 0xCE][0][1] != "*COMMON":
        raise FormatError("no common section")
    if tags.count(0xCD) > 1:
        raise FormatError("two component sections")
    returns = [(s[1], s[2]) for s in sections if s[0] == 0xD0]
    if [e["name"] for e in index] != [n for n, _ in returns]:
        raise FormatError("index %s, sections %s" % ([e["name"] for e in index], [n for n, _ in returns]))
    if declared != len(returns):
        raise FormatError("the header counts %d returns, the file holds %d" % (declared, len(returns)))
    out = {"stamp": stamp, "returns": []}
    for entry, (name, body) in zip(index, returns):
        ret = read_return_body(body, name)
        if ret["count"] != entry["instances"]:
            raise FormatError("return %s: the index counts %d instances, the section %d" %
                              (name, entry["instances"], ret["count"]))
        ret["name"] = name
        out["returns"].append(ret)
    components = [s for s in sections if s[0] == 0xCD]
    out["components"] = (read_component_block(components[0][2], "file components", False, component_bodies)
                         if components else [])
    return out


def check_fixture(program, folder):
    path = folder + "/fixture.tdr"
    runner = os.environ.get("FIXTURE_RUNNER")
    done = subprocess.run(([runner] if runner else []) + [program, path], stdout=subprocess.PIPE, check=True)
    expected = json.loads(done.stdout)
    with open(path, "rb") as f:
        got = read_file(f.read())
    problems = []
    if [r["name"] for r in got["returns"]] != [r["name"] for r in expected["returns"]]:
        problems.append("returns %s, expected %s" % ([r["name"] for r in got["returns"]],
                                                     [r["name"] for r in expected["returns"]]))
    for want, have in zip(expected["returns"], got["returns"]):
        shape = [[i["form"], i["copy"], i["id"], i["parent"]] for i in have["instances"]]
        if sorted(shape) != sorted(want["instances"]):
            problems.append("%s: instances %s, expected %s" % (want["name"], shape, want["instances"]))
        for v in want["values"]:
            form, copy, field, sub = v["form"], v["copy"], v["field"], v["sub"]
            found = [x for i in have["instances"] if i["form"] == form and i["copy"] == copy
                     for x in i["values"] if x["field"] == field and x["sub"] == sub]
            key = "text" if "text" in v else "units"
            if len(found) != 1 or found[0].get(key) != v[key]:
                problems.append("%s %s#%d field %d[%d]: %s, expected %r" % (want["name"], form, copy, field, sub,
                                                                          found, v[key]))
    if got["components"] != expected["components"]:
        problems.append("file components %s, expected %s" % (got["components"], expected["components"]))
    for p in problems:
        print("FAILED:", p)
    if not problems:
        print("fixture: %d returns, %d instances read and equal" %
              (len(got["returns"]), sum(len(r["instances"]) for r in got["returns"])))
    return 1 if problems else 0


def quoted_values(lines):
    """The quoted values of a sample's value lines (FORM.FIELD = "TEXT")."""
    texts = []
    for line in lines:
        line = line.strip()
        if line.startswith("#") or "=" not in line:
            continue
        value = line.split("=", 1)[1].strip()
        if not value.startswith('"'):
            continue
        text, k = "", 1
        while k < len(value) and value[k] != '"':
            if value[k] == "\\" and k + 1 < len(value):
                k += 1
            text += value[k]
            k += 1
        texts.append(text)
    return texts


def check_sample(path, sample):
    with open(sample, encoding="utf-8") as f:
        lines = f.read().splitlines()
    library = next(l.split()[1] for l in lines if l.startswith("library "))
    texts = quoted_values(lines)
    with open(path, "rb") as f:
        got = read_file(f.read())
    problems = []
    if [r["name"] for r in got["returns"]] != [library]:
        problems.append("returns %s, expected [%s]" % ([r["name"] for r in got["returns"]], library))
    stored = {v["text"] for r in got["returns"] for i in r["instances"] for v in i["values"] if "text" in v}
    for t in texts:
        if t not in stored:
            problems.append("the text %r of the sample is not in the file" % t)
    for p in problems:
        print("FAILED:", p)
    if not problems:
        print("sample %s: %d instances, %d texts found" % (library, got["returns"][0]["count"], len(texts)))
    return 1 if problems else 0


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "--fixture":
            return check_fixture(argv[2], argv[3])
        if len(argv) == 4 and argv[1] == "--sample":
            return check_sample(argv[2], argv[3])
        if len(argv) == 2:
            with open(argv[1], "rb") as f:
                json.dump(read_file(f.read()), sys.stdout, indent=1)
            return 0
    except FormatError as e:
        print("FAILED:", e)
        return 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
