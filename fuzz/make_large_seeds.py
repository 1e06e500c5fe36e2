#!/usr/bin/python3
"""Writes the large seeds of the slow fuzz targets into fuzz/corpus/.

A target that starts from small seeds only grows its inputs slowly, so
the structures of a file past its first kilobyte (a metafile's later
records, a TIFF's later strips and pages, a long profile) are never
reached. Each seed here is a valid file of the target's format with many
records; they are committed, and this script makes them again:

    /usr/bin/python3 fuzz/make_large_seeds.py

The output is the same on every run (no clock, a fixed random seed).
"""

import os
import random
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- Windows metafiles -------------------------------------------------

def record(function, *words):
    return struct.pack("<IH", 3 + len(words), function) + b"".join(
        struct.pack("<h" if w < 0 else "<H", w) for w in words)


def metafile(rng, count, objects):
    """A plain metafile of about `count` records over a table of `objects`
    slots: pens, brushes and fonts made, selected and deleted in turn, and
    lines, shapes and texts between them."""
    body = []
    live = []
    for i in range(count):
        kind = rng.randrange(10)
        if kind < 3 and len(live) < objects:
            what = rng.randrange(3)
            colour = rng.randrange(1 << 24)
            if what == 0:  # CreatePenIndirect: style, width (x, y), colour
                body.append(record(0x02FA, rng.randrange(6), rng.randrange(4), 0,
                                   colour & 0xFFFF, colour >> 16))
            elif what == 1:  # CreateBrushIndirect: style, colour, hatch
                body.append(record(0x02FC, rng.randrange(3), colour & 0xFFFF, colour >> 16,
                                   rng.randrange(6)))
            else:  # CreateFontIndirect: a LOGFONT with an 8-byte face
                face = b"Arial\0\0\0"
                words = [rng.randrange(-40, 40), 0, 0, 0, 400, 0, 0, 0, 0]
                words += list(struct.unpack("<4H", face))
                body.append(record(0x02FB, *words))
            # A new object takes the lowest free slot of the table.
            slot = min(set(range(objects)) - set(live))
            live.append(slot)
        elif kind < 5 and live:
            body.append(record(0x012D, rng.choice(live)))  # SelectObject
        elif kind == 5 and live:
            slot = rng.choice(live)
            body.append(record(0x01F0, slot))  # DeleteObject
            live.remove(slot)
        elif kind == 6:
            n = rng.randrange(2, 8)
            pts = [rng.randrange(-2000, 2000) for _ in range(2 * n)]
            body.append(record(0x0325 if rng.randrange(2) else 0x0324, n, *pts))
        elif kind == 7:
            body.append(record(0x041B, *[rng.randrange(-1000, 1000) for _ in range(4)]))
        elif kind == 8:
            text = b"seed%d" % i
            if len(text) % 2:
                text += b"\0"
            words = list(struct.unpack("<%dH" % (len(text) // 2), text))
            body.append(record(0x0521, len(text), *words, rng.randrange(500), rng.randrange(500)))
        else:
            body.append(record(0x0214, rng.randrange(800), rng.randrange(800)))  # MoveTo
    body.append(record(0x0000))
    data = b"".join(body)
    largest = max(struct.unpack_from("<I", r)[0] for r in body)
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(data)) // 2, objects, largest, 0)
    return header + data


def placeable(inner):
    words = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, -1000, -1000, 1000, 1000, 1440, 0)
    check = 0
    for (w,) in struct.iter_unpack("<H", words[:20]):
        check ^= w
    return words + struct.pack("<H", check) + inner


# --- TIFF --------------------------------------------------------------

def tiff(pages):
    """A little-endian TIFF of several pages, each stored in many strips
    of a few rows: (width, height, samples, rows_per_strip, pixels)."""
    out = bytearray(b"II*\0\0\0\0\0")
    first_ifd_at = 4
    for index, (width, height, samples, rows, pixels) in enumerate(pages):
        strips = []
        row_bytes = width * samples
        for top in range(0, height, rows):
            chunk = pixels[top * row_bytes:min(height, top + rows) * row_bytes]
            strips.append((len(out), len(chunk)))
            out += chunk
            if len(out) % 2:
                out += b"\0"
        offsets_at = len(out)
        for offset, _ in strips:
            out += struct.pack("<I", offset)
        counts_at = len(out)
        for _, count in strips:
            out += struct.pack("<I", count)
        bits_at = len(out)
        out += struct.pack("<HHH", 8, 8, 8)
        tags = [
            (256, 3, 1, width), (257, 3, 1, height),
            (258, 3, samples, bits_at if samples == 3 else 8),
            (259, 3, 1, 1), (262, 3, 1, 2 if samples == 3 else 1),
            (273, 4, len(strips), offsets_at), (277, 3, 1, samples),
            (278, 3, 1, rows), (279, 4, len(strips), counts_at), (284, 3, 1, 1),
        ]
        ifd_at = len(out)
        struct.pack_into("<I", out, first_ifd_at, ifd_at)
        out += struct.pack("<H", len(tags))
        for tag, kind, count, value in tags:
            if kind == 3 and count == 1:
                out += struct.pack("<HHIHH", tag, kind, count, value, 0)
            else:
                out += struct.pack("<HHII", tag, kind, count, value)
        first_ifd_at = len(out)
        out += b"\0\0\0\0"
    return bytes(out)


# --- Packed DIBs -------------------------------------------------------

def dib8(width, height, rng, rle=False):
    palette = b"".join(struct.pack("<BBBB", i, 255 - i, (i * 7) & 255, 0) for i in range(256))
    stride = (width + 3) & ~3
    if rle:
        bits = bytearray()
        for y in range(height):
            x = 0
            while x < width:
                run = min(width - x, rng.randrange(1, 40))
                bits += bytes([run, rng.randrange(256)])
                x += run
            bits += b"\0\0"
        bits += b"\0\1"
        compression = 1
    else:
        bits = bytes(rng.randrange(256) for _ in range(stride * height))
        compression = 0
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, compression, len(bits), 2835, 2835, 256, 0)
    return header + palette + bytes(bits)


def composite_font():
    """A small TrueType font whose accented letters are composite glyphs,
    one of them a composite of a composite, with a Windows cmap."""
    import io
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    def triangle(pen):
        pen.moveTo((100, 0))
        pen.qCurveTo((500, 900), (900, 0))
        pen.closePath()

    def accent(pen):
        pen.moveTo((300, 800))
        pen.lineTo((400, 950))
        pen.lineTo((450, 800))
        pen.closePath()

    names = [".notdef", "space", "A", "grave", "Agrave", "Aring"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x60: "grave", 0xC0: "Agrave", 0xC5: "Aring"})
    glyphs = {}
    for name, draw in [(".notdef", None), ("space", None), ("A", triangle), ("grave", accent)]:
        pen = TTGlyphPen(None)
        if draw:
            draw(pen)
        glyphs[name] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("A", (1, 0, 0, 1, 0, 0))
    pen.addComponent("grave", (1, 0, 0, 1, 50, 100))
    glyphs["Agrave"] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("Agrave", (0.5, 0, 0, 1, 100, 0))
    pen.addComponent("grave", (1, 0, 0, -1, 0, 1700))
    glyphs["Aring"] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (1000, 0) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "ZrSeed Sans", "styleName": "Regular"})
    fb.setupOS2(usWeightClass=400, xAvgCharWidth=600, usWinAscent=950, usWinDescent=200)
    fb.setupPost()
    fb.setupHead(unitsPerEm=1000, created=0, modified=0)
    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


def main():
    rng = random.Random(20261219)

    write("truetype_fuzz", "composite.ttf", composite_font())

    big = metafile(rng, 1800, 120)
    write("wmf_fuzz", "large.wmf", big)
    write("zriwmf_fuzz", "large.wmf", big)
    write("zriwmf_fuzz", "large-placeable.wmf", placeable(metafile(rng, 900, 400)))

    def pixels(width, height, samples):
        return bytes(rng.randrange(256) for _ in range(width * height * samples))

    write("accu_tiff_fuzz", "strips.tif",
          tiff([(40, 36, 3, 3, pixels(40, 36, 3)), (64, 40, 1, 2, pixels(64, 40, 1))]))

    # The trailing bytes are the call arguments the target reads from the end.
    tail = bytes(rng.randrange(256) for _ in range(48))
    write("dib_fuzz", "large8.dib", dib8(96, 64, rng) + tail)
    write("dib_fuzz", "large-rle8.dib", dib8(120, 80, rng, rle=True) + tail)

    lines = []
    for s in range(24):
        lines.append("[Section %d%s]" % (s, " with a longer name" * (s % 3)))
        for k in range(25):
            value = "value %d" % (s * 100 + k) + " and more" * rng.randrange(8)
            lines.append("Key%d=%s" % (k, value))
            if k % 7 == 0:
                lines.append("; a comment line %d" % k)
        lines.append("")
    write("profile_fuzz", "long.ini", ("\r\n" if rng.randrange(2) else "\n").join(lines).encode())

    faces = ["[Typefaces,ZFESYM]", "%SymbolPath=/tmp/s/"]
    styles = ["", ":Bold", ":Italic", ":Bold Italic"]
    for i in range(400):
        flags = ";".join(rng.choice("SRCVAFD") for _ in range(rng.randrange(4)))
        faces.append("Face %d%s=file%d%s%s" % (i, rng.choice(styles), i, ".sym" if i % 2 else "",
                                               ";" + flags if flags else ""))
    faces += ["[Other]", "a=b"]
    write("facedecl_fuzz", "many.ini", "\n".join(faces).encode())

    plot = []
    for i in range(1500):
        kind = rng.randrange(6)
        x, y = rng.randrange(-500, 500), rng.randrange(-500, 500)
        if kind == 0:
            plot.append("MA %d %d" % (x, y))
        elif kind < 3:
            plot.append("PA %d %d" % (x, y))
        elif kind == 3:
            plot.append("SP %d" % rng.randrange(10))
        elif kind == 4:
            plot.append("FL %d" % rng.randrange(3))
        else:
            plot.append('PS %d %d 1 0 "t%d"' % (x, y, i))
    write("zrivct_fuzz", "long.txt", "\n".join(plot).encode())


if __name__ == "__main__":
    main()
