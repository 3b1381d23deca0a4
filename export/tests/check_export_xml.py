"""The export stand-in's file: valid against its schema, and listing the one
return the exporter test writes (library F1120, its main form) with the
name it stored there (a text value, type 7).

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
    instances = returns[0].findall("instance")
    if len(instances) != 1:
        print("%d instances, want the main form's one" % len(instances))
        sys.exit(1)
    texts = [(v.text, v.get("type")) for v in instances[0].findall("value")]
    if ("Harbor Freight & Co", "7") not in texts:
        print("the main form's values %s lack the stored name" % texts)
        sys.exit(1)
    print("the export file is valid and lists the return with its values")


main()
