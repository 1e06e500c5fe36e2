#!/usr/bin/python3
"""A decoder of binary Computer Graphics Metafiles (ISO 8632-3), for the
tests: it reads a whole file, fails on a malformed element or on bytes
left over, and prints one line for each element: class/id, name and its
parameters. Integer VDC, 16-bit integers, indexes and colour components,
and 32-bit floating-point reals are assumed, as the metafile declares them.

Usage: cgmdecode.py FILE
"""

import json
import struct
import sys

NAMES = {
    (0, 1): "BEGIN_METAFILE", (0, 2): "END_METAFILE", (0, 3): "BEGIN_PICTURE",
    (0, 4): "BEGIN_PICTURE_BODY", (0, 5): "END_PICTURE",
    (1, 1): "METAFILE_VERSION", (1, 2): "METAFILE_DESCRIPTION", (1, 3): "VDC_TYPE",
    (1, 4): "INTEGER_PRECISION", (1, 5): "REAL_PRECISION", (1, 6): "INDEX_PRECISION",
    (1, 7): "COLOUR_PRECISION", (1, 10): "COLOUR_VALUE_EXTENT", (1, 11): "METAFILE_ELEMENT_LIST",
    (1, 13): "FONT_LIST",
    (2, 1): "SCALING_MODE", (2, 2): "COLOUR_SELECTION_MODE", (2, 3): "LINE_WIDTH_SPECIFICATION_MODE",
    (2, 5): "EDGE_WIDTH_SPECIFICATION_MODE", (2, 6): "VDC_EXTENT", (2, 7): "BACKGROUND_COLOUR",
    (3, 4): "TRANSPARENCY",
    (4, 1): "POLYLINE", (4, 4): "TEXT", (4, 7): "POLYGON", (4, 11): "RECTANGLE", (4, 17): "ELLIPSE",
    (5, 2): "LINE_TYPE", (5, 3): "LINE_WIDTH", (5, 4): "LINE_COLOUR", (5, 10): "TEXT_FONT_INDEX",
    (5, 11): "TEXT_PRECISION", (5, 12): "CHARACTER_EXPANSION_FACTOR", (5, 13): "CHARACTER_SPACING",
    (5, 14): "TEXT_COLOUR", (5, 15): "CHARACTER_HEIGHT", (5, 16): "CHARACTER_ORIENTATION",
    (5, 18): "TEXT_ALIGNMENT", (5, 22): "INTERIOR_STYLE", (5, 23): "FILL_COLOUR", (5, 24): "HATCH_INDEX",
    (5, 25): "PATTERN_INDEX", (5, 27): "EDGE_TYPE", (5, 28): "EDGE_WIDTH", (5, 29): "EDGE_COLOUR",
    (5, 30): "EDGE_VISIBILITY",
}

# Parameter layouts: s string, S strings to the end, i 16-bit integer,
# I integers to the end, r real, R reals mixed in by position.
LAYOUT = {
    (0, 1): "s", (0, 3): "s", (1, 2): "s", (1, 13): "S",
    (2, 1): "ir", (5, 12): "r", (5, 13): "r", (5, 18): "iirr",
    (4, 4): "iiis",
}
EMPTY = {(0, 2), (0, 4), (0, 5)}
FIXED = {  # elements of a fixed number of 16-bit values
    (1, 1): 1, (1, 3): 1, (1, 4): 1, (1, 5): 3, (1, 6): 1, (1, 7): 1, (1, 10): 6,
    (2, 2): 1, (2, 3): 1, (2, 5): 1, (2, 6): 4, (2, 7): 3, (3, 4): 1,
    (4, 11): 4, (4, 17): 6,
    (5, 2): 1, (5, 3): 1, (5, 4): 3, (5, 10): 1, (5, 11): 1, (5, 14): 3, (5, 15): 1, (5, 16): 4,
    (5, 22): 1, (5, 23): 3, (5, 24): 1, (5, 25): 1, (5, 27): 1, (5, 28): 1, (5, 29): 3, (5, 30): 1,
}


class Malformed(Exception):
    pass


def read_element(data, at):
    """One element at `at`: (class, id, parameter bytes, offset after it)."""
    if at + 2 > len(data):
        raise Malformed("a header word cut short at %d" % at)
    (word,) = struct.unpack_from(">H", data, at)
    at += 2
    cls, eid, length = word >> 12, (word >> 5) & 0x7F, word & 0x1F
    if length < 31:
        if at + length > len(data):
            raise Malformed("element %d/%d at %d runs past the end" % (cls, eid, at - 2))
        params = data[at:at + length]
        at += length
        last = length
    else:
        params = b""
        while True:
            if at + 2 > len(data):
                raise Malformed("a partition length cut short at %d" % at)
            (part,) = struct.unpack_from(">H", data, at)
            at += 2
            more, size = part & 0x8000, part & 0x7FFF
            if at + size > len(data):
                raise Malformed("a partition of %d/%d runs past the end" % (cls, eid))
            params += data[at:at + size]
            at += size
            last = size
            if not more:
                break
            if size % 2:
                raise Malformed("an odd partition that is not the last")
    if last % 2:
        if at >= len(data) or data[at] != 0:
            raise Malformed("element %d/%d lacks its pad byte" % (cls, eid))
        at += 1
    return cls, eid, params, at


def read_string(params, at):
    if at >= len(params):
        raise Malformed("a string without its count")
    n = params[at]
    at += 1
    if n < 255:
        text = params[at:at + n]
        if len(text) != n:
            raise Malformed("a string shorter than its count")
        return text, at + n
    text = b""
    while True:
        if at + 2 > len(params):
            raise Malformed("a long string without its length")
        (word,) = struct.unpack_from(">H", params, at)
        at += 2
        size = word & 0x7FFF
        part = params[at:at + size]
        if len(part) != size:
            raise Malformed("a long string shorter than its length")
        text += part
        at += size
        if not word & 0x8000:
            return text, at


def decode_params(cls, eid, params):
    key = (cls, eid)
    out = []
    if key in EMPTY:
        if params:
            raise Malformed("parameters on %s" % NAMES[key])
        return out
    if key in FIXED:
        if len(params) != 2 * FIXED[key]:
            raise Malformed("%s of %d bytes" % (NAMES[key], len(params)))
        return list(struct.unpack(">%dh" % FIXED[key], params))
    if key in ((4, 1), (4, 7)):
        if len(params) % 4 or not params:
            raise Malformed("%s of %d bytes" % (NAMES[key], len(params)))
        return list(struct.unpack(">%dh" % (len(params) // 2), params))
    if key == (1, 11):
        values = list(struct.unpack(">%dh" % (len(params) // 2), params)) if len(params) % 2 == 0 else None
        if values is None or not values or len(values) != 1 + 2 * values[0]:
            raise Malformed("METAFILE_ELEMENT_LIST of %d bytes" % len(params))
        return values
    layout = LAYOUT.get(key)
    if layout is None:
        raise Malformed("an element the decoder does not know: %d/%d" % key)
    at = 0
    for kind in layout:
        if kind == "i":
            if at + 2 > len(params):
                raise Malformed("%s cut short" % NAMES[key])
            out.append(struct.unpack_from(">h", params, at)[0])
            at += 2
        elif kind == "r":
            if at + 4 > len(params):
                raise Malformed("%s cut short" % NAMES[key])
            out.append(struct.unpack_from(">f", params, at)[0])
            at += 4
        elif kind == "s":
            text, at = read_string(params, at)
            out.append(text.decode("latin-1"))
        elif kind == "S":
            while at < len(params):
                text, at = read_string(params, at)
                out.append(text.decode("latin-1"))
    if at != len(params):
        raise Malformed("%s has %d bytes left over" % (NAMES[key], len(params) - at))
    return out


def decode(data):
    lines = []
    at = 0
    while at < len(data):
        cls, eid, params, at = read_element(data, at)
        values = decode_params(cls, eid, params)
        shown = " ".join(json.dumps(v) if isinstance(v, str) else repr(v) for v in values)
        lines.append(("%d/%d %s %s" % (cls, eid, NAMES[(cls, eid)], shown)).rstrip())
        if (cls, eid) == (0, 2) and at != len(data):
            raise Malformed("%d bytes after END_METAFILE" % (len(data) - at))
    if not lines or not lines[0].startswith("0/1 ") or not lines[-1].startswith("0/2 "):
        raise Malformed("not a whole metafile from BEGIN_METAFILE to END_METAFILE")
    return lines


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        lines = decode(data)
    except Malformed as e:
        print("malformed: %s" % e)
        return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
