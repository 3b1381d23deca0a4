"""The export stand-in's file: valid against its schema, and listing the one
return the exporter test writes (library F1120, its main form).

usage: check_export_xml.py SCHEMA XML
"""
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET


def main():
    schema, path = sys.argv[1:3]
    xmllint = shutil.which("xmllint")
    if not xmllint:
        print("xmllint is missing (tools/setup.sh installs libxml2-utils)")
        sys.exit(1)
    subprocess.run([xmllint, "--noout", "--schema", schema, path], check=True)
    root = ET.parse(path).getroot()
    returns = root.findall("return")
    got = [(r.get("name"), int(r.get("instances"))) for r in returns]
    if got != [("F1120", 1)]:
        print("returns %s, want [('F1120', 1)]" % got)
        sys.exit(1)
    if int(returns[0].get("bytes")) <= 0:
        print("the return's section is empty")
        sys.exit(1)
    print("the export file is valid and lists the return")


main()
