#!/usr/bin/env python3
"""The rooms check on a small library: as it stands it keeps every rule
(its entry and seams include rooms, rooms include lower rooms, the shared
headers and a room of their own floor); each case changes a file or two
and lists the faults the check must print. The library's files are
preprocessed by the compiler given, through compile commands written as a
build tree's are.

    rooms_check_test.py CXX
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rooms_check.py")
CXX = "c++"

# The grid's source, with room for an include (line 2), a prototype (line 4)
# and statements in its function (from line 7).
GRIDEDIT = """#include "grid/gridedit.h"
{include}
#include "report.h"
{prototype}
void GridEdit() {{
  DocRecord doc{{3}};
{body}  Report(CellCount(&doc));
}}
"""


def gridedit(include="", prototype="", body=""):
    return GRIDEDIT.format(include=include, prototype=prototype, body=body)


LIBRARY = {
    "records.h": '#pragma once\n#include "cells/docrecord.h"\n',
    "report.h": '#pragma once\n#include "records.h"\nvoid Report(int code);\n',
    "report.cpp": '#include "report.h"\n\nvoid Report(int) {}\n',
    "seams.h": '#pragma once\n#include "grid/gridedit.h"\n',
    "init.cpp": '#include "commands/commands.h"\n#include "documents/docwindow.h"\n#include "seams.h"\n\n'
                "int Start() {\n  GridEdit();\n  return RunCommand(1);\n}\n",
    "cells/docrecord.h": "#pragma once\nstruct DocRecord {\n  int rows;\n};\n",
    "cells/cells.h": '#pragma once\n#include "records.h"\nint CellCount(const DocRecord *doc);\n',
    "cells/cells.cpp": '#include "cells/cells.h"\n\nint CellCount(const DocRecord *doc) { return doc->rows; }\n',
    "grid/gridedit.h": '#pragma once\n#include "cells/cells.h"\nvoid GridEdit();\n',
    "grid/gridedit.cpp": gridedit(),
    "commands/commands.h": '#pragma once\n#include "grid/gridedit.h"\nint RunCommand(int id);\n',
    "commands/commands.cpp": '#include "commands/commands.h"\n\nint RunCommand(int id) {\n  GridEdit();\n'
                             "  return id;\n}\n",
    "documents/docwindow.h": '#pragma once\n#include "commands/commands.h"\nvoid OpenWindow();\n',
    "documents/docwindow.cpp": '#include "documents/docwindow.h"\n\n#include "loading/opendata.h"\n\n'
                               "void OpenWindow() { OpenData(RunCommand(2)); }\n",
    "loading/opendata.h": "#pragma once\nvoid OpenData(int id);\n",
    "loading/opendata.cpp": '#include "loading/opendata.h"\n\nvoid OpenData(int) {}\n',
}

UP = "includes commands/commands.h, above its room"

# (what the case shows, files changed, whether each room's folder is on the
# include path besides the library's, the faults printed)
CASES = [
    ("the library as it stands", {}, False, []),
    ("the rooms' folders on the include path change nothing", {}, True, []),
    ("a room reaches up by a path from its own folder",
     {"grid/gridedit.cpp": gridedit('#include "../commands/commands.h"')}, False,
     [f"grid/gridedit.cpp:2: {UP}",
      'grid/gridedit.cpp:2: includes commands/commands.h as "../commands/commands.h"; write "commands/commands.h"']),
    ("a room reaches up through a room's folder on the include path",
     {"grid/gridedit.cpp": gridedit("#include <commands.h>")}, True,
     [f"grid/gridedit.cpp:2: {UP}",
      'grid/gridedit.cpp:2: includes commands/commands.h as <commands.h>; write "commands/commands.h"']),
    ("a room reaches up by the header's path from the library",
     {"grid/gridedit.cpp": gridedit('#include "commands/commands.h"')}, False, [f"grid/gridedit.cpp:2: {UP}"]),
    ("a room reaches up through a macro",
     {"grid/gridedit.cpp": gridedit('#define UP "commands/commands.h"\n#include UP')}, False,
     [f"grid/gridedit.cpp: {UP}"]),
    ("a room's header reaches up",
     {"grid/gridedit.h": '#pragma once\n#include "cells/cells.h"\n#include "commands/commands.h"\nvoid GridEdit();\n'},
     False, [f"grid/gridedit.h:3: {UP}"]),
    ("an include the compiler cannot find", {"grid/gridedit.cpp": gridedit("#include <commands.h>")}, False,
     ["grid/gridedit.cpp: the compiler cannot follow its includes"]),
    ("a room includes the entry's header", {"grid/gridedit.cpp": gridedit('#include "seams.h"')}, False,
     ["grid/gridedit.cpp:2: includes seams.h, above its room"]),
    ("a shared header includes the entry's, which includes rooms",
     {"report.h": '#pragma once\n#include "records.h"\n#include "seams.h"\nvoid Report(int code);\n'}, False,
     ["report.h:3: includes seams.h, above its room"]),
    ("a shared source includes a room", {"report.cpp": '#include "report.h"\n#include "cells/cells.h"\n\n'
                                                      "void Report(int) {}\n"}, False,
     ["report.cpp:2: includes cells/cells.h, above its room"]),
    ("the document record includes a shared header",
     {"cells/docrecord.h": '#pragma once\n#include "report.h"\nstruct DocRecord {\n  int rows;\n};\n'}, False,
     ["cells/docrecord.h:2: includes report.h, above its room"]),
    ("rooms of one floor include each other's headers",
     {"loading/opendata.cpp": '#include "loading/opendata.h"\n\n#include "documents/docwindow.h"\n\n'
                              "void OpenData(int) { OpenWindow(); }\n"}, False, []),
    ("a room names its own header by the file's name alone",
     {"cells/cells.cpp": '#include "cells.h"\n\nint CellCount(const DocRecord *doc) { return doc->rows; }\n'}, False,
     ['cells/cells.cpp:1: includes cells/cells.h as "cells.h"; write "cells/cells.h"']),
    ("a source's prototype of a higher room's function",
     {"grid/gridedit.cpp": gridedit(prototype="int RunCommand(int id);", body="  RunCommand(1);\n")}, False,
     ["grid/gridedit.cpp:4: declares RunCommand, defined in commands/, above its room"]),
    ("a prototype of a higher room's function in a block",
     {"grid/gridedit.cpp": gridedit(body="  extern int RunCommand(int);\n  RunCommand(1);\n")}, False,
     ["grid/gridedit.cpp:7: declares RunCommand, defined in commands/, above its room"]),
    ("a prototype of a higher room's function in a shared source",
     {"report.cpp": '#include "report.h"\n\nvoid GridEdit();\nvoid Report(int) { GridEdit(); }\n'}, False,
     ["report.cpp:3: declares GridEdit, defined in grid/, above its room"]),
    ("a header's declaration of a higher room's function",
     {"grid/gridedit.h": '#pragma once\n#include "cells/cells.h"\nvoid GridEdit();\nint RunCommand(int id);\n'}, False,
     ["grid/gridedit.h:4: declares RunCommand, defined in commands/, above its room"]),
    ("a member, a call and a file's own helper named as a higher room's functions",
     {"cells/cells.cpp": '#include "cells/cells.h"\n\nnamespace {\nstruct Runner {\n  int RunCommand(int id);\n};\n'
                         "int OpenWindow(int rows);\n}  // namespace\n\n"
                         "int CellCount(const DocRecord *doc) {\n  Runner runner;\n  (void)runner;\n"
                         "  return OpenWindow(doc->rows);\n}\n\n"
                         "namespace {\nint OpenWindow(int rows) { return rows; }\n}  // namespace\n"}, False, []),
    ("a folder of no floor", {"charts/chart.cpp": '#include "report.h"\n'}, False, ["charts/: a folder of no floor"]),
]


def write_library(root, changes, rooms_on_path):
    files = dict(LIBRARY, **changes)
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    folders = [root] + ([os.path.join(root, d) for d in ("cells", "grid", "commands", "documents", "loading")]
                        if rooms_on_path else [])
    commands = []
    for path in sorted(p for p in files if p.endswith(".cpp")):
        source = os.path.join(root, path)
        arguments = [CXX] + [f"-I{d}" for d in folders] + ["-std=c++20", "-o", path + ".o", "-c", source]
        commands.append({"directory": root, "command": shlex.join(arguments), "file": source})
    with open(os.path.join(root, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(commands, f)


def run_check(root, commands):
    run = subprocess.run([sys.executable, CHECK, root, commands], capture_output=True, text=True)
    return run.returncode, sorted(line for line in run.stdout.splitlines() if not line.startswith(" "))


class RoomsCheck(unittest.TestCase):

    def test_cases(self):
        for title, changes, rooms_on_path, faults in CASES:
            with self.subTest(title), tempfile.TemporaryDirectory(prefix="rooms-") as root:
                write_library(root, changes, rooms_on_path)
                self.assertEqual(run_check(root, os.path.join(root, "compile_commands.json")),
                                 (1 if faults else 0, sorted(faults)))

    def test_commands_of_no_library_source(self):
        with tempfile.TemporaryDirectory(prefix="rooms-") as root:
            write_library(root, {}, False)
            empty = os.path.join(root, "empty.json")
            with open(empty, "w", encoding="utf-8") as f:
                json.dump([], f)
            status, _ = run_check(root, empty)
            self.assertEqual(status, 2)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        CXX = sys.argv.pop(1)
    unittest.main()
