"""The reference library's stored forms written with struct, read back and
rewritten by the program (forms_probe): the program must decode each field
and write the same bytes."""
import os
import struct
import subprocess
import sys
import tempfile

probe = sys.argv[1]


def text(s):
    b = s.encode("latin-1")
    return struct.pack(">H", len(b)) + b


def item(pos, handle, offset, flag, index, source, title, location):
    return struct.pack(">IIiiiI", pos, handle, offset, flag, index, source) + text(title) + text(location)


def target(kind, topic=None, path=None, key=None):
    if topic is not None:
        return struct.pack(">HH", kind, 1) + text(topic)
    return struct.pack(">HH", kind, 0) + text(path) + key.ljust(8).encode()


def entry(fields, tgt=None):
    return item(*fields) + (struct.pack(">H", 0) if tgt is None else struct.pack(">H", 1) + tgt)


def named(fields, name, tgt=None):
    return entry(fields, tgt) + text(name)


A = (0x00010002, 0xFFFFFFFF, -12, 1, 41, 3, "Schedule L", "Line 15")
B = (7, 8, 0, 0, 0, 0, "", "")
C = (0xFFFFFFFF, 77, 2147483647, 0, -1, 0xFFFFFFFF, "Line 1a. Gross receipts", "")

dump_a = "65538 4294967295 -12 1 41 3|Schedule L|Line 15"
dump_b = "7 8 0 0 0 0||"
dump_c = "4294967295 77 2147483647 0 -1 4294967295|Line 1a. Gross receipts|"

named_list = struct.pack(">H", 3) + named(A, "balance sheet") + named(B, "", target(2, topic="depreciation")) \
    + named(C, "receipts", target(4, path="SCHED#3\\SUB#1", key="AMOUNT"))
named_dump = [dump_a + "|-|balance sheet", dump_b + "|2:1:depreciation:|", dump_c + "|4:0:SCHED#3\\SUB#1:AMOUNT|receipts"]

cases = [
    ("item", item(*A), [dump_a]),
    ("item", item(*B), [dump_b]),
    ("entry", entry(B), [dump_b + "|-"]),
    ("entry", entry(A, target(1, topic="home")), [dump_a + "|1:1:home:"]),
    ("entry", entry(C, target(4, path="MAIN", key="TOTAL")), [dump_c + "|4:0:MAIN:TOTAL"]),
    ("named", named(C, "gross"), [dump_c + "|-|gross"]),
    ("list", struct.pack(">H", 2) + item(*A) + item(*C), [dump_a, dump_c]),
    ("named_list", struct.pack(">H", 0), []),
    ("named_list", named_list, named_dump),
    ("component", struct.pack(">H", 1) + named_list, named_dump),
    ("component", struct.pack(">HH", 1, 0), []),
]

failures = 0
with tempfile.TemporaryDirectory() as tmp:
    for n, (kind, data, dump) in enumerate(cases):
        src = os.path.join(tmp, "in%d" % n)
        dst = os.path.join(tmp, "out%d" % n)
        with open(src, "wb") as f:
            f.write(data)
        run = subprocess.run([probe, kind, src, dst], capture_output=True, text=True, encoding="latin-1")
        lines = run.stdout.splitlines()
        want = dump + ["status 0"]
        with open(dst, "rb") as f:
            back = f.read()
        if run.returncode != 0 or lines != want or back != data:
            failures += 1
            print("case %d (%s) differs" % (n, kind))
            print("  want", want)
            print("  got ", lines)
            print("  bytes equal:", back == data)
print("%d cases, %d failures" % (len(cases), failures))
sys.exit(1 if failures else 0)
