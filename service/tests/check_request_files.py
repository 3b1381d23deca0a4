#!/usr/bin/python3
"""Checks the request files of a two-pass transfer, as the service received
them: a header, twelve items one a line, and on the second pass the pack
file's path; the items are the sample return's and the settings' own."""
import sys


def read(path):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    if not text.endswith("\r\n"):
        sys.exit(f"{path}: the last line is not ended")
    return text[:-2].split("\r\n")


def main(pass1, pass2):
    first, second = read(pass1), read(pass2)
    for name, lines, extra in (("pass 1", first, 0), ("pass 2", second, 1)):
        if lines[0] != "TDREQUEST 1":
            sys.exit(f"{name}: header {lines[0]!r}")
        if len(lines) != 13 + extra:
            sys.exit(f"{name}: {len(lines) - 1} lines after the header, not {12 + extra}")
        items = lines[1:13]
        expected = {0: "taxdesk", 1: "2401", 2: "F1120", 3: "1120", 6: "ItemsF1065", 7: "0", 10: "0", 11: "F1065"}
        for i, value in expected.items():
            if items[i] != value:
                sys.exit(f"{name}: item {i + 1} is {items[i]!r}, not {value!r}")
        if extra and not (lines[13].startswith("PACK ") and lines[13].upper().endswith(".TMP")):
            sys.exit(f"{name}: no pack file line: {lines[13]!r}")
    if first[5:7] != ["0", "0"] or second[5:7] != ["R-FIRST", "R-SECOND"]:
        sys.exit(f"the first answer's texts did not reach the second request: {first[5:7]} {second[5:7]}")
    print("request files: 12 items each, the pack file named on pass 2")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
