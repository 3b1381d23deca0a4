"""The program's INI file after a start and a close, read with configparser.

Usage: check_ini.py CLOSED_INI EXPECT
EXPECT holds, one a line: the start-up section, the version key, the
version text, the outcome key and the outcome text. The start-up section must
hold the version and the outcome, and the section the driver planted before
the start must be unchanged.

Usage: check_ini.py --values INI EXPECT
EXPECT holds a section on its first line, then KEY=VALUE lines that the
section must hold.
"""
import configparser
import sys


def report(problems):
    for p in problems:
        print(p)
    return 1 if problems else 0


def read_ini(ini_path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys keep their case, as the program writes them
    with open(ini_path, encoding="latin-1") as f:
        parser.read_file(f)
    return parser


def check_values(ini_path, expect_path):
    with open(expect_path, encoding="latin-1") as f:
        lines = [line for line in f.read().split("\n") if line]
    section, wanted = lines[0], [line.split("=", 1) for line in lines[1:]]
    parser = read_ini(ini_path)
    problems = []
    if not parser.has_section(section):
        problems.append(f"no [{section}] section")
    else:
        for key, value in wanted:
            got = parser.get(section, key, fallback=None)
            if got != value:
                problems.append(f"{key} is {got!r}, not {value!r}")
    return report(problems)


def main():
    if sys.argv[1] == "--values":
        return check_values(sys.argv[2], sys.argv[3])
    ini_path, expect_path = sys.argv[1], sys.argv[2]
    with open(expect_path, encoding="latin-1") as f:
        section, version_key, version, outcome_key, outcome = f.read().split("\n")[:5]
    parser = read_ini(ini_path)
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
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
