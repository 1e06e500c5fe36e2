#!/usr/bin/python3
"""Compares text drawn by the imaging system with FreeType's own
monochrome rendering of the same glyphs.

usage: freetype_check.py FONT PICTURE.png HEIGHT X BASELINE TEXT [LEFT TOP RIGHT BOTTOM]

PICTURE holds TEXT in black on white at a text height of HEIGHT pixels,
its pen starting at (X, BASELINE). The height is the face's cell, ascent
plus descent, as the typeface manager's faces measure it. Prints "edges N", the pixels that differ from
FreeType's rendering away from any edge of the ink of either (0 when the
two differ only in edge pixels), "ink N", the ink pixels, and with a box (device
pixels) "outside N", the ink pixels outside it.
"""
import sys

import freetype
from PIL import Image


def render(font, height, x0, baseline, text, size):
    face = freetype.Face(font)
    em = height * face.units_per_EM / (face.ascender - face.descender)
    face.set_char_size(0, int(round(em * 64)), 72, 72)
    ink = [[False] * size[0] for _ in range(size[1])]
    pen = float(x0)
    flags = freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO | freetype.FT_LOAD_NO_HINTING
    for ch in text:
        face.load_char(ch, flags)
        g = face.glyph
        b = g.bitmap
        left = int(round(pen)) + g.bitmap_left
        top = baseline - g.bitmap_top
        for row in range(b.rows):
            for col in range(b.width):
                byte = b.buffer[row * b.pitch + col // 8]
                if byte & (0x80 >> (col % 8)):
                    x, y = left + col, top + row
                    if 0 <= x < size[0] and 0 <= y < size[1]:
                        ink[y][x] = True
        pen += g.linearHoriAdvance / 65536.0
    return ink


def main():
    font, picture, height, x0, baseline, text = sys.argv[1:7]
    box = [int(v) for v in sys.argv[7:11]] if len(sys.argv) >= 11 else None
    image = Image.open(picture).convert("L")
    w, h = image.size
    pixels = image.load()
    ours = [[pixels[x, y] < 128 for x in range(w)] for y in range(h)]
    theirs = render(font, int(height), int(x0), int(baseline), text, (w, h))

    def edge(x, y):
        # A pixel next to a change of ink in either picture.
        for picture in (ours, theirs):
            v = picture[y][x]
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    u, t = x + dx, y + dy
                    if 0 <= u < w and 0 <= t < h and picture[t][u] != v:
                        return True
        return False

    edges = sum(1 for y in range(h) for x in range(w) if ours[y][x] != theirs[y][x] and not edge(x, y))
    print("edges", edges)
    print("ink", sum(1 for y in range(h) for x in range(w) if ours[y][x]))
    if box:
        left, top, right, bottom = box
        print("outside", sum(1 for y in range(h) for x in range(w)
                             if ours[y][x] and not (left <= x <= right and top <= y <= bottom)))


main()
