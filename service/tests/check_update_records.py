"""The update entry and options records the program handed to the transfer
DLL, decoded from the stand-in's log with struct.

usage: check_update_records.py LOG
"""
import re
import struct
import sys

log = open(sys.argv[1], encoding="latin-1").read()
m = re.search(r"^MakeEntryText size=(\d+) (\d+) entry=([0-9a-f]+) options=([0-9a-f]+) (\d+)$", log, re.M)
assert m, "no MakeEntryText call in the log"
size, one, entry, options, zero = int(m.group(1)), int(m.group(2)), bytes.fromhex(m.group(3)), bytes.fromhex(m.group(4)), int(m.group(5))
assert (size, one, zero) == (256, 1, 0), (size, one, zero)
assert len(entry) == 40 and len(options) == 20, (len(entry), len(options))
kind, name, value, number, z1, z2 = struct.unpack("<I26sIHHH", entry)
expected_name = ("taxdesk-program-file.exe" + ".upd")[:25].encode()
assert kind == 6, kind
assert name == expected_name + b"\0" * (26 - len(expected_name)), name
assert value == 2 and number == 37 and z1 == 0 and z2 == 0, (value, number, z1, z2)
assert struct.unpack("<5I", options) == (3, 0, 2, 0, 0), struct.unpack("<5I", options)
assert log.count("MakeEntryText ") == 1
print("records decode as sent")
