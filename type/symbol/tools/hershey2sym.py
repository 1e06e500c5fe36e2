#!/usr/bin/python3
"""Converts Hershey stroke fonts (.jhf) into symbol files (.sym).

A .jhf file holds one glyph a line, for consecutive codes from 32: a
5-character id, a 3-character vertex count, then that many pairs of
characters, each character standing for its distance from 'R'. The first
pair is the glyph's left and right edge; the pair " R" lifts the pen.
Hershey's y grows downward with the baseline at 9 and the cap top at -12.

A symbol file is the letters "SYM" followed by one record a code: u8 code,
s8 left, s8 right, s8 point count n (0-127), then n points of s8 x, s8 y
(upward, baseline 0) and u8 pen (3 move, 2 draw). So y = 9 - (c - 'R'),
which gives the capitals a height of 21 units.

Hershey's x is centred on the glyph, its left edge negative. Each glyph is
written with its advance starting at 0: every x is shifted by -left, so the
record's left is 0 and its right is the advance. A text drawn with the pen
at each glyph's origin, advanced by right - left, is then evenly spaced.

A glyph of more than 127 points, or one reaching beyond a signed byte, does
not fit a record and is left out, with a note on standard error.

usage: hershey2sym.py [-o DIR] [--stamp FILE] FILE.jhf...
"""

import argparse
import os
import struct
import sys

BASELINE = 9
MAX_POINTS = 127


def parse_glyphs(text):
    """The glyphs of a .jhf text: (left, right, strokes) per line, each
    stroke a list of (x, y) in Hershey's own coordinates."""
    glyphs = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        try:
            count = int(line[5:8])
        except ValueError:
            raise ValueError(f"line {number}: no vertex count") from None
        body = line[8:]
        if count < 1 or len(body) < 2 * count:
            raise ValueError(f"line {number}: {count} vertices announced, {len(body) // 2} given")
        pairs = [(ord(body[2 * i]) - ord("R"), ord(body[2 * i + 1]) - ord("R")) for i in range(count)]
        left, right = pairs[0]
        strokes, current = [], []
        for i, (x, y) in enumerate(pairs[1:], 1):
            if body[2 * i : 2 * i + 2] == " R":
                if current:
                    strokes.append(current)
                current = []
            else:
                current.append((x, y))
        if current:
            strokes.append(current)
        glyphs.append((left, right, strokes))
    return glyphs


def fits(value):
    return -128 <= value <= 127


def symbol_record(code, left, right, strokes):
    """The record of one symbol, its advance starting at x = 0, or None with
    the reason when it does not fit."""
    points = []
    for stroke in strokes:
        for i, (x, y) in enumerate(stroke):
            points.append((x - left, BASELINE - y, 3 if i == 0 else 2))
    if len(points) > MAX_POINTS:
        return None, f"has {len(points)} points"
    if not fits(right - left) or not all(fits(x) and fits(y) for x, y, _ in points):
        return None, "reaches beyond a signed byte"
    out = bytearray(struct.pack("<Bbbb", code, 0, right - left, len(points)))
    for x, y, pen in points:
        out += struct.pack("<bbB", x, y, pen)
    return bytes(out), None


def convert(text, name="", first_code=32, warn=sys.stderr):
    """The symbol file of a .jhf text."""
    out = bytearray(b"SYM")
    for index, (left, right, strokes) in enumerate(parse_glyphs(text)):
        code = first_code + index
        if code > 255:
            break
        record, why = symbol_record(code, left, right, strokes)
        if record is None:
            print(f"hershey2sym: {name}: code {code} {why}, left out", file=warn)
            continue
        out += record
    return bytes(out)


def main(argv):
    parser = argparse.ArgumentParser(description="Hershey .jhf to symbol files")
    parser.add_argument("-o", "--output", default=".", help="folder for the .sym files")
    parser.add_argument("--stamp", help="file touched when all are written")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args(argv)
    os.makedirs(args.output, exist_ok=True)
    for path in args.files:
        stem = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding="ascii") as f:
            data = convert(f.read(), stem)
        target = os.path.join(args.output, stem + ".sym")
        with open(target + ".tmp", "wb") as f:
            f.write(data)
        os.replace(target + ".tmp", target)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("\n".join(args.files) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
