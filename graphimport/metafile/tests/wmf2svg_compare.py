#!/usr/bin/python3
"""Compares the shapes of a metafile import with what wmf2svg draws of the
same file: the same shapes in the same order, their points equal after one
affine map per axis (fitted over the whole file), the same colours (wmf2svg
names the nearest colour of the SVG names) and the same strings.

    wmf2svg_compare.py OURS.txt THEIRS.svg
    wmf2svg_compare.py --libreoffice OURS.txt THEIRS.svg

With --libreoffice THEIRS.svg is LibreOffice Draw's SVG of the metafile:
its filled paths are compared as rectangles with their exact colours.

OURS.txt holds a line a drawing record, as the test writes them:
    poly R G B x y x y ...          polylines (stroke colour)
    polygon R G B N x y ... | N ... polygon sets (fill colour), rings by |
                                    (hollow closed shapes give their line colour)
    rect R G B l t r b              rectangles and rounded rectangles
    ellipse R G B l t r b           ellipses, pies and chords
    arc R G B l t r b               arcs: no fill, so their colour is not compared
                                    (wmf2svg draws them as filled ellipses)
    pie R G B l t r b               pies and chords: wmf2svg draws them as
                                    ellipses, or as polygons of its own points
    text R G B string
Exits 0 when they agree, else prints what differs and exits 1.
"""
import re
import sys
import xml.etree.ElementTree as ET

from PIL import ImageColor

TOLERANCE = 1.0  # SVG units


def colour(text):
    text = text.strip()
    if text in ("none", ""):
        return None
    return ImageColor.getrgb(text)


def style_of(el):
    out = {}
    for part in el.get("style", "").split(";"):
        if ":" in part:
            k, v = part.split(":", 1)
            out[k.strip()] = v.strip()
    for k in ("fill", "stroke"):
        if el.get(k):
            out[k] = el.get(k)
    return out


def numbers(text):
    return [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", text)]


def theirs(path):
    shapes = []
    for el in ET.parse(path).getroot().iter():
        tag = el.tag.split("}")[-1]
        st = style_of(el)
        if st.get("fill", "none") == "none" and "stroke" in st:
            st["fill"] = st["stroke"]  # a hollow shape: its outline's colour
        if tag == "line":
            pts = [float(el.get(k)) for k in ("x1", "y1", "x2", "y2")]
            shapes.append(("poly", st.get("stroke"), [pts]))
        elif tag == "polyline":
            shapes.append(("poly", st.get("stroke"), [numbers(el.get("points"))]))
        elif tag == "polygon":
            shapes.append(("polygon", st.get("fill"), [numbers(el.get("points"))]))
        elif tag == "path":
            rings = [numbers(r) for r in el.get("d").split("M") if r.strip()]
            shapes.append(("polygon", st.get("fill"), rings))
        elif tag == "rect":
            x, y, w, h = (float(el.get(k)) for k in ("x", "y", "width", "height"))
            shapes.append(("rect", st.get("fill"), [[x, y, x + w, y + h]]))
        elif tag == "ellipse":
            cx, cy, rx, ry = (float(el.get(k)) for k in ("cx", "cy", "rx", "ry"))
            shapes.append(("ellipse", st.get("fill"), [[cx - rx, cy - ry, cx + rx, cy + ry]]))
        elif tag == "text":
            shapes.append(("text", st.get("fill"), "".join(el.itertext()).strip()))
    return shapes


def libreoffice(path):
    """The filled outlines of the drawing, as boxes."""
    shapes = []
    for el in ET.parse(path).getroot().iter():
        if el.tag.split("}")[-1] != "path" or not el.get("fill", "").startswith("rgb("):
            continue
        v = numbers(el.get("d"))
        xs, ys = v[0::2], v[1::2]
        shapes.append(("rect", el.get("fill"), [[min(xs), min(ys), max(xs), max(ys)]]))
    return shapes


def merged_texts(shapes):
    """wmf2svg draws a text with character spacing one character at a time."""
    out = []
    for s in shapes:
        if (s[0] == "text" and len(s[2]) == 1 and out and out[-1][0] == "text" and out[-1][1] == s[1]
                and out[-1][3]):
            out[-1] = ("text", s[1], out[-1][2] + s[2], True)
        else:
            out.append(s + ((len(s[2]) == 1,) if s[0] == "text" else ()))
    return [s[:3] for s in out]


def ours(path):
    shapes = []
    for line in open(path, encoding="latin-1"):
        kind, r, g, b, rest = (line.rstrip("\n").split(" ", 4) + [""])[:5]
        rgb = (int(r), int(g), int(b))
        if kind == "text":
            shapes.append((kind, rgb, rest))
        elif kind == "polygon":
            rings = [numbers(ring)[1:] for ring in rest.split("|")]
            shapes.append((kind, rgb, rings))
        elif kind == "arc":
            shapes.append(("ellipse", None, [numbers(rest)]))
        elif kind == "pie":
            shapes.append(("pie", rgb, [numbers(rest)]))
        else:
            shapes.append((kind, rgb, [numbers(rest)]))
    return shapes


def nearest_names_agree(rgb, named):
    """wmf2svg writes the nearest of the SVG colour names."""
    if named is None:
        return False
    named = re.sub(r"rgb\((\d+),(\d+),(\d+)\)", r"rgb(\1, \2, \3)", named)
    want = colour(named)
    if want == rgb:
        return True
    dist = lambda c: sum((a - b) ** 2 for a, b in zip(c, rgb))
    best = min(dist(ImageColor.getrgb(n)) for n in ImageColor.colormap)
    return dist(want) <= best


def fit(pairs):
    n = len(pairs)
    mx = sum(a for a, _ in pairs) / n
    my = sum(b for _, b in pairs) / n
    sxx = sum((a - mx) ** 2 for a, _ in pairs)
    if sxx == 0:
        return 0.0, my
    scale = sum((a - mx) * (b - my) for a, b in pairs) / sxx
    return scale, my - scale * mx


def main():
    args = sys.argv[1:]
    if args[0] == "--libreoffice":
        mine, other = ours(args[1]), libreoffice(args[2])
    else:
        mine, other = ours(args[0]), merged_texts(theirs(args[1]))
    problems = []
    # A pie or chord: an ellipse of its box, or a polygon whose points are
    # wmf2svg's own (only its colour is compared then).
    for i, (a, b) in enumerate(zip(mine, other)):
        if a[0] == "pie":
            mine[i] = ("ellipse", a[1], a[2]) if b[0] == "ellipse" else ("polygon", a[1], None)
    if [s[0] for s in mine] != [s[0] for s in other]:
        print("shapes differ:\n ours   %s\n theirs %s" % ([s[0] for s in mine], [s[0] for s in other]))
        return 1
    xs, ys = [], []
    for i, (a, b) in enumerate(zip(mine, other)):
        kind = a[0]
        if a[1] is not None and not nearest_names_agree(a[1], b[1]):
            problems.append("shape %d (%s): colour %s, wmf2svg %s" % (i, kind, a[1], b[1]))
        if kind == "text":
            if a[2] != b[2]:
                problems.append("shape %d: text %r, wmf2svg %r" % (i, a[2], b[2]))
            continue
        if a[2] is None:
            continue
        if [len(r) for r in a[2]] != [len(r) for r in b[2]]:
            problems.append("shape %d (%s): %s coordinates, wmf2svg %s" % (
                i, kind, [len(r) for r in a[2]], [len(r) for r in b[2]]))
            continue
        for ra, rb in zip(a[2], b[2]):
            xs += list(zip(ra[0::2], rb[0::2]))
            ys += list(zip(ra[1::2], rb[1::2]))
    if xs:
        for axis, pairs in (("x", xs), ("y", ys)):
            scale, offset = fit(pairs)
            worst = max(abs(scale * a + offset - b) for a, b in pairs)
            if worst > TOLERANCE or scale == 0:
                problems.append("%s: off by %.3f after the map %.5f * v + %.3f" % (axis, worst, scale, offset))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
