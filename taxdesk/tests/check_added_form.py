#!/usr/bin/python3
"""Compares a return file the program saved after a form was added with the
file it opened: the saved return holds one more top-level copy of FORM, the
original copies keep their values, and the new copy holds the text TEXT.

    check_added_form.py ORIGINAL SAVED FORM TEXT
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "document", "tests", "python"))
import return_file_reader  # noqa: E402


def copies(ret, form):
    return [i for i in ret["instances"] if i["form"] == form and i["parent"] == 0]


def values(instance):
    return {(v["field"], v["sub"]): v.get("text", v.get("units")) for v in instance["values"] if not v["empty"]}


def main(original_path, saved_path, form, text):
    with open(original_path, "rb") as f:
        before = return_file_reader.read_file(f.read())["returns"][0]
    with open(saved_path, "rb") as f:
        after = return_file_reader.read_file(f.read())["returns"][0]
    old, new = copies(before, form), copies(after, form)
    if len(new) != len(old) + 1:
        print("%s: %d copies before, %d saved" % (form, len(old), len(new)))
        return 1
    old_ids = {i["id"] for i in old}
    kept = [i for i in new if i["id"] in old_ids]
    added = [i for i in new if i["id"] not in old_ids]
    if len(kept) != len(old) or len(added) != 1:
        print("%s: the original copies %s, saved %s" % (form, sorted(old_ids), sorted(i["id"] for i in new)))
        return 1
    for o in old:
        k = [i for i in kept if i["id"] == o["id"]][0]
        lost = [key for key, value in values(o).items() if values(k).get(key) != value]
        if lost:
            print("%s copy %d lost %s" % (form, o["id"], lost))
            return 1
    copy_numbers = [i["copy"] for i in new]
    if len(set(copy_numbers)) != len(copy_numbers):
        print("%s: copy numbers %s repeat" % (form, copy_numbers))
        return 1
    got = [v.get("text") for v in added[0]["values"] if not v["empty"] and "text" in v]
    if text not in got:
        print("the new %s holds %r, not %r" % (form, got, text))
        return 1
    print("%s: copy %d added (id %d) holding %r" % (form, added[0]["copy"], added[0]["id"], text))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
