// zrhost fonts: opens the typeface manager with the host's profile, as the
// imaging system does, lists its typefaces, and prints the outlines of a
// text in one of them or draws them into a PNG picture.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <cmath>

#include "codepage.h"
#include "faces.h"
#include "glyph/glyph.h"
#include "glyphs.h"
#include "host.h"
#include "output.h"
#include "typemanager.h"
#include "win/test.h"
#include "zrtype.h"

namespace zrhost {
namespace {

constexpr long kLargestHeight = 2048;

// The largest HEIGHT whose glyph bitmaps, of a glyph as wide as its cell
// is high, fit the 65,535 bytes a glyph is delivered in: 711 pixels.
int LargestBitmapHeight() {
  DWORD h = 1;
  while (ZrGlyphBitmapReportedSize(h + 1, h + 1) <= ZR_GLYPH_MAX) ++h;
  return static_cast<int>(h);
}

std::string Describe(const TypefaceRecord &f) {
  std::string kinds;
  if (f.style & ZRT_OUTLINES) kinds += (f.style & ZRT_STROKED) ? " strokes" : " outlines";
  if (f.style & ZRT_BITMAPS) kinds += " bitmaps";
  if (f.style & ZRT_DEVICEFONT) kinds += " device";
  char text[192];
  // The name is padded in its own code page, a character a byte.
  const std::string_view name(f.name, strnlen(f.name, 31));
  snprintf(text, sizeof text, "%3u  %s%*s  %-17s  style 0x%04X  pitch-family 0x%02X %s", f.index,
           UserText(name).c_str(), static_cast<int>(31 - name.size()), "", StyleName(f.style).c_str(), f.style,
           f.pitchFamily, kinds.c_str());
  return text;
}

// A face by its name (any letter case, the family's regular face unless a
// style follows a colon) or by "#index": the face the typeface manager
// matches for it, said when it is not the one asked for.
bool FindFace(const TypeManager &m, const std::vector<TypefaceRecord> &faces, const std::string &name, WORD *index) {
  if (name.size() > 1 && name[0] == '#') {
    char *end = nullptr;
    unsigned long i = strtoul(name.c_str() + 1, &end, 10);
    if (*end != '\0' || i >= faces.size()) return false;
    *index = static_cast<WORD>(i);
    return true;
  }
  const int found = FaceDrawnFor(m, faces, name, "fonts");
  if (found < 0) return false;
  *index = faces[found].index;
  return true;
}

// The glyph bitmaps of `text` at `height` pixels to the cell, the face's
// natural width; empty after a message.
std::vector<std::vector<BYTE>> Bitmaps(const TypeManager &m, const TypefaceRecord &face, const std::string &text,
                                       int height) {
  FontRequest request{};
  request.typeface = face.index;
  request.height = height;
  request.width = std::max(1L, std::lround(height / (face.aspect > 0 ? face.aspect : 1.0f)));
  void *context = m.t().openFontContext(m.instance(), &request);
  if (context == nullptr) {
    fprintf(stderr, "zrhost fonts: no font context for typeface %u at %d pixels\n", face.index, height);
    return {};
  }
  std::vector<std::vector<BYTE>> bitmaps;
  for (char ch : text) {
    DWORD size = m.t().getGlyphBitmap(context, static_cast<BYTE>(ch), nullptr);
    std::vector<BYTE> data(size >> 16);
    if (size == 0 || data.size() < sizeof(GlyphBitmap) ||
        m.t().getGlyphBitmap(context, static_cast<BYTE>(ch), data.data()) != size) {
      fprintf(stderr, "zrhost fonts: no bitmap of code %u\n", static_cast<BYTE>(ch));
      bitmaps.clear();
      break;
    }
    bitmaps.push_back(std::move(data));
  }
  m.t().closeFontContext(context);
  return bitmaps;
}

// Puts each glyph bitmap's ink in black at its cell, the cells' top edge
// at `top`, pens advancing by the scaled advance widths.
void PutBitmaps(HDC dc, const std::vector<Glyph> &glyphs, const std::vector<std::vector<BYTE>> &bitmaps, double left,
                double top, double scale) {
  constexpr DWORD kDestAndNotSource = 0x00220326;  // DSna: ink (set bits) darkens
  double pen_x = left;
  for (size_t i = 0; i < bitmaps.size() && i < glyphs.size(); ++i) {
    GlyphBitmap head;
    memcpy(&head, bitmaps[i].data(), sizeof head);
    const auto *info = reinterpret_cast<const BITMAPINFO *>(bitmaps[i].data());
    if (head.info.width > 0 && head.info.height > 0)
      StretchDIBits(dc, static_cast<int>(std::lround(pen_x)) + head.left, static_cast<int>(std::lround(top)) - head.top,
                    head.info.width, head.info.height, 0, 0, head.info.width, head.info.height,
                    bitmaps[i].data() + ZR_GLYPHBITMAP_HEAD, info, DIB_RGB_COLORS, kDestAndNotSource);
    pen_x += std::max(0, glyphs[i].metrics.advance) * scale;
  }
}

void Print(const std::vector<Glyph> &glyphs, OutlineLayout layout) {
  const char *what = layout == OutlineLayout::kStroke ? "stroke" : "contour";
  for (const Glyph &g : glyphs) {
    const bool shown = g.code >= 32 && g.code != 127 && Windows1252Defines(g.code);
    printf("'%s' (%u): advance %d, %zu %s%s\n",
           shown ? UserText(std::string(1, static_cast<char>(g.code))).c_str() : "?", g.code, g.metrics.advance,
           g.paths.size(), what, g.paths.size() == 1 ? "" : "s");
    for (const OutlinePath &p : g.paths) {
      printf("  ");
      for (const OutlinePoint &pt : p) printf(" (%g,%g)", pt.x, pt.y);
      printf("\n");
    }
  }
}

// Lays the glyphs out on a white picture `height` pixels to the em: each
// glyph's black box centred in its advance, on a common baseline. A face
// with bitmap glyphs shows them above, in a row of their own: the engine's
// rendering of the same text at `height` pixels to the cell.
int Draw(const TypeManager &m, const TypefaceRecord &record, OutlineLayout layout, const std::vector<Glyph> &glyphs,
         const std::string &png, int height) {
  const WORD face = record.index;
  TypefaceMetrics metrics;
  if (!m.t().getFontMetrics(m.instance(), face, &metrics) || metrics.emSize <= 0) {
    fprintf(stderr, "zrhost fonts: no metrics of typeface %u\n", face);
    return 1;
  }
  double scale = static_cast<double>(height) / metrics.emSize;
  int margin = std::max(4, height / 8);
  long advance = 0;
  for (const Glyph &g : glyphs) advance += std::max(0, g.metrics.advance);
  int width = static_cast<int>(std::lround(advance * scale)) + 2 * margin;
  std::vector<std::vector<BYTE>> bitmaps;
  if ((record.style & ZRT_BITMAPS) && height > LargestBitmapHeight()) {
    fprintf(stderr,
            "zrhost fonts: glyph bitmaps are drawn up to a HEIGHT of %d pixels (a glyph bitmap holds at most 65,535 "
            "bytes); drawing the outlines alone\n",
            LargestBitmapHeight());
  } else if (record.style & ZRT_BITMAPS) {
    std::string text;
    for (const Glyph &g : glyphs) text += static_cast<char>(g.code);
    bitmaps = Bitmaps(m, record, text, height);
    if (bitmaps.empty()) return 1;
  }
  const int bitmapRows = bitmaps.empty() ? 0 : height + margin;
  int rows = bitmapRows + height + 2 * margin;
  if (width > 16384 || rows > 16384) {
    fprintf(stderr, "zrhost fonts: a picture of %d x %d pixels is too large\n", width, rows);
    return 1;
  }
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, rows);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (bitmap == nullptr || dc == nullptr) {
    fprintf(stderr, "zrhost fonts: no picture of %d x %d pixels\n", width, rows);
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    return 1;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, width, rows, WHITENESS);
  HPEN pen = CreatePen(PS_SOLID, std::max(1, height / 40), RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SetPolyFillMode(dc, ALTERNATE);

  // The bitmaps' cells are the em high at the engine's cell height; their
  // advances are the outlines' at that scale.
  if (!bitmaps.empty()) PutBitmaps(dc, glyphs, bitmaps, margin, margin, scale);
  double pen_x = margin, baseline = bitmapRows + margin + metrics.ascent * scale;
  for (const Glyph &g : glyphs) {
    double origin =
        pen_x + (g.metrics.advance - static_cast<double>(g.metrics.blackBoxWidth)) / 2 * scale - g.metrics.left * scale;
    std::vector<POINT> points;
    std::vector<INT> counts;
    for (const OutlinePath &p : g.paths) {
      if (!DrawsSomething(p, layout)) continue;
      for (const OutlinePoint &pt : p)
        points.push_back({static_cast<LONG>(std::lround(origin + pt.x * scale)),
                          static_cast<LONG>(std::lround(baseline - pt.y * scale))});
      counts.push_back(static_cast<INT>(p.size()));
    }
    size_t at = 0;
    if (layout == OutlineLayout::kStroke) {
      for (INT n : counts) {
        Polyline(dc, points.data() + at, n);
        at += static_cast<size_t>(n);
      }
    } else if (!counts.empty()) {
      PolyPolygon(dc, points.data(), counts.data(), static_cast<int>(counts.size()));
    }
    pen_x += std::max(0, g.metrics.advance) * scale;
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBitmap);
  DeleteObject(pen);
  DeleteDC(dc);
  BOOL saved = ZrSaveBitmapPng(bitmap, png.c_str());
  DeleteObject(bitmap);
  if (!saved) {
    return CannotWrite("fonts", png, WriteFailure(png));
  }
  printf("%s: %d x %d pixels\n", png.c_str(), width, rows);
  return 0;
}

}  // namespace

void FontsHelp() {
  printf(
      "  STYLE is one or two of the words Thin, ExtraLight, Light, Regular (or\n"
      "  Normal, Book), Medium, SemiBold, Bold, ExtraBold, Heavy (or Black) and\n"
      "  Italic (or Oblique); the list names each face's style in them.\n"
      "  HEIGHT is 4 to %ld pixels. A TrueType face shows its glyph bitmaps\n"
      "  above the outlines up to a HEIGHT of %d (a glyph bitmap holds at most\n"
      "  65,535 bytes, which a glyph as wide as its cell is high fills there),\n"
      "  above it the outlines alone.\n",
      kLargestHeight, LargestBitmapHeight());
}

int Fonts(const Args &parsed) {
  const std::vector<std::string> &args = parsed.operands;
  if (args.size() == 1) return ArgumentError("fonts", "a FACE needs a TEXT");
  char *end = nullptr;
  long height = args.size() == 4 ? strtol(args[3].c_str(), &end, 10) : 96;
  if ((end && (end == args[3].c_str() || *end)) || height < 4 || height > kLargestHeight)
    return ArgumentError("fonts", "a HEIGHT of 4 to " + std::to_string(kLargestHeight) + " pixels, not " + args[3]);
  // FACE and TEXT go to the typeface manager in the libraries' code page.
  std::string name, text;
  if (args.size() >= 2) {
    if (std::string why = TextArgument(args[0], &name); !why.empty()) return ArgumentError("fonts", "FACE " + why);
    if (std::string why = TextArgument(args[1], &text); !why.empty()) return ArgumentError("fonts", "TEXT " + why);
  }
  if (args.size() >= 3 && !Writable("fonts", args[2])) return 1;
  TypeManager m;
  if (!m.Open()) return 1;
  std::vector<TypefaceRecord> faces = m.Typefaces();
  if (args.empty()) {
    if (faces.empty()) printf("no typefaces (section \"Font Engines\" of %s)\n", HostCaller().profilePath);
    for (const TypefaceRecord &f : faces) printf("%s\n", Describe(f).c_str());
    return 0;
  }
  WORD face = 0;
  if (!FindFace(m, faces, name, &face)) {
    fprintf(stderr, "zrhost fonts: %s\n", NoTypeface(AskedOnCommandLine(name)).c_str());
    return 1;
  }
  OutlineLayout layout = LayoutOfStyle(faces[face].style);
  if (!(faces[face].style & ZRT_OUTLINES)) {
    fprintf(stderr, "zrhost fonts: %s has no outlines\n", UserText(faces[face].name, sizeof faces[face].name).c_str());
    return 1;
  }
  std::vector<Glyph> glyphs;
  if (!Outlines(m, face, layout, text, &glyphs, "fonts")) return 1;
  if (args.size() == 2) {
    Print(glyphs, layout);
    return 0;
  }
  return Draw(m, faces[face], layout, glyphs, args[2], static_cast<int>(height));
}

}  // namespace zrhost
