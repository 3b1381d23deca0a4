"""The export file the print driver test had the export DLL's stand-in write
for the sample 1120: valid against the stand-in's schema, one return F1120
whose instance elements agree with its instance count, and the main form's
values as the sample holds them.

usage: check_export.py SCHEMA XML
"""
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

# Form 1120 page 1: field number (by its order in the form source) and the
# value the sample holds.
WANT = {
    1: ("7", "NORTHWIND TRADING CORPORATION"),
    10: ("10", "2450000"),
    12: ("10", "2415000"),
}


def fail(text):
    print(text)
    sys.exit(1)


def main():
    schema, path = sys.argv[1:3]
    xmllint = shutil.which("xmllint")
    if not xmllint:
        fail("xmllint is missing (tools/setup.sh installs libxml2-utils)")
    subprocess.run([xmllint, "--noout", "--schema", schema, path], check=True)
    root = ET.parse(path).getroot()
    returns = root.findall("return")
    if [r.get("name") for r in returns] != ["F1120"]:
        fail("returns %s, want F1120 alone" % [r.get("name") for r in returns])
    ret = returns[0]
    instances = ret.findall("instance")
    if len(instances) != int(ret.get("instances")):
        fail("%d instance elements for a count of %s" % (len(instances), ret.get("instances")))
    main_forms = [i for i in instances if i.get("form") == "F1120"]
    if len(main_forms) != 1:
        fail("%d instances of the main form" % len(main_forms))
    values = {}
    for v in main_forms[0].findall("value"):
        values[int(v.get("field"))] = (v.get("type"), v.text or "")
    for field, want in WANT.items():
        if values.get(field) != want:
            fail("field %d is %s, want %s" % (field, values.get(field), want))
    print("the export holds the sample's %d instances and its values" % len(instances))


main()
