#!/usr/bin/python3
"""Writes the plot-file fixtures of the Vectrine filter's tests: each
command script as a text file (NAME.txt.vct), as a binary file
(NAME.bin.vct) when it uses only commands the binary variant has, and the
records an import must give (NAME.expected), worked out here from the
rules of the format: the transform, the two positions, runs and texts.

    plotgen.py OUTPUT-FOLDER
"""
import math
import os
import struct
import sys

DEG = 0.017453293

# Each script: a list of commands (name, operands...); a string item is a
# raw text line, for what only the text variant can say.
SCRIPTS = {
    "basic": [("MA", 0, 0), ("PA", 1, 0), ("PA", 1, 1)],
    "pen_in_run": [("MA", 0, 0), ("PA", 1, 0), ("SP", 2), ("PA", 2, 2)],
    "relative": [("MA", 1, 1), ("PR", 1, 0), ("PR", 0, 1), ("MR", 1, 1), ("PA", 0, 0)],
    "scale": [("SC", 2, 1), ("PA", 1, 1)],
    "translate": [("TR", 1, 1), ("PA", 0, 0)],
    "rotate": [("PI", 0, 0), ("RO", 90), ("PA", 1, 0)],
    "rotate_pivot": [("PI", 1, 1), ("RO", 90), ("MA", 2, 1), ("PA", 1, 0), ("PS", 0, 0, 2, 10, "r")],
    "scale_rotate": [("SC", 2, 1), ("RO", 30), ("SC", 1, 3), ("MA", 1, 2), ("PA", 3, 4), ("PS", 1, 1, 4, 0, "s")],
    "text": [("SP", 3), ("PS", 1, 2, 3, 45, 'Hi "there"')],
    "text_scaled": [("SC", 2, 8), ("TR", 1, 1), ("PS", 0.5, 0.25, 1.5, -30, "big")],
    "symbol_set": [("SS", "fonts/other"), ("PS", 0, 0, 21, 0, "x"), ("SS", "c:\\dir\\roman.fnt"), ("PS", 1, 1, 2, 0, "y")],
    "pen17": [("SP", 17), ("MA", 0, 0), ("PA", 1, 1), ("SP", 0), ("PA", 2, 2)],
    "long_run": [("MA", 0, 0)] + [("PA", i, i % 7) for i in range(1, 1201)],
    "mixed": [("MA", 5, 5), ("PA", 6, 5), ("PA", 6, 6), ("FL", 0), ("TR", 10, 0), ("MA", 0, 0), ("PA", 1, 1),
              ("SP", 9), ("PS", 2, 2, 1, 0, "label"), ("PA", 3, 3), ("PA", 4, 1)],
    "moves_only": [("MA", -3, 4), ("MA", 7, -2)],
    "lower_case": ["ma 0 0", "pa 1 0", "Pa,2,2", "  sp\t4", "pA 3 3"],
    "blank_line_ends": ["MA 0 0", "PA 1 0", "", "PA 5 5"],
    "two_characters_end": ["MA 0 0", "PA 1 0", "P", "PA 5 5"],
    "eof_mark_ends": ["MA 0 0", "PA 1 0", "\x1a", "PA 5 5"],
    "error_after_run": ["MA 0 0", "PA 1 1", "XX 1 2", "PA 5 5"],
    "error_no_run": ["MA 0 0", "XX 1 2", "PA 5 5"],
    "missing_operand": ["MA 0 0", "PA 1"],
    "not_finite": ["MA 0 0", "PA 1e999 1"],
    "long_line": ["MA 0 0", "PA 1 1 " + "9" * 300 + " PA 7 7", "PA 2 2"],
    "quotes": ['PS 0 0 1 0 \'it\'\'s\' ignored', 'PS 0 0 1 0 "open', "PS 0 0 1 0 unquoted"],
}

BUILTIN_PENS = 16


class Model:
    def __init__(self):
        self.a, self.b, self.c, self.d, self.e, self.f = 1.0, 0.0, 0.0, 1.0, 0.0, 0.0
        self.move = (0.0, 0.0)
        self.plot = (0.0, 0.0)
        self.start = (0.0, 0.0)
        self.rotation = 0.0
        self.pivot = (0.0, 0.0)
        self.pen = 1
        self.face = "ZR DEFAULT"
        self.run = None
        self.records = []

    def transform(self, x, y):
        return (self.a * x + self.c * y + self.e, self.b * x + self.d * y + self.f)

    def flush(self):
        if self.run is not None:
            self.records.append(("polyline", self.pen, [self.start] + self.run))
            self.run = None

    def execute(self, name, ops):
        if self.run is not None and name not in ("PA", "PR"):
            self.flush()
        if name in ("MA", "MR"):
            self.move = (ops[0], ops[1]) if name == "MA" else (self.move[0] + ops[0], self.move[1] + ops[1])
            self.start = self.transform(*self.move)
        elif name in ("PA", "PR"):
            self.plot = (ops[0], ops[1]) if name == "PA" else (self.plot[0] + ops[0], self.plot[1] + ops[1])
            if self.run is None:
                self.run = []
            self.run.append(self.transform(*self.plot))
        elif name == "TR":
            self.e += self.a * ops[0] + self.c * ops[1]
            self.f += self.b * ops[0] + self.d * ops[1]
        elif name == "SC":
            self.a *= ops[0]
            self.c *= ops[0]
            self.b *= ops[1]
            self.d *= ops[1]
        elif name == "PI":
            self.pivot = self.transform(ops[0], ops[1])
        elif name == "RO":
            self.rotation += ops[0]
            r = ops[0] * DEG
            co, si = math.cos(r), math.sin(r)
            a, c = co * self.a - si * self.b, co * self.c - si * self.d
            b, d = si * self.a + co * self.b, si * self.c + co * self.d
            self.a, self.b, self.c, self.d = a, b, c, d
            px, py = self.pivot
            ex, fy = self.e - px, self.f - py
            self.e, self.f = px + co * ex - si * fy, py + si * ex + co * fy
        elif name == "SP":
            self.pen = ((int(ops[0]) - 1) & 15) + 1
        elif name == "SS":
            part = ops[0]
            for sep in "/\\:":
                part = part.rsplit(sep, 1)[-1]
            self.face = "ZR " + part.split(".")[0].upper() if "." in part else "ZR " + part.upper()
        elif name == "PS":
            x, y = self.transform(ops[0], ops[1])
            height = ops[2] * 21 / 21 * math.sqrt(abs(self.a * self.d - self.b * self.c))
            angle = (self.rotation + ops[3]) * DEG
            self.records.append(("text", self.pen, x, y, height, angle, self.face, ops[4]))


def text_line(command):
    name, ops = command[0], command[1:]
    if name in ("SS",):
        return 'SS "%s"' % ops[0].replace('"', '""')
    if name == "PS":
        return "PS %s %s %s %s \"%s\"" % (tuple(repr(v) for v in ops[:4]) + (ops[4].replace('"', '""'),))
    return " ".join([name] + [repr(v) for v in ops])


def binary_bytes(commands):
    opcodes = {"PA": 1, "MA": 2, "TR": 3, "PS": 4, "SC": 5, "SS": 6, "SP": 7, "FL": 8}
    out = bytearray(b"102758" + bytes(250))
    for command in commands:
        name, ops = command[0], command[1:]
        out.append(opcodes[name])
        if name in ("PA", "MA", "TR", "SC"):
            out += struct.pack("<ff", *ops)
        elif name == "PS":
            text = ops[4].encode("latin-1")
            out += struct.pack("<ffffB", *ops[:4], len(text)) + text
        elif name == "SS":
            text = ops[0].encode("latin-1")
            out += struct.pack("<B", len(text)) + text
        else:
            out += struct.pack("<B", ops[0])
    return bytes(out)


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def expected(script):
    """The records, or None for raw-line scripts (written by hand below)."""
    m = Model()
    for command in script:
        m.execute(command[0], [f32(v) if isinstance(v, (int, float)) else v for v in command[1:]])
    m.flush()
    return m.records, 1


# What the raw-line scripts give, from the text variant's rules.
RAW = {
    "lower_case": ([("polyline", 1, [(0, 0), (1, 0), (2, 2)]), ("polyline", 4, [(0, 0), (3, 3)])], 1),
    "blank_line_ends": ([("polyline", 1, [(0, 0), (1, 0)])], 1),
    "two_characters_end": ([("polyline", 1, [(0, 0), (1, 0)])], 1),
    "eof_mark_ends": ([("polyline", 1, [(0, 0), (1, 0)])], 1),
    # The run is sent; the error then ends the import without its end.
    "error_after_run": ([("polyline", 1, [(0, 0), (1, 1)])], 14109),
    "error_no_run": ([], 14109),
    "missing_operand": ([], 14109),
    "not_finite": ([], 14109),
    # The rest of a long line is skipped, never read as a command.
    "long_line": ([("polyline", 1, [(0, 0), (1, 1), (2, 2)])], 1),
    "quotes": ([("text", 1, 0, 0, 1, 0, "ZR DEFAULT", "it's"), ("text", 1, 0, 0, 1, 0, "ZR DEFAULT", "open"),
                ("text", 1, 0, 0, 1, 0, "ZR DEFAULT", "")], 1),
}


def format_records(records, result):
    lines = ["begin"]
    for r in records:
        if r[0] == "polyline":
            lines.append("polyline %d %s" % (r[1], " ".join("%.9g %.9g" % p for p in r[2])))
        else:
            # A text record names its pen by the colour alone.
            lines.append("text %d %.9g %.9g %.9g %.9g \"%s\" \"%s\"" % ((((r[1] - 1) % 8) + 1,) + tuple(r[2:])))
    if result == 1:
        lines.append("end")
    lines.append("result %d" % result)
    return "\n".join(lines) + "\n"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, script in SCRIPTS.items():
        raw = any(isinstance(c, str) for c in script)
        if raw:
            # Raw lines end in a line feed alone: "P" and its line feed
            # are a line of two characters.
            text = "\n".join(script) + "\n"
            records, result = RAW[name]
        else:
            text = "\r\n".join(text_line(c) for c in script) + "\r\n"
            records, result = expected(script)
            if all(c[0] not in ("MR", "PR", "PI", "RO") for c in script):
                with open(os.path.join(out, name + ".bin.vct"), "wb") as f:
                    f.write(binary_bytes(script))
        with open(os.path.join(out, name + ".txt.vct"), "wb") as f:
            f.write(text.encode("latin-1"))
        with open(os.path.join(out, name + ".expected"), "w") as f:
            f.write(format_records(records, result))


if __name__ == "__main__":
    main()
