#!/usr/bin/python3
"""Writes the metafile fixtures of the filter's tests, field by field from
the published metafile format: one file per record family at known
coordinates, the wrappers (placeable, clipboard file) and broken files.

    /usr/bin/python3 wmfgen.py OUTDIR
"""
import os
import struct
import sys


def rec(function, *words, raw=b""):
    """A record: size in words, function, 16-bit parameters, then raw bytes."""
    body = b"".join(struct.pack("<h" if w < 0 else "<H", w) for w in words) + raw
    if len(body) % 2:
        body += b"\0"
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def colorref(r, g, b):
    return struct.pack("<BBBB", r, g, b, 0)


def metafile(records, objects=8, size_words=None, largest=None):
    body = b"".join(records) + rec(0x0000)
    largest_words = largest if largest is not None else max(
        struct.unpack_from("<I", body, i)[0] for i in offsets(body))
    words = size_words if size_words is not None else 9 + len(body) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, objects, largest_words, 0)
    return header + body


def offsets(body):
    i = 0
    while i < len(body):
        yield i
        i += 2 * struct.unpack_from("<I", body, i)[0]


def placeable(mf, box=(0, 0, 1000, 1000), inch=1440):
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, *box, inch, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", head):
        checksum ^= w
    return head + struct.pack("<H", checksum) + mf


def clipboard(mf, formats=((1, b"text"),), picture=True):
    """A clipboard file: directory, then each format's data; the metafile
    picture (format 3) holds an 8-byte picture header and the metafile."""
    entries = list(formats)
    if picture:
        entries.append((3, struct.pack("<hhhh", 8, 1000, 1000, 0) + mf))
    offset = 4 + 89 * len(entries)
    directory, data = b"", b""
    for fmt, payload in entries:
        directory += struct.pack("<HII", fmt, len(payload), offset + len(data)) + b"\0" * 79
        data += payload
    return struct.pack("<HH", 0xC350, len(entries)) + directory + data


def dib(width, height, bits, colours=None, pixels=None, usage_indices=None):
    """A packed DIB; pixels is a list of rows (bottom row first as stored)
    of pixel values (indices, or (r, g, b) for 24 bits)."""
    stride = (width * bits + 31) // 32 * 4
    data = b""
    for row in pixels:
        line = bytearray(stride)
        for x, v in enumerate(row):
            if bits == 24:
                line[3 * x:3 * x + 3] = bytes((v[2], v[1], v[0]))
            elif bits == 32:
                line[4 * x:4 * x + 4] = bytes((v[2], v[1], v[0], 0))
            elif bits == 16:
                w = ((v[0] >> 3) << 10) | ((v[1] >> 3) << 5) | (v[2] >> 3)
                line[2 * x:2 * x + 2] = struct.pack("<H", w)
            elif bits == 8:
                line[x] = v
            else:
                per = 8 // bits
                shift = 8 - bits * (x % per + 1)
                line[x // per] |= v << shift
        data += bytes(line)
    if usage_indices is not None:
        table = b"".join(struct.pack("<H", i) for i in usage_indices)
        used = len(usage_indices)
    else:
        table = b"".join(bytes((c[2], c[1], c[0], 0)) for c in (colours or []))
        used = len(colours or [])
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 0, 0, used, 0)
    return header + table + data


def pen(style, width, r, g, b):
    return rec(0x02FA, style, width, 0, raw=colorref(r, g, b))


def brush(style, r, g, b, hatch=0):
    return rec(0x02FC, style, raw=colorref(r, g, b) + struct.pack("<H", hatch))


def font(height, escapement, face, pitch=0x22):
    raw = struct.pack("<hhhhhBBBBBBBB", height, 0, escapement, 0, 700, 1, 0, 0, 0, 0, 0, 0, pitch)
    return rec(0x02FB, raw=raw + face.encode() + b"\0")


def select(i):
    return rec(0x012D, i)


def delete(i):
    return rec(0x01F0, i)


def textout(x, y, s):
    b = s.encode()
    return rec(0x0521, len(b), raw=b + (b"\0" if len(b) % 2 else b"") + struct.pack("<hh", y, x))


def exttextout(x, y, s, options=0, rect=(0, 0, 0, 0)):
    b = s.encode()
    raw = struct.pack("<hhhH", y, x, len(b), options)
    if options:
        raw += struct.pack("<hhhh", *rect)
    return rec(0x0A32, raw=raw + b)


def points(pts):
    return b"".join(struct.pack("<hh", x, y) for x, y in pts)


def window(ox, oy, ex, ey):
    return [rec(0x020B, oy, ox), rec(0x020C, ey, ex)]


# A tiny 4 x 2 image of 8 bits with four colours; rows bottom first.
COLOURS = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
PIXELS8 = [[0, 1, 2, 3], [3, 2, 1, 0]]


def families():
    """Each record family at known coordinates (window 0,0 1000,1000)."""
    w = window(0, 0, 1000, 1000)
    yield "lines", metafile(w + [
        pen(0, 3, 255, 0, 0), select(0),
        rec(0x0214, 20, 10), rec(0x0213, 40, 30), rec(0x0213, 60, 50),
        rec(0x0325, 3, raw=points([(1, 2), (3, 4), (5, 6)])),
    ])
    yield "polygons", metafile(w + [
        pen(2, 1, 0, 0, 255), select(0), brush(2, 0, 128, 0, 3), select(1),
        rec(0x0324, 3, raw=points([(100, 100), (200, 100), (150, 200)])),
        rec(0x0538, 2, 3, 4, raw=points([(0, 0), (10, 0), (5, 10), (20, 20), (30, 20), (30, 30), (20, 30)])),
    ])
    yield "shapes", metafile(w + [
        pen(1, 2, 10, 20, 30), select(0), brush(0, 200, 100, 50), select(1),
        rec(0x041B, 400, 300, 200, 100),                  # RECTANGLE bottom right top left
        rec(0x061C, 20, 40, 400, 300, 200, 100),          # ROUNDRECT height width ...
        rec(0x0418, 500, 600, 300, 400),                  # ELLIPSE
        rec(0x0817, 10, 20, 30, 40, 500, 600, 300, 400),  # ARC yEnd xEnd yStart xStart box
        rec(0x081A, 10, 20, 30, 40, 500, 600, 300, 400),  # PIE
        rec(0x0830, 10, 20, 30, 40, 500, 600, 300, 400),  # CHORD
    ])
    yield "texts", metafile(w + [
        font(-24, 900, "Arial"), select(0), rec(0x0209, raw=colorref(0, 0, 255)),
        textout(10, 20, "Hello"),
        rec(0x012E, 2 | 8), exttextout(30, 40, "odd", 0),
        rec(0x012E, 6 | 24), exttextout(50, 60, "clip", 4, (1, 2, 3, 4)),
        rec(0x012E, 1), rec(0x0214, 70, 80), textout(0, 0, "cp"),
    ])
    yield "regions", metafile(w + [
        brush(0, 0, 255, 0), select(0),
        rec(0x06FF, raw=struct.pack("<HhiHhhhhhh", 0, 6, 0, 22, 0, 0, 100, 200, 300, 400)),
        rec(0x012B, 1),
        rec(0x061D, 0x0021, 0x00F0, 50, 60, 70, 80),  # PATBLT rop height width y x
    ])
    # PATBLT with solid and hatched brushes, as FillRect records it.
    yield "blits", metafile(w + [
        brush(0, 255, 0, 0), select(0), rec(0x061D, 0x0021, 0x00F0, 50, 60, 70, 80),
        brush(0, 0, 0, 255), select(1), rec(0x061D, 0x0021, 0x00F0, 100, 200, 300, 400),
        brush(0, 0, 128, 0), select(2), rec(0x061D, 0x0021, 0x00F0, 30, 30, 600, 100),
    ])
    yield "bitmaps", metafile(w + [
        # STRETCHDIB of the whole image, then cropped to 2 x 1 at (1, 1).
        rec(0x0F43, 0x0020, 0x00CC, 0, 2, 4, 0, 0, 20, 40, 100, 200,
            raw=dib(4, 2, 8, COLOURS, PIXELS8)),
        rec(0x0F43, 0x0020, 0x00CC, 0, 1, 2, 1, 1, 10, 20, 300, 400,
            raw=dib(4, 2, 8, COLOURS, PIXELS8)),
        rec(0x0940, 0x0020, 0x00CC, 0, 0, 2, 4, 500, 600, raw=dib(4, 2, 8, COLOURS, PIXELS8)),
        rec(0x0B41, 0x0020, 0x00CC, 2, 4, 0, 0, 8, 16, 700, 800, raw=dib(4, 2, 8, COLOURS, PIXELS8)),
    ])
    # A palette, selected, changed and used by colour usage 1; a DIB pattern
    # brush drawn by PATBLT and by a polygon, deleted while selected.
    pal = rec(0x00F7, 0x0300, 4, raw=b"".join(bytes((r, g, b, 0)) for r, g, b in COLOURS))
    yield "palettes", metafile(w + [
        pal, rec(0x0234, 0),
        rec(0x0037, 1, 1, raw=bytes((255, 255, 0, 0))),
        rec(0x0F43, 0x0020, 0x00CC, 1, 2, 4, 0, 0, 2, 4, 0, 0,
            raw=dib(4, 2, 8, None, PIXELS8, usage_indices=[0, 1, 2, 3])),
        rec(0x0142, 5, 0, raw=dib(4, 2, 8, COLOURS, PIXELS8)), select(1), delete(1), rec(0x001E),
        rec(0x061D, 0x0021, 0x00F0, 8, 8, 0, 0),
        rec(0x0324, 3, raw=points([(0, 0), (8, 0), (0, 8)])),
        rec(0x0127, -1),
        rec(0x061D, 0x0021, 0x00F0, 8, 8, 0, 0),
    ])
    yield "negative", metafile(window(100, 200, -1000, -500) + [
        rec(0x0325, 2, raw=points([(10, 20), (30, 40)])),
    ])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "fixtures")
    os.makedirs(out, exist_ok=True)
    files = dict(families())
    shapes = files["shapes"]
    files["shapes-placeable"] = placeable(shapes)
    files["shapes-clipboard"] = clipboard(shapes)
    # Sizes that also count the placeable header, as some writers write them.
    files["shapes-oversize"] = placeable(metafile(
        window(0, 0, 1000, 1000) + [rec(0x041B, 400, 300, 200, 100)],
        size_words=9 + 11 + 9 + 6 + 3))
    files["broken-nopicture"] = clipboard(shapes, picture=False)
    files["broken-header"] = shapes[:2] + struct.pack("<H", 8) + shapes[4:]
    files["broken-short"] = shapes[:len(shapes) - 10]
    bad = bytearray(metafile([rec(0x0325, 2, raw=points([(1, 2), (3, 4)]))]))
    struct.pack_into("<I", bad, 18, 2)  # a record of 2 words
    files["broken-recordsize"] = bytes(bad)
    for name, data in files.items():
        ext = ".clp" if name.endswith("clipboard") or name == "broken-nopicture" else ".wmf"
        with open(os.path.join(out, name + ext), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
