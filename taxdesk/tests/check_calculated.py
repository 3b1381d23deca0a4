#!/usr/bin/python3
"""Compares a return file the program saved after opening it with the file it
opened: every value of the original is still there, and the main form of the
first return holds non-empty values that the original left blank (the lines
the calculations filled).

    check_calculated.py ORIGINAL SAVED
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "document", "tests", "python"))
import return_file_reader  # noqa: E402


def filled(instance):
    out = {}
    for v in instance["values"]:
        if v["empty"]:
            continue
        value = v.get("text", v.get("units"))
        if value in ("", 0, None):
            continue
        out[(v["field"], v["sub"])] = value
    return out


def main(original_path, saved_path):
    with open(original_path, "rb") as f:
        original = return_file_reader.read_file(f.read())
    with open(saved_path, "rb") as f:
        saved = return_file_reader.read_file(f.read())
    if not original["returns"] or not saved["returns"]:
        print("no return")
        return 1
    before, after = original["returns"][0], saved["returns"][0]
    if before["name"] != after["name"]:
        print("return %s saved as %s" % (before["name"], after["name"]))
        return 1
    main_before, main_after = before["instances"][0], after["instances"][0]
    old, new = filled(main_before), filled(main_after)
    lost = [k for k in old if k not in new]
    if lost:
        print("values lost on the main form: %s" % lost)
        return 1
    added = sorted(k for k in new if k not in old)
    print("%s: %d values filled by the calculations: %s" % (main_after["form"], len(added), added[:20]))
    return 0 if added else 1


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
