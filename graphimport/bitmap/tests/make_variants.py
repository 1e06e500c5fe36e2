#!/usr/bin/python3
"""Writes the raster files of the bitmap filter's variant tests: the layouts
other programs write of each format the image library reads (but TIFF),
made by Pillow, GraphicsMagick (gm) and netpbm from a few small pictures,
and written field by field here where none of them writes a layout that
files in the wild hold (top-down and run-length coded BMP files, bit-field
masks, short colour tables, 15- and 16-bit Targa files, bytes after a PCX
file's colour table).

The pictures are small and most have an odd width, so that the padding of
rows shows. Each file's name says what it holds; the test reads every
file of the folder through the filter and compares its pixels with gm's
decoding of the file, so a file added here is tested without more ado.
Where gm refuses a file, or shows another picture than the one it was
made from while Pillow shows that one (gm reads a Targa file's rows left
to right whatever its header says, and a PCX file's colour table only
right after its rows), or where neither widens a file's
colours to the nearest levels, the picture a reader should show is
written beside it as NAME.want.png, and the test takes that in place of
gm's.

The generator says which files gm or Pillow decode to another picture
than the one the file was made from (gm and Pillow show a one-bit PCX
file in black and white, whatever colours its header holds, and widen 5
bits to 8 in their own ways; Pillow reads neither the 2-bit nor the
planar 3-bit PCX layouts).

    /usr/bin/python3 make_variants.py [OUTDIR]
"""
import io
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

W, H = 13, 7  # most pictures: an odd width, rows of every padding


def truecolour(w=W, h=H):
    """A picture of many colours: each pixel its own."""
    im = Image.new("RGB", (w, h))
    im.putdata([((x * 255) // max(1, w - 1), (y * 255) // max(1, h - 1), (x * 41 + y * 97) % 256)
                for y in range(h) for x in range(w)])
    return im


# Colours no reader makes up by itself (neither black nor white nor grey).
PALETTE = [(200, 30, 40), (20, 160, 60), (40, 50, 210), (230, 200, 20), (150, 40, 170), (30, 190, 200),
           (250, 120, 30), (90, 90, 30), (10, 80, 120), (180, 120, 150), (60, 220, 140), (120, 20, 20),
           (220, 90, 180), (100, 140, 250), (170, 200, 110), (40, 30, 60)]


def pattern(x, y, n):
    return (x + 3 * y + (x * y) // 2) % n


def indexed(n, w=W, h=H, palette=None):
    """A picture of n colours as a P image, every colour used."""
    colours = palette or (PALETTE if n <= 16 else [((i * 53) % 256, (i * 101) % 256, (i * 31 + 17) % 256)
                                                  for i in range(n)])
    im = Image.new("P", (w, h))
    flat = [c for rgb in colours[:n] for c in rgb]
    im.putpalette(flat + [0] * (768 - len(flat)))
    im.putdata([pattern(x, y, n) for y in range(h) for x in range(w)])
    return im


def grey(w=W, h=H):
    im = Image.new("L", (w, h))
    im.putdata([(x * 19 + y * 37) % 256 for y in range(h) for x in range(w)])
    return im


def rgb_bytes(im):
    return im.convert("RGB").tobytes()


def run(args, data):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True).stdout


def ppm(im):
    out = io.BytesIO()
    im.convert("RGB").save(out, "PPM")
    return out.getvalue()


def pgm(im):
    out = io.BytesIO()
    im.convert("L").save(out, "PPM")
    return out.getvalue()


def pillow(im, fmt, **options):
    out = io.BytesIO()
    im.save(out, fmt, **options)
    return out.getvalue()


def gm(im, target, *options, source="png"):
    """gm's writing of the picture as target ("bmp3:-", "tga:-", ...)."""
    return run(["gm", "convert", source + ":-", *options, target], pillow(im, "PNG"))


# ---- Layouts written field by field ---------------------------------------------------------


def bmp_file(header, table, bits):
    offset = 14 + len(header) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + header + table + bits


def info_header(w, h, bpp, compression=0, image=0, used=0):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, compression, image, 2835, 2835, used, 0)


def bgr0(colours):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in colours)


def rows_of(im, top_down):
    rows = [[im.getpixel((x, y)) for x in range(im.width)] for y in range(im.height)]
    return rows if top_down else rows[::-1]


def pad4(line):
    return line + b"\0" * (-len(line) % 4)


def bmp_indexed(im, bpp, used, top_down=False, colours=None, no_count=False):
    """An uncompressed BMP file of a P image at 1, 4 or 8 bits; with
    `no_count` the header's colour count is 0 whatever the table holds."""
    pal = im.getpalette()
    colours = colours or [tuple(pal[3 * i:3 * i + 3]) for i in range(used)]
    data = b""
    for row in rows_of(im, top_down):
        bits = "".join(format(v, "0%db" % bpp) for v in row)
        bits += "0" * (-len(bits) % 8)
        data += pad4(bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)))
    h = -im.height if top_down else im.height
    return bmp_file(info_header(im.width, h, bpp, 0, len(data), 0 if no_count else len(colours)), bgr0(colours),
                    data)


def bmp_truecolour(im, bpp, top_down=False, masks=None, header_size=40):
    """A 16-, 24- or 32-bit BMP file: with masks (red, green, blue) as bit
    fields, else the plain layout of its depth."""
    data = b""
    for row in rows_of(im.convert("RGB"), top_down):
        line = b""
        for r, g, b in row:
            if bpp == 24:
                line += bytes((b, g, r))
                continue
            m = masks or ((0x7C00, 0x03E0, 0x001F) if bpp == 16 else (0xFF0000, 0xFF00, 0xFF))
            v = 0
            for value, mask in zip((r, g, b), m):
                shift = (mask & -mask).bit_length() - 1
                width = bin(mask).count("1")
                v |= ((value * ((1 << width) - 1) + 127) // 255) << shift
            line += struct.pack("<H" if bpp == 16 else "<I", v)
        data += pad4(line)
    h = -im.height if top_down else im.height
    compression = 3 if masks else 0
    header = info_header(im.width, h, bpp, compression, len(data))
    fields = struct.pack("<III", *masks) if masks else b""
    if header_size > 40:
        # A version 4 header holds its masks (and an alpha mask, a colour
        # space and its end points) itself.
        header = struct.pack("<I", header_size) + header[4:] + (fields or b"\0" * 12)
        header += b"\0" * (header_size - len(header))
        fields = b""
    return bmp_file(header + fields, b"", data)


def rle8_rows(rows):
    """Run-length coded 8-bit rows: runs of one index, and the others in
    absolute runs of three or more."""
    out = b""
    for row in rows:
        x = 0
        while x < len(row):
            run_end = x
            while run_end < len(row) and row[run_end] == row[x] and run_end - x < 255:
                run_end += 1
            if run_end - x >= 2:
                out += bytes((run_end - x, row[x]))
                x = run_end
                continue
            start = x
            while x < len(row) and (x + 1 >= len(row) or row[x + 1] != row[x]) and x - start < 255:
                x += 1
            chunk = row[start:x]
            if len(chunk) < 3:
                out += b"".join(bytes((1, v)) for v in chunk)
            else:
                out += bytes((0, len(chunk))) + bytes(chunk) + (b"\0" if len(chunk) % 2 else b"")
        out += b"\0\0"
    return out[:-2] + b"\0\1"


def rle4_rows(rows):
    """Run-length coded 4-bit rows: runs of two alternating indices, and
    absolute runs of odd and even lengths."""
    out = b""
    for row in rows:
        x = 0
        while x < len(row):
            if x + 1 < len(row) and x % 5 == 0:
                # An absolute run of 3 to 5 pixels, padded to a word.
                n = min(len(row) - x, 3 + x % 3)
                chunk = row[x:x + n] + [0] * (n % 2)
                packed = bytes((chunk[i] << 4 | chunk[i + 1]) for i in range(0, len(chunk), 2))
                if n >= 3:
                    out += bytes((0, n)) + packed + (b"\0" if len(packed) % 2 else b"")
                    x += n
                    continue
            # A run of up to 3 pixels alternating between this one and the next.
            n = min(len(row) - x, 3)
            a, b = row[x], row[x + 1] if x + 1 < len(row) else 0
            if n > 2 and row[x + 2] != a:
                n = 2
            out += bytes((n, a << 4 | b))
            x += n
        out += b"\0\0"
    return out[:-2] + b"\0\1"


def bmp_rle(im, bpp, used, skip=False):
    """An 8- or 4-bit run-length coded BMP file of a P image; with `skip`,
    the first row's last pixels are left by a move (and read as index 0)."""
    pal = im.getpalette()
    colours = [tuple(pal[3 * i:3 * i + 3]) for i in range(used)]
    rows = rows_of(im, False)
    data = (rle8_rows if bpp == 8 else rle4_rows)(rows)
    if skip:
        # The bottom row's first four pixels, then a move of one row and
        # four pixels: the rest of that row and the next row's first four
        # are index 0.
        first = rle8_rows([rows[0][:4]])[:-2]
        rest = rle8_rows([rows[1][8:]] + rows[2:])
        data = first + bytes((0, 2, 4, 1)) + rest
    header = info_header(im.width, im.height, bpp, 1 if bpp == 8 else 2, len(data), len(colours))
    return bmp_file(header, bgr0(colours), data)


def tga_truecolour16(im, depth, top_down):
    """A 15- or 16-bit Targa file (5 bits a colour, the 16th bit the
    attribute), plain."""
    descriptor = (0x20 if top_down else 0) | (1 if depth == 16 else 0)
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, im.width, im.height, depth, descriptor)
    data = b""
    for row in rows_of(im.convert("RGB"), top_down):
        for r, g, b in row:
            v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3) | (0x8000 if depth == 16 else 0)
            data += struct.pack("<H", v)
    return head + data


def tga_file(im, image_type, depth, descriptor=0, map_first=0, ident=b""):
    """A plain Targa file of a P image (image type 1, its colours from map
    entry `map_first` on) or an RGB one (type 2, 24 bits): rows bottom up
    unless the descriptor's bit 5 says top down, left to right unless its
    bit 4 says right to left."""
    top_down, right_to_left = descriptor & 0x20, descriptor & 0x10
    rows = rows_of(im, bool(top_down))
    if right_to_left:
        rows = [row[::-1] for row in rows]
    if image_type == 1:
        pal = im.getpalette()
        used = max(im.getdata()) + 1
        cmap = b"".join(bytes((pal[3 * i + 2], pal[3 * i + 1], pal[3 * i])) for i in range(used))
        head = struct.pack("<BBBHHBHHHHBB", len(ident), 1, 1, map_first, used, 24, 0, 0, im.width, im.height, 8,
                           descriptor)
        data = b"".join(bytes(v + map_first for v in row) for row in rows)
        return head + ident + cmap + data
    head = struct.pack("<BBBHHBHHHHBB", len(ident), 0, 2, 0, 0, 0, 0, 0, im.width, im.height, depth, descriptor)
    return head + ident + b"".join(bytes((b, g, r)) for row in rows for r, g, b in row)


def ras_rgb(im):
    """A Sun raster file of type 3: 24-bit pixels in red, green, blue
    order, rows padded to 16 bits."""
    rows = b""
    for row in rows_of(im.convert("RGB"), True):
        line = b"".join(bytes(p) for p in row)
        rows += line + b"\0" * (len(line) % 2)
    head = struct.pack(">8I", 0x59A66A95, im.width, im.height, 24, len(rows), 3, 0, 0)
    return head + rows


def widened(im, bits):
    """The picture as a file of `bits` (red, green, blue) bits a colour
    holds it, each colour rounded to its bits and widened back to 8 to the
    nearest level."""
    def through(v, b):
        top = (1 << b) - 1
        return ((v * top + 127) // 255 * 255 + top // 2) // top
    out = im.convert("RGB")
    out.putdata([tuple(through(v, b) for v, b in zip(p, bits)) for p in out.getdata()])
    return out


def five_bits(im):
    """The picture with each colour cut to 5 bits and widened back, as a
    15-bit file holds it."""
    return Image.eval(im.convert("RGB"), lambda v: (v >> 3) << 3 | (v >> 5))


def past_table(im, used):
    """The picture of a P image whose colour table ends after `used`
    entries: the indices past it show black."""
    pal = im.getpalette()
    out = im.convert("RGB")
    out.putdata([tuple(pal[3 * v:3 * v + 3]) if v < used else (0, 0, 0) for v in im.getdata()])
    return out


# ---- The variants ----------------------------------------------------------------------------


class Own:
    """A picture that is the reference of its file whatever gm shows."""

    def __init__(self, picture):
        self.picture = picture


def variants():
    """(name, bytes, picture): the picture is what a reader should see
    (None: what gm shows), an Own picture whatever gm shows."""
    tc, g = truecolour(), grey()
    two, four, eight, sixteen = indexed(2), indexed(4), indexed(8), indexed(16)
    many = indexed(200)
    mono = Image.new("1", (W, H))
    mono.putdata([255 * (pattern(x, y, 2)) for y in range(H) for x in range(W)])
    # The BMP layouts.
    yield "bmp-1-pillow.bmp", pillow(mono, "BMP"), mono
    yield "bmp-1-ppmtobmp.bmp", run(["ppmtobmp", "-bpp=1"], ppm(two)), two
    yield "bmp-4-ppmtobmp.bmp", run(["ppmtobmp", "-bpp=4"], ppm(sixteen)), sixteen
    yield "bmp-8-ppmtobmp.bmp", run(["ppmtobmp", "-bpp=8"], ppm(many)), many
    yield "bmp-24-ppmtobmp.bmp", run(["ppmtobmp", "-bpp=24"], ppm(tc)), tc
    yield "bmp-8-pillow.bmp", pillow(many, "BMP"), many
    yield "bmp-8grey-pillow.bmp", pillow(g, "BMP"), g
    yield "bmp-24-pillow.bmp", pillow(tc, "BMP"), tc
    yield "bmp-8-gm.bmp", gm(many, "bmp3:-", "-compress", "None"), many
    yield "bmp-8rle-gm.bmp", gm(many, "bmp3:-", "-compress", "RLE"), many
    yield "bmp-24-gm.bmp", gm(tc, "bmp3:-"), tc
    yield "bmp-32-gm.bmp", gm(tc.convert("RGBA"), "bmp:-"), tc
    yield "bmp-core1-ppmtobmp.bmp", run(["ppmtobmp", "-os2", "-bpp=1"], ppm(two)), two
    yield "bmp-core4-ppmtobmp.bmp", run(["ppmtobmp", "-os2", "-bpp=4"], ppm(sixteen)), sixteen
    yield "bmp-core8-ppmtobmp.bmp", run(["ppmtobmp", "-os2", "-bpp=8"], ppm(many)), many
    yield "bmp-core24-ppmtobmp.bmp", run(["ppmtobmp", "-os2", "-bpp=24"], ppm(tc)), tc
    yield "bmp-core24-gm.bmp", gm(tc, "bmp2:-"), tc
    yield "bmp-8topdown.bmp", bmp_indexed(many, 8, 200, top_down=True), many
    yield "bmp-4topdown.bmp", bmp_indexed(sixteen, 4, 16, top_down=True), sixteen
    yield "bmp-1topdown.bmp", bmp_indexed(two, 1, 2, top_down=True), two
    yield "bmp-24topdown.bmp", bmp_truecolour(tc, 24, top_down=True), tc
    # gm and Pillow widen 5 and 6 bits to 8 their own ways, some levels
    # below the nearest: the nearest is the reference.
    yield "bmp-16.bmp", bmp_truecolour(tc, 16), Own(widened(tc, (5, 5, 5)))
    yield "bmp-16topdown.bmp", bmp_truecolour(tc, 16, top_down=True), Own(widened(tc, (5, 5, 5)))
    yield "bmp-16-565.bmp", bmp_truecolour(tc, 16, masks=(0xF800, 0x07E0, 0x001F)), Own(widened(tc, (5, 6, 5)))
    yield "bmp-32.bmp", bmp_truecolour(tc, 32), tc
    yield "bmp-32topdown.bmp", bmp_truecolour(tc, 32, top_down=True), tc
    yield "bmp-32fields.bmp", bmp_truecolour(tc, 32, masks=(0xFF0000, 0xFF00, 0xFF)), tc
    yield "bmp-32fields-bgrx.bmp", bmp_truecolour(tc, 32, masks=(0xFF00, 0xFF0000, 0xFF000000)), tc
    yield "bmp-32fields-v4.bmp", bmp_truecolour(tc, 32, masks=(0xFF0000, 0xFF00, 0xFF), header_size=108), tc
    yield "bmp-8rle.bmp", bmp_rle(many, 8, 200), many
    yield "bmp-4rle.bmp", bmp_rle(sixteen, 4, 16), sixteen
    yield "bmp-8rle-delta.bmp", bmp_rle(many, 8, 200, skip=True), None
    # A table shorter than its depth's with no count: the bits follow it.
    yield "bmp-8short-nocount.bmp", bmp_indexed(sixteen, 8, 16, no_count=True), sixteen
    # A short colour table: 5 entries of 8 bits, 3 of 4 bits; the pixels
    # use indices past them too.
    yield "bmp-8short.bmp", bmp_indexed(eight, 8, 5), past_table(eight, 5)
    yield "bmp-4short.bmp", bmp_indexed(four, 4, 3), past_table(four, 3)

    # The PCX layouts: ppmtopcx picks one bit in one to four planes for 16
    # colours or fewer, packed pixels of 1, 2 or 4 bits with -packed.
    yield "pcx-1-ppmtopcx.pcx", run(["ppmtopcx"], ppm(two)), two
    yield "pcx-1x2-ppmtopcx.pcx", run(["ppmtopcx"], ppm(four)), four
    yield "pcx-1x3-ppmtopcx.pcx", run(["ppmtopcx"], ppm(eight)), eight
    yield "pcx-1x4-ppmtopcx.pcx", run(["ppmtopcx"], ppm(sixteen)), sixteen
    yield "pcx-2packed-ppmtopcx.pcx", run(["ppmtopcx", "-packed"], ppm(four)), four
    yield "pcx-4packed-ppmtopcx.pcx", run(["ppmtopcx", "-packed"], ppm(sixteen)), sixteen
    yield "pcx-8-ppmtopcx.pcx", run(["ppmtopcx"], ppm(many)), many
    yield "pcx-8small-ppmtopcx.pcx", run(["ppmtopcx", "-8bit"], ppm(four)), four
    yield "pcx-24-ppmtopcx.pcx", run(["ppmtopcx", "-24bit"], ppm(tc)), tc
    yield "pcx-1-pillow.pcx", pillow(mono, "PCX"), mono
    yield "pcx-8-pillow.pcx", pillow(many, "PCX"), many
    yield "pcx-8grey-pillow.pcx", pillow(g, "PCX"), g
    yield "pcx-24-pillow.pcx", pillow(tc, "PCX"), tc
    yield "pcx-8-gm.pcx", gm(many, "pcx:-"), many
    yield "pcx-24-gm.pcx", gm(tc, "pcx:-"), tc
    # Bytes after the 256-colour table: padding to a block, and a byte.
    pcx8 = run(["ppmtopcx"], ppm(many))
    yield "pcx-8-trailing.pcx", pcx8 + b"\0" * 128, many
    yield "pcx-8-trailing1.pcx", pcx8 + b"\x1a", many
    # Bytes between the rows and the table, which is at the file's end.
    yield "pcx-8-gap.pcx", pcx8[:-769] + b"\0" * 10 + pcx8[-769:], many

    # The Targa layouts: pamtotga codes runs unless -norle.
    yield "tga-8map-pamtotga.tga", run(["pamtotga", "-cmap"], ppm(many)), many
    yield "tga-8map-norle-pamtotga.tga", run(["pamtotga", "-cmap", "-norle"], ppm(many)), many
    yield "tga-8map16-pamtotga.tga", run(["pamtotga", "-cmap16"], ppm(five_bits(many))), five_bits(many)
    yield "tga-24-pamtotga.tga", run(["pamtotga", "-rgb"], ppm(tc)), tc
    yield "tga-24-norle-pamtotga.tga", run(["pamtotga", "-rgb", "-norle"], ppm(tc)), tc
    yield "tga-8grey-pamtotga.tga", run(["pamtotga", "-mono"], pgm(g)), g
    yield "tga-8grey-norle-pamtotga.tga", run(["pamtotga", "-mono", "-norle"], pgm(g)), g
    yield "tga-24-pillow.tga", pillow(tc, "TGA"), tc
    yield "tga-24top-pillow.tga", pillow(tc, "TGA", orientation=-1), tc
    yield "tga-24rle-pillow.tga", pillow(tc, "TGA", compression="tga_rle"), tc
    yield "tga-32rle-pillow.tga", pillow(tc.convert("RGBA"), "TGA", compression="tga_rle"), tc
    yield "tga-8map-pillow.tga", pillow(many, "TGA"), many
    yield "tga-8maprle-pillow.tga", pillow(many, "TGA", compression="tga_rle"), many
    yield "tga-8grey-pillow.tga", pillow(g, "TGA"), g
    yield "tga-24-gm.tga", gm(tc, "tga:-"), tc
    yield "tga-8map-gm.tga", gm(many, "tga:-"), many
    yield "tga-8map-named-pamtotga.tga", run(["pamtotga", "-cmap", "-name=picture"], ppm(many)), many
    yield "tga-8map-from10.tga", tga_file(sixteen, 1, 8, map_first=10), sixteen
    yield "tga-24-righttoleft.tga", tga_file(tc, 2, 24, descriptor=0x10), tc
    yield "tga-24-toprighttoleft.tga", tga_file(tc, 2, 24, descriptor=0x30, ident=b"id"), tc
    yield "tga-15.tga", tga_truecolour16(tc, 15, False), five_bits(tc)
    yield "tga-16top.tga", tga_truecolour16(tc, 16, True), five_bits(tc)

    # The GIF layouts.
    yield "gif-pillow.gif", pillow(many, "GIF", interlace=False), many
    yield "gif-interlaced-pillow.gif", pillow(many, "GIF", interlace=True), many
    yield "gif-interlaced-gm.gif", gm(many, "gif:-", "-interlace", "Line"), many
    yield "gif-4-ppmtogif.gif", run(["ppmtogif"], ppm(four)), four
    trans = indexed(16)
    yield "gif-transparent-pillow.gif", pillow(trans, "GIF", transparency=3), trans
    tall = indexed(40, 11, 37)
    yield "gif-interlaced-tall-pillow.gif", pillow(tall, "GIF", interlace=True), tall
    # Several images, each of its own size and colours (the filter reads
    # the first; the test reads each through the image library).
    frames = [indexed(16, 9, 5), indexed(40, 13, 7), indexed(4, 7, 11)]
    with tempfile.TemporaryDirectory() as folder:
        names = []
        for i, frame in enumerate(frames):
            names.append(os.path.join(folder, "%d.png" % i))
            frame.save(names[-1])
        yield "gif-frames-gm.gif", run(["gm", "convert", *names, "gif:-"], b""), frames[0]

    # Sun raster files: pnmtorast writes the standard layout or runs.
    yield "ras-1-pnmtorast.ras", run(["pnmtorast", "-standard"], ppm(two)), two
    yield "ras-1rle-pnmtorast.ras", run(["pnmtorast", "-rle"], ppm(two)), two
    yield "ras-8-pnmtorast.ras", run(["pnmtorast", "-standard"], ppm(many)), many
    yield "ras-8rle-pnmtorast.ras", run(["pnmtorast", "-rle"], ppm(many)), many
    yield "ras-8grey-pnmtorast.ras", run(["pnmtorast", "-standard"], pgm(g)), g
    yield "ras-24-pnmtorast.ras", run(["pnmtorast", "-standard"], ppm(tc)), tc
    yield "ras-24rle-pnmtorast.ras", run(["pnmtorast", "-rle"], ppm(tc)), tc
    yield "ras-8-gm.ras", gm(many, "sun:-"), many
    yield "ras-24-gm.ras", gm(tc, "sun:-"), tc
    yield "ras-32-gm.ras", gm(tc.convert("RGBA"), "sun:-"), tc
    yield "ras-24rgb.ras", ras_rgb(tc), tc

    # PNG files.
    yield "png-grey-pillow.png", pillow(g, "PNG"), g
    yield "png-1-pillow.png", pillow(mono, "PNG"), mono
    yield "png-palette2-pillow.png", pillow(four, "PNG", bits=2), four
    yield "png-rgba16-gm.png", gm(tc.convert("RGBA"), "png64:-", "-depth", "16"), tc
    g2 = Image.eval(g, lambda v: (v >> 6) * 85)
    yield "png-grey2-pnmtopng.png", run(["pnmtopng"], run(["pnmdepth", "3"], pgm(g2))), g2
    yield "png-grey16-pillow.png", pillow(g.convert("I").point(lambda v: v * 257).convert("I;16"), "PNG"), g
    yield "png-palette-pillow.png", pillow(many, "PNG"), many
    yield "png-palette4-pillow.png", pillow(sixteen, "PNG", bits=4), sixteen
    yield "png-palette-trns-pillow.png", pillow(sixteen, "PNG", transparency=2), sixteen
    yield "png-rgb16-gm.png", gm(tc, "png48:-", "-depth", "16"), tc
    yield "png-interlaced-gm.png", gm(tc, "png:-", "-interlace", "Line"), tc
    yield "png-interlaced-pnmtopng.png", run(["pnmtopng", "-interlace"], ppm(many)), many
    yield "png-rgba-pillow.png", pillow(tc.convert("RGBA"), "PNG"), tc
    yield "png-greyalpha-pillow.png", pillow(g.convert("LA"), "PNG"), g

    # JPEG files: lossy, compared within a tolerance.
    yield "jpg-grey-pillow.jpg", pillow(g, "JPEG", quality=95), None
    yield "jpg-greyprogressive-pillow.jpg", pillow(g, "JPEG", quality=95, progressive=True), None
    yield "jpg-422-gm.jpg", gm(tc, "jpeg:-", "-sampling-factor", "2x1", "-quality", "95"), None
    yield "jpg-progressive-pillow.jpg", pillow(tc, "JPEG", quality=95, progressive=True), None
    yield "jpg-420-pillow.jpg", pillow(tc, "JPEG", quality=95, subsampling=2), None
    yield "jpg-cmyk-pillow.jpg", pillow(tc.convert("CMYK"), "JPEG", quality=95), None
    yield "jpg-cmyk-gm.jpg", gm(tc, "jpeg:-", "-colorspace", "CMYK", "-quality", "95"), None


def decoded_by_gm(name, data):
    """gm's pixels of the file, or None when it refuses it."""
    with tempfile.NamedTemporaryFile(suffix=os.path.splitext(name)[1]) as f:
        f.write(data)
        f.flush()
        got = subprocess.run(["gm", "convert", f.name + "[0]", "-depth", "8", "rgb:-"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        return got.stdout if got.returncode == 0 else None


def decoded_by_pillow(data):
    try:
        return Image.open(io.BytesIO(data)).convert("RGB").tobytes()
    except Exception:  # Pillow does not read every layout
        return None


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                            "fixtures", "variants")
    os.makedirs(out, exist_ok=True)
    for name, data, picture in variants():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        by_gm = decoded_by_gm(name, data)
        own = isinstance(picture, Own)
        if own:
            picture = picture.picture
        if picture is None:
            if by_gm is None:
                sys.exit("%s: gm refuses it, and there is no picture in its place" % name)
            continue
        want = rgb_bytes(picture)
        by_pillow = decoded_by_pillow(data)
        notes = []
        if by_gm is None:
            notes.append("gm refuses it")
        elif by_gm != want:
            notes.append("gm shows another picture")
        if by_pillow is None:
            notes.append("Pillow does not read it")
        elif by_pillow != want:
            notes.append("Pillow shows another picture")
        # gm's decoding is the reference but where it refuses the file, or
        # shows another picture where Pillow shows the file's own.
        if own or by_gm is None or (by_gm != want and by_pillow == want):
            picture.convert("RGB").save(os.path.join(out, name + ".want.png"))
            notes.append("its picture written beside it")
        if notes:
            print("%s: %s" % (name, ", ".join(notes)))


if __name__ == "__main__":
    main()
