#!/usr/bin/python3
"""Checks taxdesk.exe from outside with pefile: a 32-bit GUI program whose
resources hold the menus, accelerators, toolbar, icons, pictures, style
table, sound, dialogs and texts the shell loads, and whose imports are
system DLLs and the retrieval engine beside the program.

    check_exe.py PATH/taxdesk.exe
"""
import struct
import sys

import pefile

RT = pefile.RESOURCE_TYPE
ALLOWED_IMPORTS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
    "shell32.dll", "user32.dll", "winspool.drv", "winmm.dll", "ole32.dll", "oleaut32.dll",
    "version.dll", "shlwapi.dll", "uuid.dll", "ws2_32.dll", "imm32.dll", "msimg32.dll",
    "msvfw32.dll",
}
# DLLs of the program's own folder that it import-links.
PROGRAM_IMPORTS = {"reteng32.dll"}


def resources(pe):
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        key = kind.id if kind.id is not None else str(kind.name)
        found[key] = {}
        for item in kind.directory.entries:
            lang = item.directory.entries[0]
            found[key][item.id if item.id is not None else str(item.name)] = pe.get_data(
                lang.data.struct.OffsetToData, lang.data.struct.Size)
    return found


def strings(table):
    texts = {}
    for block, data in table.items():
        pos = 0
        for i in range(16):
            (n,) = struct.unpack_from("<H", data, pos)
            pos += 2
            if n:
                texts[(block - 1) * 16 + i] = data[pos:pos + 2 * n].decode("utf-16-le")
            pos += 2 * n
    return texts


def main(path):
    pe = pefile.PE(path)
    problems = []
    if pe.FILE_HEADER.Machine != 0x14C:
        problems.append("not an i386 program")
    if pe.OPTIONAL_HEADER.Subsystem != 2:
        problems.append("not a GUI program")
    res = resources(pe)
    wanted = {
        RT["RT_MENU"]: [30000, 30001], RT["RT_ACCELERATOR"]: [30001], RT["RT_BITMAP"]: [30001, 10103] + list(range(10001, 10007)),
        RT["RT_GROUP_ICON"]: [8000, 10007], RT["RT_RCDATA"]: [30000, 5650], RT["RT_DIALOG"]: [8000, 10001, 10003, 10008, 25703],
        "WAVE": [30002],
    }
    for kind, ids in wanted.items():
        for i in ids:
            if i not in res.get(kind, {}):
                problems.append("resource %s %s is missing" % (kind, i))
    buttons = res.get(RT["RT_RCDATA"], {}).get(30000, b"")
    tokens = struct.unpack("<%dH" % (len(buttons) // 2), buttons)
    if 0xFFFF not in tokens or tokens.index(0xFFFF) == 0:
        problems.append("RCDATA 30000 holds no buttons ended by 0xFFFF")
    texts = strings(res.get(RT["RT_STRING"], {}))
    for i in [9042, 10508, 10591, 10593, 10594, 10618, 10619, 10620, 10621, 10622, 10627, 10628, 10630,
              10631, 10637, 10642, 10643, 20504, 21501, 0xE000, 10573, 10578, 20697,
              10509, 10510, 10542, 10543, 10544, 10545, 20688, 20689]:
        if not texts.get(i):
            problems.append("text %d is missing" % i)
    if texts.get(21501, "").lower() != "taxres.dll":
        problems.append("text 21501 does not name taxres.dll")
    for i in [10630, 10631, 10542, 10543]:
        if "%1" not in texts.get(i, ""):
            problems.append("text %d has no placeholder" % i)
    imported = set()
    for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        name = entry.dll.decode().lower()
        imported.add(name)
        if name not in ALLOWED_IMPORTS | PROGRAM_IMPORTS and not name.startswith("api-ms-win-"):
            problems.append("imports %s" % name)
    for name in sorted(PROGRAM_IMPORTS - imported):
        problems.append("does not import %s" % name)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
