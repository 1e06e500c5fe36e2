#!/usr/bin/env python3
"""The worksheet's rooms call one way: a room includes the headers of its
own room, of the rooms below it and the shared headers at the top, never
a header of a room above it. At the top, only the library's entry (its
files below) includes the rooms' headers; no room and no shared file
includes the entry's. Nor does a file of a room declare a function that
only a room above it defines (in a header, or as a prototype in a source),
which would let it call up without including anything above. Every
include of a library header names it from the library's folder, in
quotes ("cells/cells.h", "report.h"), so that each include line shows
where it reaches.

The headers a file includes are those the compiler enters: each file of
the library is preprocessed alone with the compile command the build
gives it (a header takes the command of a source in its folder), and the
compiler's list of the headers it opens (-H) gives each include as the
compiler resolved it, whatever its spelling. No build is needed, only the
compile commands a configured build tree writes.

    rooms_check.py WORKSHEET-DIR COMPILE-COMMANDS
        exit 1 and a line for each fault
"""
import json
import os
import re
import shlex
import subprocess
import sys
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor
from functools import lru_cache

# From the bottom up; rooms on one floor may include each other's headers.
FLOORS = [["cells"], ["format"], ["expr"], ["grid"], ["commands"], ["documents", "loading"]]
FLOOR = {room: n for n, rooms in enumerate(FLOORS, 1) for room in rooms}
TOP = ""  # the library's entry and what every room shares
# The document record belongs to the cell store, the lowest room; the shared
# records at the top hold it, so it may include no header of the library.
RECORD = "cells/docrecord.h"
ENTRY = {"seams.h", "init.cpp", "exports.cpp", "table.cpp", "cellentries.cpp", "columninfo.cpp", "fileentries.cpp",
         "settings.cpp"}
# The declarations of the library's entries, which rooms define and call.
ENTRIES = "entries.h"
NOT_CODE = {"tests", "data"}  # folders of the library holding no code of it
SUFFIXES = (".cpp", ".h", ".inl")

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
# Options of a compile command that name its object, its dependency file or
# its source; the preprocessor writes nothing.
WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED = {"-c", "-M", "-MM", "-MD", "-MMD", "-MP", "-MG"}
# Options that give folders to search for included headers.
SEARCH = ("-iquote", "-isystem", "-idirafter", "-I")
# Preprocessors run at once: the check shares the machine with the other tests.
JOBS = 2


def library_files(root):
    """The library's sources and headers, as paths from its folder."""
    found = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in NOT_CODE)
        for name in sorted(names):
            if name.endswith(SUFFIXES):
                found.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def room_of(path):
    parts = path.split("/")
    return parts[0] if len(parts) > 1 else TOP


def is_entry(path):
    return room_of(path) == TOP and path in ENTRY


def allowed(path, target):
    """Whether the library's file `path` may include the library's header
    `target`. What a file may include, the headers it may include may too,
    so a file that breaks no rule reaches no header it may not include."""
    room, other = room_of(path), room_of(target)
    if path == RECORD:
        return False
    if room == TOP:
        return is_entry(path) or target == RECORD or (other == TOP and not is_entry(target))
    if other == TOP:
        return not is_entry(target)
    return FLOOR[other] <= FLOOR[room]


Command = namedtuple("Command", "folder arguments source")


def read_commands(root, path):
    """The compile command of each of the library's sources, by path."""
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for entry in entries:
        folder = entry["directory"]
        source = os.path.realpath(os.path.join(folder, entry["file"]))
        relative = os.path.relpath(source, root).replace(os.sep, "/")
        if relative.startswith("../"):
            continue
        arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        commands.setdefault(relative, Command(folder, arguments, entry["file"]))
    return commands


def command_for(path, commands, sources):
    """The command that preprocesses `path`: its own, else that of a source in
    its folder, else that of any source of the library."""
    if path in commands:
        return commands[path]
    folder = path.rsplit("/", 1)[0] if "/" in path else ""
    for source in sources:
        if (source.rsplit("/", 1)[0] if "/" in source else "") == folder:
            return commands[source]
    return commands[sources[0]]


def preprocess_arguments(command, source):
    """The compile command turned into one that preprocesses `source` alone
    and lists the headers it opens."""
    arguments, skip = [command.arguments[0]], False
    for argument in command.arguments[1:]:
        if skip:
            skip = False
        elif argument in WITH_VALUE:
            skip = True
        elif argument in DROPPED or argument == command.source or argument.startswith(("-MF", "-MT", "-MQ")):
            continue
        else:
            arguments.append(argument)
    return arguments + ["-E", "-H", "-o", os.devnull, "-x", "c++", source]


def search_folders(command):
    """The folders searched for "quoted" and for <bracketed> headers, in order."""
    given = {option: [] for option in SEARCH}
    arguments = command.arguments
    i = 0
    while i < len(arguments):
        for option in SEARCH:
            if arguments[i] == option and i + 1 < len(arguments):
                given[option].append(arguments[i + 1])
                i += 1
                break
            if arguments[i].startswith(option) and len(arguments[i]) > len(option):
                given[option].append(arguments[i][len(option):])
                break
        i += 1
    brackets = [os.path.join(command.folder, d) for d in given["-I"] + given["-isystem"] + given["-idirafter"]]
    return [os.path.join(command.folder, d) for d in given["-iquote"]] + brackets, brackets


@lru_cache(maxsize=None)
def includes_of(path):
    """(line, delimiter, name) of each include line of a file."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return [(text.count("\n", 0, m.start()) + 1, m.group(1), m.group(2)) for m in INCLUDE.finditer(text)]


def resolve(path, delimiter, name, folders):
    """The file an include line of `path` names, searched as the compiler
    searches: a quoted name first beside the file including it."""
    quoted, brackets = folders
    candidates = ([os.path.dirname(path)] + quoted) if delimiter == '"' else brackets
    for folder in candidates:
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    return None


def opened_headers(command, source):
    """Runs the preprocessor on one file: its exit status, its error lines and
    each (includer, header) the compiler opened, as absolute paths."""
    run = subprocess.run(preprocess_arguments(command, source), cwd=command.folder, capture_output=True, text=True)
    edges, stack, errors = [], [source], []
    for line in run.stderr.splitlines():
        m = re.match(r"^(\.+) (.+)$", line)
        if m:
            depth = len(m.group(1))
            header = os.path.realpath(os.path.join(command.folder, m.group(2)))
            del stack[depth:]
            edges.append((stack[depth - 1], header))
            stack.append(header)
        elif "error" in line:
            errors.append(line)
    return run.returncode, errors, edges


def include_faults(root, files, commands):
    sources = [p for p in files if p in commands]
    library = set(files)
    runs = [(path, command_for(path, commands, sources)) for path in files]
    with ThreadPoolExecutor(JOBS) as pool:
        opened = list(pool.map(lambda run: opened_headers(run[1], os.path.join(root, run[0])), runs))
    faults = []
    for (path, command), (status, errors, edges) in zip(runs, opened):
        folders = search_folders(command)
        source = os.path.join(root, path)
        if status != 0:
            faults.append(f"{path}: the compiler cannot follow its includes")
            faults += ["    " + line for line in errors[:5]]
            continue
        for includer, header in edges:
            includer_path = os.path.relpath(includer, root).replace(os.sep, "/")
            header_path = os.path.relpath(header, root).replace(os.sep, "/")
            if includer_path not in library or header_path.startswith("../"):
                continue
            lines = [n for n, d, name in includes_of(includer) if resolve(includer, d, name, folders) == header]
            at = f"{includer_path}:{lines[0]}" if lines else includer_path
            if header_path not in library:
                faults.append(f"{at}: includes {header_path}, which is no header of the library's code")
            elif not allowed(includer_path, header_path):
                faults.append(f"{at}: includes {header_path}, above its room")
        # Each include of a library header names it from the library's folder.
        for number, delimiter, name in includes_of(source):
            target = resolve(source, delimiter, name, folders)
            if target is None:
                continue
            target_path = os.path.relpath(target, root).replace(os.sep, "/")
            if target_path.startswith("../"):
                continue
            spelled = f'"{name}"' if delimiter == '"' else f"<{name}>"
            if spelled != f'"{target_path}"':
                faults.append(f'{path}:{number}: includes {target_path} as {spelled}; write "{target_path}"')
    return faults


# Comments, string and character literals, and preprocessor lines; blanked
# before a file's functions are read, keeping its lines where they are.
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|^[ \t]*#(?:\\\n|[^\n])*',
                   re.S | re.M)
# Words that open a statement that declares no function.
NOT_TYPES = {"return", "else", "throw", "delete", "new", "case", "goto", "co_return", "co_yield", "co_await",
             "sizeof", "alignof", "typedef", "using", "if", "while", "for", "switch", "do", "default", "namespace",
             "not", "and", "or", "static_assert", "decltype", "operator", "friend"}
TYPE_TEXT = re.compile(r"^[\w\s:<>,*&\[\]]*$")
AFTER_PARAMETERS = re.compile(r"^\s*(?:(?:const|noexcept|override|final)\b\s*|noexcept\s*\([^)]*\)\s*|"
                              r"\[\[[^\]]*\]\]\s*|->\s*[\w:<>,*&\s]+)*$")
CALLED = re.compile(r"\b([A-Za-z_]\w*)\s*\(")

Head = namedtuple("Head", "name offset qualified static")


def blank(match):
    text = match.group()
    if text[0] in "\"'":
        return text[0] + re.sub(r"[^\n]", " ", text[1:-1]) + text[-1]
    return re.sub(r"[^\n]", " ", text)


def function_head(head):
    """The function a declaration or a definition's head names (the text
    before its ';' or its body), or None when it names none."""
    opening = head.find("(")
    if opening < 0:
        return None
    m = re.search(r"(::\s*)?(~?[A-Za-z_]\w*)\s*$", head[:opening])
    if not m:
        return None
    types = re.sub(r'\bextern\s*""', " ", head[:m.start()])
    if not TYPE_TEXT.match(types) or re.search(r"(?<!:):(?!:)", types) or "&&" in types:
        return None
    if types.count("<") != types.count(">"):
        return None
    words = re.findall(r"[A-Za-z_]\w*", types)
    if not words or NOT_TYPES & set(words) or m.group(2) in NOT_TYPES:
        return None
    if not m.group(1) and types[-1:] not in (" ", "\t", "\n", "*", "&", ">"):
        return None
    depth = 0
    for i in range(opening, len(head)):
        depth += {"(": 1, ")": -1}.get(head[i], 0)
        if depth == 0:
            break
    if depth != 0 or not AFTER_PARAMETERS.match(head[i + 1:]):
        return None
    return Head(m.group(2), m.start(2), bool(m.group(1)), "static" in words)


def read_functions(text):
    """The functions a file defines with external linkage (a class's
    methods by their own names), every name it defines a function of, and
    (name, line) of each function it declares without a body outside a
    class: at namespace scope or in a block."""
    clean = NOISE.sub(blank, text)
    exported, defined, declared = set(), set(), []
    scopes, start = [], 0
    for m in re.finditer(r"[{};]", clean):
        head, head_start, start = clean[start:m.start()], start, m.end()
        scope = scopes[-1] if scopes else "namespace"
        if m.group() == "}":
            if scopes:
                scopes.pop()
            continue
        function = function_head(head)
        if m.group() == ";":
            if function and scope != "class" and not function.qualified:
                declared.append((function.name, clean.count("\n", 0, head_start + function.offset) + 1))
            continue
        if re.search(r"\bnamespace\s*$", head):
            scopes.append("unnamed")
        elif re.search(r'\bnamespace\s+[\w:]+\s*$|\bextern\s*""\s*$', head):
            scopes.append("namespace")
        elif function:
            defined.add(function.name)
            if scope == "namespace" and not function.static:
                exported.add(function.name)
            scopes.append("block")
        elif re.search(r"\b(class|struct|union)\b[^=()]*$", head):
            scopes.append("class")
        else:
            scopes.append("block")
    return exported, defined, declared, clean


def upward_declarations(root, files):
    """Declarations of functions that a room above the declaring file's defines."""
    read = {}
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8") as f:
            read[path] = read_functions(f.read())
    rooms_defining = {}
    for path in files:
        if path.endswith(".cpp") and room_of(path) != TOP:
            for name in read[path][0]:
                rooms_defining.setdefault(name, set()).add(room_of(path))
    faults = []
    for path in files:
        room = room_of(path)
        if is_entry(path) or path == ENTRIES:
            continue
        exported, defined, declared, clean = read[path]
        if path.endswith(".cpp"):
            named = [(name, line) for name, line in declared if name not in defined]
        else:
            # A header declares what its includers may call, and its inline
            # code calls what they see: any name it calls or declares counts.
            named = [(m.group(1), clean.count("\n", 0, m.start()) + 1) for m in CALLED.finditer(clean)]
        seen = set()
        for name, line in named:
            if name in seen:
                continue
            seen.add(name)
            for other in sorted(rooms_defining.get(name, ())):
                if room == TOP or FLOOR[other] > FLOOR[room]:
                    faults.append(f"{path}:{line}: declares {name}, defined in {other}/, above its room")
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    root = os.path.realpath(argv[1])
    files = library_files(root)
    unknown = sorted({room_of(p) for p in files} - set(FLOOR) - {TOP})
    faults = [f"{room}/: a folder of no floor" for room in unknown]
    files = [p for p in files if room_of(p) not in unknown]
    commands = {p: c for p, c in read_commands(root, argv[2]).items() if p in files}
    if not commands:
        print(f"{argv[2]}: no compile command of a source in {root}", file=sys.stderr)
        return 2
    faults += include_faults(root, files, commands)
    faults += upward_declarations(root, files)
    for fault in dict.fromkeys(faults):
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
