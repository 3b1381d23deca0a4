"""The file list the module sent equals the list computed here over the same
folders: the program folder's TDINFO.TXT, then every DATAINFO.TXT of the data
folders' trees (each folder before its sub-folders, these in name order), the
first 100 bytes of each up to a NUL, joined by "|" while the text stays under
4096 characters, CR LF and tab replaced by a space.

usage: check_file_list.py SENT FOLDERS (paths in the Windows form, read through Wine's Z: drive)
"""
import os
import sys


def host(path):
    path = path.strip()
    if path[:2].upper() == "Z:":
        path = path[2:]
    return path.replace("\\", "/")


def walk(folder, noted):
    f = os.path.join(folder, "DATAINFO.TXT")
    if os.path.isfile(f):
        noted.append(f)
    subs = sorted(d for d in os.listdir(folder) if os.path.isdir(os.path.join(folder, d)))
    for d in subs:
        walk(os.path.join(folder, d), noted)


def main():
    sent = open(sys.argv[1], "rb").read().decode("latin-1")
    lines = [l for l in open(sys.argv[2], encoding="latin-1").read().splitlines() if l]
    program, folders = host(lines[0]), [host(l) for l in lines[1:]]
    files = [os.path.join(program, "TDINFO.TXT")]
    for folder in folders:
        walk(folder, files)
    text = ""
    for path in files:
        data = open(path, "rb").read()[:100].split(b"\0")[0].decode("latin-1")
        if not text:
            text = data
        elif len(text) + 1 + len(data) < 4096:
            text += "|" + data
    text = text.replace("\r\n", " ").replace("\t", " ")
    assert len(text) < 4096
    assert "|tiny" in text
    if sent != text:
        print("sent:     %r\nexpected: %r" % (sent[:300], text[:300]))
        sys.exit(1)
    print("the sent list equals the computed one (%d characters)" % len(text))


main()
