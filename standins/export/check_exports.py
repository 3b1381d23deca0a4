"""The export stand-in exports exactly the names export/ExportCalls.h gives.

usage: check_exports.py OBJDUMP HEADER TDEXPORT.DLL
"""
import re
import subprocess
import sys


def main():
    objdump, header, dll = sys.argv[1:4]
    text = open(header, encoding="ascii").read()
    want = sorted(re.findall(r'#define TD_EXPORT_(?!DLL_NAME)\w+ "(\w+)"', text))
    out = subprocess.run([objdump, "-p", dll], check=True, capture_output=True, text=True).stdout
    table = out.split("[Ordinal/Name Pointer] Table", 1)
    got = []
    for line in (table[1].splitlines()[1:] if len(table) == 2 else []):
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)$", line)
        if not m:
            break
        got.append(m.group(1))
    if not want or sorted(got) != want:
        print("%s: exports %s, header names %s" % (dll, sorted(got), want))
        sys.exit(1)
    print("exports match the header")


main()
