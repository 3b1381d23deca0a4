"""The program's INI file after a start and a close, read with configparser.

Usage: check_ini.py CLOSED_INI EXPECT
EXPECT holds, one a line: the start-up section, the version key, the
version text, the outcome key and the outcome text. The start-up section must
hold the version and the outcome, and the section the driver planted before
the start must be unchanged.
"""
import configparser
import sys


def main():
    ini_path, expect_path = sys.argv[1], sys.argv[2]
    with open(expect_path, encoding="latin-1") as f:
        section, version_key, version, outcome_key, outcome = f.read().split("\n")[:5]
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys keep their case, as the program writes them
    with open(ini_path, encoding="latin-1") as f:
        parser.read_file(f)
    problems = []
    if not parser.has_section(section):
        problems.append(f"no [{section}] section")
    else:
        got = parser.get(section, version_key, fallback=None)
        if got != version:
            problems.append(f"{version_key} is {got!r}, not {version!r}")
        got = parser.get(section, outcome_key, fallback=None)
        if got != outcome:
            problems.append(f"{outcome_key} is {got!r}, not {outcome!r}")
    if not parser.has_section("Other") or dict(parser.items("Other")) != {"kept": "1"}:
        problems.append("the [Other] section changed")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
