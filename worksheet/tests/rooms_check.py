#!/usr/bin/env python3
"""The worksheet's rooms call one way: a room includes the headers of its
own room, of the rooms below it and the shared headers at the top, never
a header of a room above it. At the top, only the library's entry (its
files below) includes the rooms' headers; no room includes the entry's.
Nor does a header declare a function that only a room above it defines,
which would let its includers call up without including anything above.

    rooms_check.py WORKSHEET-DIR     exit 1 and a line for each wrong include
"""
import os
import re
import sys

# From the bottom up; rooms on one floor may include each other's headers.
FLOORS = [["cells"], ["format"], ["expr"], ["grid"], ["commands"], ["documents", "loading"]]
FLOOR = {room: n for n, rooms in enumerate(FLOORS, 1) for room in rooms}
TOP = ""  # the library's entry and what every room shares
# The document record belongs to the cell store, the lowest room; the shared
# records at the top hold it, so it may include no header of the library.
RECORD = "cells/docrecord.h"
ENTRY = {"seams.h", "init.cpp", "exports.cpp", "table.cpp", "cellentries.cpp", "columninfo.cpp", "fileentries.cpp",
         "settings.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# A function defined at the start of a line, its body opening before any ';'.
DEFINITION = re.compile(r"^(?!static\b|namespace\b|using\b|typedef\b|return\b)[A-Za-z_][\w:<>,*& ]*?\b([A-Za-z_]\w*)\(")
CALLED = re.compile(r"\b([A-Za-z_]\w*)\s*\(")


def sources(root):
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if d not in ("tests", "data")]
        for name in names:
            if name.endswith((".cpp", ".h", ".inl")):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root)


def room_of(path):
    parts = path.split(os.sep)
    return parts[0] if len(parts) > 1 else TOP


def defined_functions(text):
    """Names of the functions a source file defines outside its unnamed namespaces."""
    names, unnamed = set(), 0
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if re.match(r"^namespace\s*\{", line):
            unnamed += 1
        elif unnamed and re.match(r"^\}\s*//\s*namespace", line):
            unnamed -= 1
        elif not unnamed:
            m = DEFINITION.match(line)
            if m:
                rest = "\n".join(lines[i:i + 8])
                brace, semicolon = rest.find("{"), rest.find(";")
                if brace != -1 and (semicolon == -1 or brace < semicolon):
                    names.add(m.group(1))
    return names


def upward_declarations(root, files):
    rooms_defining = {}
    for path in files:
        room = room_of(path)
        if path.endswith(".cpp") and room != TOP:
            with open(os.path.join(root, path), encoding="utf-8") as f:
                for name in defined_functions(f.read()):
                    rooms_defining.setdefault(name, set()).add(room)
    faults = []
    for path in sorted(files):
        room = room_of(path)
        if not path.endswith(".h") or os.path.basename(path) in ENTRY or os.path.basename(path) == "entries.h":
            continue
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = re.sub(r"//.*", "", f.read())
        for name in sorted(set(CALLED.findall(text))):
            for other in sorted(rooms_defining.get(name, ())):
                if room == TOP or FLOOR[other] > FLOOR[room]:
                    faults.append(f"{path}: declares {name}, defined in {other}/, above its room")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    files = list(sources(root))
    unknown = sorted({room_of(p) for p in files} - set(FLOOR) - {TOP})
    faults = [f"{room}/: a folder of no floor" for room in unknown]
    where = {}
    for path in files:
        where.setdefault(os.path.basename(path), []).append(path)
    for path in sorted(files):
        room = room_of(path)
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                target = name if "/" in name else None
                if target is None:
                    found = where.get(name, [])
                    if len(found) > 1:
                        faults.append(f"{path}:{number}: {name} is the name of {len(found)} files")
                        continue
                    target = found[0] if found else None
                if target is None or not os.path.exists(os.path.join(root, target)):
                    continue  # a header from outside the library
                other = room_of(target)
                if other == room and path != RECORD:
                    continue
                if path == RECORD:
                    wrong = True
                elif room == TOP:
                    wrong = os.path.basename(path) not in ENTRY and target != RECORD
                elif other == TOP:
                    wrong = os.path.basename(target) in ENTRY
                else:
                    wrong = FLOOR[other] > FLOOR[room]
                if wrong:
                    faults.append(f"{path}:{number}: includes {target}, above its room")
    faults += upward_declarations(root, files)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
