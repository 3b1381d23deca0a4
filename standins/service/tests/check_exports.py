"""The stand-in DLLs export exactly the names service/ServiceExports.h gives.

usage: check_exports.py OBJDUMP HEADER TDXFER.DLL TDSVCUI.DLL TDSVCHLP.DLL
"""
import re
import subprocess
import sys


def header_names(path, prefix):
    text = open(path, encoding="ascii").read()
    return sorted(re.findall(r'#define %s_\w+ "(\w+)"' % prefix, text))


def exported(objdump, dll):
    out = subprocess.run([objdump, "-p", dll], check=True, capture_output=True, text=True).stdout
    table = out.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) < 2:
        return []
    names = []
    for line in table[1].splitlines()[1:]:
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)$", line)
        if not m:
            break
        names.append(m.group(1))
    return sorted(names)


def main():
    objdump, header, xfer, ui, helper = sys.argv[1:6]
    failures = 0
    for dll, prefix in ((xfer, "TD_XFER"), (ui, "TD_SVCUI"), (helper, "TD_SVCHELP")):
        want = header_names(header, prefix)
        got = exported(objdump, dll)
        if not want or want != got:
            print("%s: exports %s, header names %s" % (dll, got, want))
            failures += 1
    if failures:
        sys.exit(1)
    print("exports match the header")


main()
