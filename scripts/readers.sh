#!/usr/bin/env bash
# Runs each outside reader that the tests call once on a tiny input, and
# stops at the first that does not work, naming the Debian package that
# mends it (the packages are in packages.txt). Each reader gets the kind of
# input the tests give it: the formats, pages and pixel forms GraphicsMagick
# is asked for, a text metafile for wmf2svg, DXF for Draw, delimited text
# for gnumeric and Calc. The setup's last step; it takes under half a
# minute, most of it LibreOffice starting. With ZR_READERS_QUICK=1 the
# checks that start LibreOffice are passed over (the test of the checks
# themselves runs the others); the setup runs every one.
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/zr-readers.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# A metafile of one text record "A" at (10,10): its header, TextOut, the end.
printf '\001\000\011\000\000\003\023\000\000\000\000\000\007\000\000\000\000\000' >tiny.wmf
printf '\007\000\000\000\041\005\001\000\101\000\012\000\012\000\003\000\000\000\000\000' >>tiny.wmf
# A DXF file of one LINE entity.
printf '  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0.0\r\n 20\r\n0.0\r\n 11\r\n1.0\r\n 21\r\n1.0\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n' >tiny.dxf
# A SYLK file of one number.
printf 'ID;PWKS\r\nC;Y1;X1;K1.5\r\nE\r\n' >tiny.slk
# A binary CGM of one POLYLINE: BEGIN METAFILE, BEGIN PICTURE, the body, the ends.
printf '\000\042\001x\000\142\001p\000\200\100\050\000\000\000\000\077\377\077\377\000\240\000\100' >tiny.cgm
# An EPS file of one black point.
printf '%%!PS-Adobe-3.0 EPSF-3.0\n%%%%BoundingBox: 0 0 1 1\n0 0 1 1 rectfill showpage\n' >tiny.eps
# A GEM image of 8 black pixels, and an ILBM of one white pixel.
printf '\000\001\000\010\000\001\000\002\000\125\000\125\000\010\000\001\200\001\377' >tiny.img
printf 'FORM\000\000\000\070ILBMBMHD\000\000\000\024\000\001\000\001\000\000\000\000\001\000\000\000\000\000\001\001\000\001\000\001' >tiny.iff
printf 'CMAP\000\000\000\006\000\000\000\377\377\377BODY\000\000\000\002\200\000' >>tiny.iff
# A delimited text of one number and one text, as the worksheet's ASCII
# export writes it.
printf '1.5,"a"\r\n' >tiny.dat
py=/usr/bin/python3  # Debian's, whose modules the packages install

# A reader's output is read to its end before it is searched: a search in
# a pipe that stops at its first match (grep -q, head) would leave the
# reader writing into a closed pipe, and under pipefail its SIGPIPE fails
# the check whenever it writes slower than the search reads.
# says PATTERN COMMAND...: the command succeeds, and a line of its
# standard output matches the extended regular expression.
says() {
  local text
  text=$("${@:2}") || return 1
  grep -Eq -- "$1" <<<"$text"
}
# silent COMMAND...: the command succeeds and writes nothing (what it
# wrote is shown).
silent() {
  local text
  text=$("$@" 2>&1) || { printf '%s\n' "$text"; return 1; }
  [ -z "$text" ] || { printf '%s\n' "$text"; return 1; }
}

# One reader a line: its name | the Debian package | a command run in the
# scratch folder that succeeds only when the reader works. Later readers
# go below, each after what it needs.
while IFS='|' read -r reader package check; do
  reader=$(echo "$reader" | xargs)
  package=$(echo "$package" | xargs)
  case "$reader" in '' | \#*) continue ;; esac
  if [ "${ZR_READERS_QUICK:-0}" = 1 ] && [[ $check == *soffice* ]]; then continue; fi
  if ! out=$(eval "$check" 2>&1); then
    echo "setup: the reader '$reader' does not work; install the Debian package $package" >&2
    [ -n "$out" ] && sed -n '1,5s/^/setup:   /p' <<<"$out" >&2
    exit 1
  fi
done <<'TABLE'
nm            | binutils          | says ' U ' nm -D /bin/sh
localedef     | locales           | timeout 60 localedef -i de_DE -f UTF-8 ./de_DE.UTF-8 && [ -e de_DE.UTF-8/LC_NUMERIC ] && timeout 60 localedef -i de_DE -f ISO-8859-15 ./de_DE.ISO-8859-15 && [ -e de_DE.ISO-8859-15/LC_CTYPE ]
iconv         | libc-bin          | [ "$(printf '\342\202\254' | iconv -f UTF-8 -t WINDOWS-1252 | od -An -tx1 | xargs)" = "80" ]
python3       | python3           | $py -c 'import csv, decimal, statistics, configparser, struct; assert statistics.mean([1, 2]) == 1.5'
numpy         | python3-numpy     | $py -c 'import numpy; assert numpy.frombuffer(b"\0\0\x80?", "<f4")[0] == 1'
pandas        | python3-pandas    | $py -c 'import io, pandas; assert pandas.read_csv(io.StringIO("a\n1.5\n"))["a"][0] == 1.5'
mpmath        | python3-mpmath    | $py -c 'import mpmath; assert mpmath.sqrt(4) == 2 and mpmath.besselj(0, 0) == 1 and mpmath.bessely(1, 1) < 0'
scipy         | python3-scipy     | $py -c 'import scipy.special, scipy.stats; assert scipy.special.gamma(5) == 24 and scipy.stats.norm.cdf(0) == 0.5'
wmf2svg       | libwmf-bin        | command -v wmf2svg >/dev/null
wmf2svg fonts | fonts-urw-base35  | silent wmf2svg -o tiny.svg tiny.wmf && grep -q '>A</text>' tiny.svg
soffice       | libreoffice-draw-nogui | cp tiny.dxf line.dxf && timeout 120 soffice -env:UserInstallation="file://$PWD/lo" --headless --convert-to svg --outdir svg tiny.wmf line.dxf && grep -q '<svg' svg/tiny.svg && grep -q '<path' svg/line.svg
impress cgm   | libreoffice-impress-nogui | timeout 120 soffice -env:UserInstallation="file://$PWD/lo" --headless --convert-to svg --outdir svg tiny.cgm && grep -q 'drawing.LineShape' svg/tiny.svg
fontTools     | python3-fonttools | $py -c 'from fontTools.ttLib import TTFont; from fontTools.fontBuilder import FontBuilder; from fontTools.pens.ttGlyphPen import TTGlyphPen; assert TTFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")["head"].unitsPerEm == 2048'
pillow        | python3-pil       | $py -c 'from PIL import ImageColor; assert ImageColor.getrgb("chocolate") == (210, 105, 30)'
gm            | graphicsmagick    | gm convert -size 2x2 xc:white tiny.png && [ "$(gm identify -format '%w %h' tiny.png)" = "2 2" ]
ghostscript   | ghostscript       | gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=pgmraw -sOutputFile=tiny.pgm tiny.eps && [ "$(tail -c1 tiny.pgm | od -An -tu1 | xargs)" = "0" ]
gemtopnm      | netpbm            | [ "$(gemtopnm tiny.img | od -An -tu1 | xargs)" = "80 52 10 56 32 49 10 255" ]
ilbmtoppm     | netpbm            | [ "$(ilbmtoppm tiny.iff 2>/dev/null | tail -c3 | od -An -tu1 | xargs)" = "255 255 255" ]
pillow images | python3-pil       | $py -c 'from PIL import PsdImagePlugin, MspImagePlugin'
gm codecs     | graphicsmagick    | for f in tif gif jpg xpm pcx dcx tga bmp xwd sun xbm pict; do gm convert -size 16x2 xc:white tiny.$f && [ "$(gm identify -format '%w %h' tiny.$f)" = "16 2" ] && [ "$(gm convert "$f:tiny.$f" -depth 8 rgb:- | od -An -tu1 -v | xargs -n1 | sort | uniq -c | xargs)" = "96 255" ] || { echo "$f"; exit 1; }; done
gm pixels     | graphicsmagick    | gm convert -size 3x2 xc:red tiny-red.png && says '#FF0000' gm convert tiny-red.png -crop 1x1+2+1 txt:- && [ "$(gm convert tiny-red.png -depth 8 gray:- | wc -c)" = "6" ]
gm pages      | graphicsmagick    | gm convert -size 2x2 xc:white -size 3x3 xc:black pages.tif && [ "$(gm identify -format '%w %h' 'pages.tif[1]')" = "3 3" ] && [ "$(gm convert 'pages.tif[1]' -depth 8 ppm:- | tail -c1 | od -An -tu1 | xargs)" = "0" ]
gm read-only  | graphicsmagick    | formats=$(gm convert -list format) && for f in ICO WPG CUT; do grep -Eq "^ *$f +[A-Z] +r" <<<"$formats" || { echo "no $f reader"; exit 1; }; done && $py -c 'from PIL import Image; Image.new("RGB", (16, 16), "white").save("tiny.ico")' && [ "$(gm identify -format '%w %h' tiny.ico)" = "16 16" ]
gm eps        | ghostscript       | [ "$(gm convert tiny.eps -depth 8 gray:- | od -An -tu1 | xargs)" = "0" ]
tiffcp        | libtiff-tools     | gm convert -size 20x18 xc:red -type TrueColor -depth 8 tiny-strips.tif && tiffcp -t -w 16 -l 16 -p separate -c lzw tiny-strips.tif tiny-tiles.tif && tiffset -s 274 6 tiny-tiles.tif && tiff2rgba -n tiny-tiles.tif tiny-rgba.tif && [ "$(gm identify -format '%w %h' tiny-rgba.tif)" = "20 18" ] && [ "$(gm convert -auto-orient tiny-tiles.tif ppm:- | sed -n 2p)" = "18 20" ]
gm cals       | graphicsmagick    | gm convert -size 2x2 xc:white -monochrome tiny.cal && [ "$(gm identify -format '%w %h' tiny.cal)" = "2 2" ]
freetype      | python3-freetype  | $py -c 'import freetype; f = freetype.Face("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); f.set_pixel_sizes(0, 16); f.load_char("A", freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO); assert f.glyph.bitmap.rows > 0'
gm point      | graphicsmagick    | gm convert -size 1x1 xc:red -filter Point -resize 200% big.png && [ "$(gm identify -format '%w' big.png)" = "2" ] && says Total gm compare -metric PAE big.png big.png
ssconvert     | gnumeric          | timeout 120 ssconvert -T Gnumeric_XmlIO:sax tiny.slk tiny.gnumeric 2>/dev/null && says 'ValueType="40">1.5<' zcat -f tiny.gnumeric && timeout 120 ssconvert -I Gnumeric_stf:stf_csvtab -T Gnumeric_XmlIO:sax tiny.dat dat.gnumeric 2>/dev/null && says 'ValueType="40">1.5<' zcat -f dat.gnumeric
calc sylk     | libreoffice-calc-nogui | timeout 120 soffice -env:UserInstallation="file://$PWD/lo" --headless --convert-to csv --outdir csv tiny.slk && grep -q '^1.5' csv/tiny.csv
calc text     | libreoffice-calc-nogui | timeout 120 soffice -env:UserInstallation="file://$PWD/lo" --headless --convert-to csv --infilter='Text - txt - csv (StarCalc):44,34,76,1' --outdir dat tiny.dat && grep -q '^1.5,"\?a' dat/tiny.csv
ezdxf         | python3-ezdxf     | $py -c 'import ezdxf; assert len(ezdxf.readfile("tiny.dxf").modelspace().query("LINE")) == 1'
shapely       | python3-shapely   | $py -c 'from shapely.ops import linemerge; from shapely.geometry import Polygon, box; assert Polygon([(0, 0), (4, 0), (0, 4)]).intersection(box(0, 0, 3, 2)).area == 5.5'
pycairo       | python3-cairo     | $py -c 'import cairo; s = cairo.ImageSurface(cairo.FORMAT_A8, 4, 4); c = cairo.Context(s); c.rectangle(0, 0, 2, 4); c.fill(); s.flush(); assert s.get_data()[1] == 255 and s.get_data()[2] == 0'
TABLE
