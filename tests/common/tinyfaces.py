"""One-face font files for the tests, made with fontTools: a space and a
few letters drawn as one triangle each, under the metrics a test asks for.
The generators of the test fonts import it (tests/common on sys.path)."""

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def build(path, family, em=1000, average=500, win=(800, 200), hhea=(800, -200), letters=("A",), advance=None,
          ps_name=None, mac=True):
    """Writes a face "FAMILY Regular" to path. win is the OS/2 win ascent
    and descent, hhea the ascent and descent of the horizontal header and
    of the OS/2 typographic ones. Every glyph is em wide and its triangle
    spans the em, unless an advance is given: then the letters are that
    wide (a left side bearing of 50) and their triangles within it, the
    space 250 and .notdef 500, of an em of 1000."""
    names = [".notdef", "space", *letters]
    fb = FontBuilder(em, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x20: "space", **{ord(letter): letter for letter in letters}})
    if advance is None:
        corners = ((em // 10, 0), (em // 2, em * 7 // 10), (em * 9 // 10, 0))
        metrics = {name: (em, 0) for name in names}
    else:
        corners = ((50, 0), (advance // 2, 700), (advance - 50, 0))
        metrics = {".notdef": (500, 0), "space": (250, 0), **{letter: (advance, 50) for letter in letters}}
    outlines = {}
    for name in names:
        pen = TTGlyphPen(None)
        if name in letters:
            pen.moveTo(corners[0])
            pen.lineTo(corners[1])
            pen.lineTo(corners[2])
            pen.closePath()
        outlines[name] = pen.glyph()
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=hhea[0], descent=hhea[1])
    ps_name = ps_name or family.replace(" ", "")[:50]
    fb.setupNameTable({"familyName": family, "styleName": "Regular", "fullName": family + " Regular",
                       "psName": ps_name + "-Regular"}, mac=mac)
    fb.setupOS2(usWeightClass=400, xAvgCharWidth=average, sTypoAscender=hhea[0], sTypoDescender=hhea[1],
                usWinAscent=win[0], usWinDescent=win[1], fsSelection=0x40)
    fb.setupPost()
    fb.setupHead(unitsPerEm=em, created=0, modified=0)
    fb.save(path)
