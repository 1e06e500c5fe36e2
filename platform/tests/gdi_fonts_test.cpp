// Fonts: enumeration of a fixed font folder (Debian's DejaVu faces), the
// height rule, the mapper, glyph metrics and outlines, text into 1-bit
// bitmaps, extents and DrawText.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

// Checks GDI font behaviour through a device context on a fixed set of faces, from enumeration and
// mapping to metrics, outlines and drawn ink. The fixture points the font lookup at the folder,
// makes a memory DC, and keeps the fonts it hands out until the end of the test. Measurements and
// glyph data are taken from a DC and compared with one another, with known facts about the faces,
// or with pixels read back from a bitmap or canvas. Since results follow whatever font and mapping
// a DC holds at the time, the order of selecting, mapping and measuring matters throughout.
constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu";
// A FIXED holds its fraction before its whole part, so {0, 1} is 1.0 and the matrix is 1, 0, 0, 1:
// glyphs come back neither scaled nor turned. GetGlyphOutline needs a matrix, and the calls below
// pass this one except where a null is meant to fail.
const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Owns the DC and the fonts made by Use. Fonts gather in fonts_ in order of creation and stay
// alive until TearDown, so a test may select an earlier one again by index.
class GdiFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrTestSetFontDirectory(kDejaVu);
    dc_ = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    // GDI does not let go of a font that is still selected in a DC, so a stock font replaces the
    // last one from Use before the loop deletes them.
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    for (HFONT f : fonts_) DeleteObject(f);
    DeleteDC(dc_);
    ZrTestReset();
  }
  // Makes a font and leaves it selected in dc_, so the next measurement on dc_ uses it. A positive
  // height asks for the cell, a negative one for the em. The escapement is in tenths of a degree
  // and is passed as the orientation too, so the glyphs turn with the line. The fixture deletes
  // the font; callers must not.
  HFONT Use(int height, const char *face, int weight = FW_NORMAL, bool italic = false, int escapement = 0) {
    HFONT f = CreateFont(height, 0, escapement, escapement, weight, italic, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                         CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, face);
    fonts_.push_back(f);
    SelectObject(dc_, f);
    return f;
  }
  HDC dc_;
  std::vector<HFONT> fonts_;
};

// Parallel lists: index i in styles, metrics and types describes the same callback.
struct Seen {
  std::vector<std::string> families;
  std::vector<ENUMLOGFONT> styles;
  std::vector<NEWTEXTMETRIC> metrics;
  std::vector<DWORD> types;
};

// For TrueType faces the LOGFONT is the head of a larger ENUMLOGFONT and the TEXTMETRIC that of a
// NEWTEXTMETRIC, which is what makes the casts valid. The structures are copied whole because the
// pointers belong to the enumeration. Returning 1 asks for the next face.
int CALLBACK Collect(const LOGFONT *lf, const TEXTMETRIC *tm, DWORD type, LPARAM data) {
  auto *s = reinterpret_cast<Seen *>(data);
  s->families.push_back(lf->lfFaceName);
  s->styles.push_back(*reinterpret_cast<const ENUMLOGFONT *>(lf));
  s->metrics.push_back(*reinterpret_cast<const NEWTEXTMETRIC *>(tm));
  s->types.push_back(type);
  return 1;
}

TEST_F(GdiFonts, DejaVuFamiliesAndStylesAreEnumerated) {
  Seen all;
  EnumFontFamilies(dc_, nullptr, Collect, reinterpret_cast<LPARAM>(&all));
  // With no family named, the enumeration gives one face for each family, so a count of 2 would
  // mean that styles had leaked in as families of their own.
  for (const char *f : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "DejaVu Sans Condensed", "DejaVu Sans Light",
                        "DejaVu Serif Condensed"})
    EXPECT_EQ(std::count(all.families.begin(), all.families.end(), f), 1) << f;
  for (DWORD t : all.types) EXPECT_EQ(t, static_cast<DWORD>(TRUETYPE_FONTTYPE));

  Seen sans;
  // The name is in lower case on purpose: the match must ignore case and still report the family's
  // own spelling. Naming a family lists its styles, here regular and bold, each upright and
  // slanted.
  EnumFontFamilies(dc_, "dejavu sans", Collect, reinterpret_cast<LPARAM>(&sans));
  ASSERT_EQ(sans.styles.size(), 4u);
  std::map<std::pair<LONG, BYTE>, std::string> byStyle;
  for (size_t i = 0; i < sans.styles.size(); ++i) {
    const LOGFONT &lf = sans.styles[i].elfLogFont;
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
    byStyle[{lf.lfWeight, lf.lfItalic}] = reinterpret_cast<const char *>(sans.styles[i].elfFullName);
    const NEWTEXTMETRIC &ntm = sans.metrics[i];
    EXPECT_EQ(ntm.ntmSizeEM, 2048u);
    // Enumerated metrics are in the font's design units, not pixels. The cell includes the
    // internal leading, so it is taller than the 2048-unit em.
    EXPECT_GT(ntm.tmHeight, 2048);
    EXPECT_GT(ntm.tmAveCharWidth, 0);
    EXPECT_EQ(ntm.tmDigitizedAspectX, 96);
  }
  // The plain style's full name is just the family's, with no style word after it.
  EXPECT_EQ(byStyle[std::make_pair(LONG{400}, BYTE{0})], "DejaVu Sans");
  EXPECT_EQ(byStyle[std::make_pair(LONG{700}, BYTE{1})], "DejaVu Sans Bold Oblique");
  Seen mono;
  EnumFontFamilies(dc_, "DejaVu Sans Mono", Collect, reinterpret_cast<LPARAM>(&mono));
  ASSERT_FALSE(mono.styles.empty());
  EXPECT_EQ(mono.styles[0].elfLogFont.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
  // A callback answering 0 ends the enumeration.
  int calls = 0;
  EnumFontFamilies(
      dc_, nullptr,
      [](const LOGFONT *, const TEXTMETRIC *, DWORD, LPARAM d) {
        ++*reinterpret_cast<int *>(d);
        return 0;
      },
      reinterpret_cast<LPARAM>(&calls));
  EXPECT_EQ(calls, 1);
}

TEST_F(GdiFonts, PositiveHeightIsTheCellNegativeTheEm) {
  for (int h : {7, 12, 20, 33, 100}) {
    Use(h, "DejaVu Serif");
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc_, &tm));
    EXPECT_EQ(tm.tmHeight, h);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, h);
    // The same number negated sizes the em, which is the cell less its internal leading. Rounding
    // to whole pixels may put it one off, hence the tolerance, while the cell itself must come out
    // larger than h.
    Use(-h, "DejaVu Serif");
    GetTextMetrics(dc_, &tm);
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, h, 1) << h;
    EXPECT_GT(tm.tmHeight, h);
    EXPECT_EQ(tm.tmFirstChar, 0x1E);
    EXPECT_EQ(tm.tmDefaultChar, 0x1F);
    EXPECT_EQ(tm.tmBreakChar, 0x20);
  }
}

TEST_F(GdiFonts, MapperTakesFamilyWeightAndSlant) {
  struct Case {
    const char *face;
    int weight;
    bool italic;
    // Weights without a face of their own go to the nearest style: semibold italic takes Bold
    // Oblique, and light italic in the serif family takes the ordinary Italic. "DejaVu Sans Light"
    // is a family by itself, so asking for it at normal weight still gives its ExtraLight face.
    const char *family, *style;
  } cases[] = {{"dejavu sans", FW_NORMAL, false, "DejaVu Sans", "Book"},
               {"DejaVu Sans", FW_BOLD, false, "DejaVu Sans", "Bold"},
               {"DejaVu Sans", FW_SEMIBOLD, true, "DejaVu Sans", "Bold Oblique"},
               {"DejaVu Serif", FW_LIGHT, true, "DejaVu Serif", "Italic"},
               {"DejaVu Sans Light", FW_NORMAL, false, "DejaVu Sans Light", "ExtraLight"}};
  for (const Case &c : cases) {
    Use(20, c.face, c.weight, c.italic);
    char face[LF_FACESIZE];
    GetTextFace(dc_, sizeof face, face);
    EXPECT_STREQ(face, c.family);
    // The first call, without a buffer, returns the size needed, names included. A result of 0
    // leaves buf empty, and the size check below then ends the test before otm is read.
    std::vector<char> buf(GetOutlineTextMetrics(dc_, 0, nullptr));
    ASSERT_GE(buf.size(), sizeof(OUTLINETEXTMETRIC));
    auto *otm = reinterpret_cast<OUTLINETEXTMETRIC *>(buf.data());
    ASSERT_EQ(GetOutlineTextMetrics(dc_, static_cast<UINT>(buf.size()), otm), buf.size());
    // The otmp name members are declared as pointers but hold byte offsets from the start of the
    // structure, so they are added to the buffer's address.
    EXPECT_STREQ(buf.data() + reinterpret_cast<uintptr_t>(otm->otmpStyleName), c.style) << c.face;
    EXPECT_STREQ(buf.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName), c.family);
    EXPECT_EQ(otm->otmEMSquare, 2048u);
  }
  // An unknown face still gives a font.
  Use(20, "No Such Face");
  TEXTMETRIC tm;
  EXPECT_TRUE(GetTextMetrics(dc_, &tm));
}

TEST_F(GdiFonts, BlankGlyphsAndBadCalls) {
  Use(40, "DejaVu Sans");
  GLYPHMETRICS gm{};
  // A glyph without ink still reports a 1 by 1 black box at the origin, and only its advance has a
  // real value. Its outline and bitmap take 0 bytes, which is an answer and not GDI_ERROR.
  ASSERT_NE(GetGlyphOutline(dc_, ' ', GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(gm.gmBlackBoxX, 1u);
  EXPECT_EQ(gm.gmBlackBoxY, 1u);
  EXPECT_EQ(gm.gmptGlyphOrigin.x, 0);
  EXPECT_EQ(gm.gmptGlyphOrigin.y, 0);
  INT w;
  GetCharWidth(dc_, ' ', ' ', &w);
  EXPECT_EQ(gm.gmCellIncX, w);
  EXPECT_EQ(GetGlyphOutline(dc_, ' ', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), 0u);
  EXPECT_EQ(GetGlyphOutline(dc_, ' ', GGO_BITMAP, &gm, 0, nullptr, &kIdentity), 0u);
  EXPECT_EQ(GetGlyphOutline(dc_, 'A', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
  DWORD need = GetGlyphOutline(dc_, 'A', GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
  // A buffer too small for the whole outline must make the call fail, not return a part of it.
  std::vector<uint8_t> small(need / 2);
  EXPECT_EQ(GetGlyphOutline(dc_, 'A', GGO_NATIVE, &gm, static_cast<DWORD>(small.size()), small.data(), &kIdentity),
            GDI_ERROR);
  EXPECT_EQ(GetGlyphOutline(dc_, 300, GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  ZrTestFailCalls(ZRTEST_FAIL_GDI_GLYPHOUTLINE, 0, 1);
  EXPECT_EQ(GetGlyphOutline(dc_, 'A', GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEFONT, 0, 1);
  LOGFONT lf{};
  lf.lfHeight = 17;
  strcpy(lf.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(CreateFontIndirect(&lf), nullptr);
  LOGFONT seen{};
  // The failed creation still has to leave its request on record, so a caller's LOGFONT can be
  // inspected even when it got no font.
  ASSERT_TRUE(ZrTestLastLogFont(&seen));
  EXPECT_EQ(seen.lfHeight, 17);
}

// The records of a native outline, checked for their structure.
struct Native {
  int polygons = 0, lines = 0, splines = 0;
  bool closed = true;
};

// Walks the buffer polygon by polygon. A polygon starts with 16 bytes: its total size with this
// header, its type and its start point. Curve records follow, each with a 2-byte type, a 2-byte
// point count and 8 bytes a point, so a line record of one point takes 12 bytes and one of three
// takes 28.
Native ParseNative(const std::vector<uint8_t> &b) {
  Native n;
  size_t at = 0;
  auto rd32 = [&](size_t p) {
    return static_cast<uint32_t>(b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (b[p + 3] << 24));
  };
  while (at + 16 <= b.size()) {
    uint32_t cb = rd32(at);
    EXPECT_EQ(rd32(at + 4), static_cast<uint32_t>(TT_POLYGON_TYPE));
    uint32_t sx = rd32(at + 8), sy = rd32(at + 12), lx = sx, ly = sy;
    size_t p = at + 16;
    while (p < at + cb) {
      unsigned type = b[p] | (b[p + 1] << 8), cpfx = b[p + 2] | (b[p + 3] << 8);
      (type == TT_PRIM_LINE ? n.lines : n.splines)++;
      EXPECT_TRUE(type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE);
      // Only the record's last point matters, since the pen ends there. With three points it lies
      // at p + 4 + 16, its y four bytes further on.
      lx = rd32(p + 4 + 8 * (cpfx - 1));
      ly = rd32(p + 8 + 8 * (cpfx - 1));
      p += 4 + 8 * cpfx;
    }
    // The coordinates are compared as raw 32-bit values, so the outline must return to its start
    // exactly. One open polygon leaves closed false for the whole glyph.
    n.closed = n.closed && lx == sx && ly == sy;
    ++n.polygons;
    at += cb;
  }
  // The sizes must add up to the buffer's exactly; leftover bytes too few for a header would show
  // here.
  EXPECT_EQ(at, b.size());
  return n;
}

TEST_F(GdiFonts, NativeOutlinesAreClosedPolygonsOfLinesAndSplines) {
  Use(2048, "DejaVu Sans");
  struct Case {
    char code;
    int polygons;
    bool curves;
  } cases[] = {{'O', 2, true}, {'H', 1, false}, {'i', 2, false}, {'e', 2, true}};
  for (const Case &c : cases) {
    GLYPHMETRICS gm;
    DWORD n = GetGlyphOutline(dc_, static_cast<UINT>(c.code), GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
    ASSERT_NE(n, GDI_ERROR);
    std::vector<uint8_t> b(n);
    ASSERT_EQ(GetGlyphOutline(dc_, static_cast<UINT>(c.code), GGO_NATIVE, &gm, n, b.data(), &kIdentity), n);
    Native nat = ParseNative(b);
    EXPECT_EQ(nat.polygons, c.polygons) << c.code;
    EXPECT_EQ(nat.splines > 0, c.curves) << c.code;
    EXPECT_TRUE(nat.closed) << c.code;
  }
}

// The engine's way of drawing a glyph: a 1-bit bitmap made for the memory
// DC, white text on black, read back with GetDIBits.
TEST_F(GdiFonts, TextOutInkMatchesTheGlyphBitmap) {
  for (int escapement : {0, 900}) {
    Use(48, "DejaVu Serif", FW_NORMAL, false, escapement);
    TEXTMETRIC tm;
    GetTextMetrics(dc_, &tm);
    const int W = 64, H = 64;
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[2];
    } bi{{40, W, H, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    // A row of 64 one-bit pixels is 8 bytes, already a multiple of the four that DIB rows are
    // padded to.
    std::vector<uint8_t> zero(8 * H, 0);
    HBITMAP bm = CreateDIBitmap(dc_, &bi.h, CBM_INIT, zero.data(), reinterpret_cast<BITMAPINFO *>(&bi), DIB_RGB_COLORS);
    ASSERT_NE(bm, nullptr);
    HGDIOBJ old = SelectObject(dc_, bm);
    SetBkColor(dc_, 0);
    SetTextColor(dc_, kWhite);
    // Rotated text turns about its reference point: put it at the left middle.
    int x = 4, y = escapement ? 60 : 4;
    ASSERT_TRUE(TextOut(dc_, x, y, "g", 1));
    std::vector<uint8_t> bits(8 * H);
    ASSERT_EQ(GetDIBits(dc_, bm, 0, H, bits.data(), reinterpret_cast<BITMAPINFO *>(&bi), DIB_RGB_COLORS), H);
    // The height in the header is positive, so rows are stored bottom up, and the leftmost pixel
    // is a byte's highest bit. Pixel (10, 0) is therefore in byte 8 * 63 + 1 = 505, shifted down
    // by 5.
    auto ink = [&](int px, int py) { return (bits[8 * (H - 1 - py) + px / 8] >> (7 - px % 8)) & 1; };
    SelectObject(dc_, old);
    DeleteObject(bm);
    if (escapement != 0) {
      int inked = 0, minX = W, maxX = 0, minY = H, maxY = 0;
      for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px)
          if (ink(px, py)) {
            ++inked;
            minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py), maxY = std::max(maxY, py);
          }
      EXPECT_GT(inked, 50);
      EXPECT_GT(maxX - minX, maxY - minY);  // the g lies on its side
      EXPECT_GE(minX, x);                   // its top (the cell's) turned left of... the reference point
      // Turned a quarter counter-clockwise about the reference point, the
      // upright black box (offset dx, dy from it) lands at (dy, -dx).
      SelectObject(dc_, fonts_[0]);
      GLYPHMETRICS up;
      ASSERT_NE(GetGlyphOutline(dc_, 'g', GGO_METRICS, &up, 0, nullptr, &kIdentity), GDI_ERROR);
      GetTextMetrics(dc_, &tm);
      // With an ascent of 38 and a black box 22 wide and 30 high at origin (2, 20), left is 18 and
      // top is -24. The ink should then cover columns 22 to 51 and rows 36 to 57 for x = 4 and y =
      // 60.
      int left = tm.tmAscent - up.gmptGlyphOrigin.y, top = -(up.gmptGlyphOrigin.x + static_cast<int>(up.gmBlackBoxX));
      EXPECT_NEAR(minX, x + left, 1);
      EXPECT_NEAR(maxX + 1, x + left + static_cast<int>(up.gmBlackBoxY), 1);
      EXPECT_NEAR(minY, y + top, 1);
      EXPECT_NEAR(maxY + 1, y + top + static_cast<int>(up.gmBlackBoxX), 1);
      continue;
    }
    GLYPHMETRICS gm;
    DWORD n = GetGlyphOutline(dc_, 'g', GGO_BITMAP, &gm, 0, nullptr, &kIdentity);
    std::vector<uint8_t> g(n);
    GetGlyphOutline(dc_, 'g', GGO_BITMAP, &gm, n, g.data(), &kIdentity);
    // Glyph bitmap rows are padded to four bytes: a box 20 wide takes 4 bytes a row, one 33 wide
    // takes 8. Unlike the DIB above, the rows run from the top down.
    size_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
    // The glyph's origin is measured upwards from the baseline, which lies tm.tmAscent below y
    // because text is placed by its cell's top by default.
    int ox = x + gm.gmptGlyphOrigin.x, oy = y + tm.tmAscent - gm.gmptGlyphOrigin.y;
    int mismatches = 0, inked = 0;
    for (int py = 0; py < H; ++py)
      for (int px = 0; px < W; ++px) {
        int gx = px - ox, gy = py - oy;
        bool want = gx >= 0 && gy >= 0 && gx < static_cast<int>(gm.gmBlackBoxX) &&
                    gy < static_cast<int>(gm.gmBlackBoxY) && ((g[stride * gy + gx / 8] >> (7 - gx % 8)) & 1);
        mismatches += want != static_cast<bool>(ink(px, py));
        inked += want;
      }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(mismatches, 0);
  }
}

// Underline and strike-out are bands in the text colour along the whole
// text, where the font's outline metrics put them; spaces carry no other ink.
TEST_F(GdiFonts, UnderlineAndStrikeOutLieWhereTheMetricsSay) {
  struct Case {
    const char *what;
    bool underline, strikeOut;
  } cases[] = {{"underline", true, false}, {"strike-out", false, true}, {"both", true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HFONT f = CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, c.underline, c.strikeOut, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    fonts_.push_back(f);
    Canvas cv(80, 50);
    HGDIOBJ old = SelectObject(cv.dc(), f);
    std::vector<char> buf(GetOutlineTextMetrics(cv.dc(), 0, nullptr));
    auto *otm = reinterpret_cast<OUTLINETEXTMETRIC *>(buf.data());
    ASSERT_GT(GetOutlineTextMetrics(cv.dc(), static_cast<UINT>(buf.size()), otm), 0u);
    SIZE ext;
    GetTextExtentPoint(cv.dc(), "    ", 4, &ext);
    SetTextAlign(cv.dc(), TA_BASELINE);
    SetBkMode(cv.dc(), TRANSPARENT);
    SetTextColor(cv.dc(), kRed);
    const int x = 5, y = 30;
    ASSERT_TRUE(TextOut(cv.dc(), x, y, "    ", 4));
    SelectObject(cv.dc(), old);
    // The position is the height of the band's top above the baseline, negative for an underline.
    // With y = 30, position -3 and size 2 the band is rows 33 and 34. A size of 0 still counts as
    // one row.
    auto band = [&](int row, int position, UINT size) {
      return row >= y - position && row < y - position + std::max(1, static_cast<int>(size));
    };
    std::vector<uint32_t> px = cv.Pixels();
    for (int py = 0; py < 50; ++py)
      for (int qx = 0; qx < 80; ++qx) {
        bool in = qx >= x && qx < x + ext.cx &&
                  ((c.underline && band(py, otm->otmsUnderscorePosition, otm->otmsUnderscoreSize)) ||
                   (c.strikeOut && band(py, otm->otmsStrikeoutPosition, otm->otmsStrikeoutSize)));
        ASSERT_EQ(px[static_cast<size_t>(py) * 80 + qx], in ? kRed : kWhite) << qx << "," << py << "\n" << cv.Art();
      }
  }
}

// In OPAQUE mode the text's cell, its extent wide and the font's height
// high, takes the background colour under the glyphs; TRANSPARENT mode and
// ExtTextOut's own rectangle alone leave the ground around the ink.
TEST_F(GdiFonts, OpaqueTextFillsItsCellWithTheBackground) {
  struct Case {
    const char *what;
    int mode;
    bool ext;
  } cases[] = {{"TextOut, OPAQUE", OPAQUE, false},
               {"ExtTextOut without a rectangle, OPAQUE", OPAQUE, true},
               {"TextOut, TRANSPARENT", TRANSPARENT, false},
               {"ExtTextOut without a rectangle, TRANSPARENT", TRANSPARENT, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Canvas cv(120, 40);
    Selected sel(cv.dc(), CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans"));
    SetBkMode(cv.dc(), c.mode);
    SetBkColor(cv.dc(), kBlue);
    SetTextColor(cv.dc(), kBlack);
    SIZE ext;
    GetTextExtentPoint(cv.dc(), "Wall", 4, &ext);
    TEXTMETRIC tm;
    GetTextMetrics(cv.dc(), &tm);
    const int x = 10, y = 5;
    ASSERT_TRUE(c.ext ? ExtTextOut(cv.dc(), x, y, 0, nullptr, "Wall", 4, nullptr) : TextOut(cv.dc(), x, y, "Wall", 4));
    int ink = 0;
    for (int py = 0; py < 40; ++py)
      for (int px = 0; px < 120; ++px) {
        COLORREF got = cv.At(px, py);
        bool cell = px >= x && px < x + ext.cx && py >= y && py < y + tm.tmHeight;
        // Ink is left out of the colour check but must stay in the cell. Other pixels must be
        // exactly the background or the canvas's white, so a blended shade at a glyph's edge fails
        // too.
        if (got == kBlack) {
          EXPECT_TRUE(cell) << px << "," << py;
          ++ink;
          continue;
        }
        COLORREF want = cell && c.mode == OPAQUE ? kBlue : kWhite;
        ASSERT_EQ(got, want) << px << "," << py << "\n" << cv.Art();
      }
    EXPECT_GT(ink, 20);
  }
}

// ExtTextOut's advances place each glyph on a raster DC: the ink of each
// character is that of the character alone, moved by the advances before it.
TEST_F(GdiFonts, ExtTextOutPlacesEachGlyphAtItsAdvance) {
  auto font = [](int height) { return CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans"); };
  // Draws the text at device pixel (4, 2) in a 20-pixel font whatever the scale, and reports which
  // columns hold ink. Columns are enough because advances move glyphs only sideways here.
  auto columns = [&](const char *text, const INT *dx, int scale) {
    Canvas cv(200, 30);
    if (scale != 1) {  // two logical units a pixel, the font as many units high
      SetMapMode(cv.dc(), MM_ANISOTROPIC);
      SetWindowExtEx(cv.dc(), scale, scale, nullptr);
      SetViewportExtEx(cv.dc(), 1, 1, nullptr);
    }
    Selected sel(cv.dc(), font(20 * scale));
    SetBkMode(cv.dc(), TRANSPARENT);
    UINT n = static_cast<UINT>(strlen(text));
    EXPECT_TRUE(ExtTextOut(cv.dc(), 4 * scale, 2 * scale, 0, nullptr, text, n, dx));
    std::vector<bool> inked(200, false);
    for (int py = 0; py < 30; ++py)
      for (int px = 0; px < 200; ++px)
        if (cv.At(px, py) != kWhite) inked[px] = true;
    return inked;
  };
  std::vector<bool> one = columns("l", nullptr, 1);
  int first = static_cast<int>(std::find(one.begin(), one.end(), true) - one.begin());
  // The distance from the reverse iterator to rend is one more than the index of the last inked
  // column. With no ink, first is 200 and last is -1, and the check below stops the test.
  int last = static_cast<int>(one.rend() - std::find(one.rbegin(), one.rend(), true)) - 1;
  ASSERT_LT(first, last + 1);
  INT natural;
  {
    Canvas cv(1, 1);
    Selected sel(cv.dc(), font(20));
    GetCharWidth(cv.dc(), 'l', 'l', &natural);
  }
  // An advance moves the glyphs after it, so the third value shifts nothing. The uneven row puts
  // the letters at 0, 11 and 11 + 47 = 58; the scaled one, at two units a pixel, at 0, 30 and 30 +
  // 20 = 50.
  const INT wide[] = {30, 30, 30}, uneven[] = {11, 47, 0}, scaled[] = {60, 40, 0};
  struct Case {
    const char *what;
    const INT *dx;
    int scale;
    int at[3];  // device offset of each 'l' from the first
  } cases[] = {
      {"no advances: the font's", nullptr, 1, {0, natural, 2 * natural}},
      {"even advances", wide, 1, {0, 30, 60}},
      {"uneven advances", uneven, 1, {0, 11, 58}},
      {"advances in logical units", scaled, 2, {0, 30, 50}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> got = columns("lll", c.dx, c.scale);
    std::vector<bool> want(200, false);
    // The expected picture is the single letter's columns stamped at each offset, a gap inside the
    // span counting as inked.
    for (int k : c.at)
      for (int px = first; px <= last; ++px) want[px + k] = true;
    EXPECT_EQ(got, want);
  }
}

TEST_F(GdiFonts, ExtentsWidthsAndDrawText) {
  Use(-13, "DejaVu Sans");
  const char *text = "Hello, world";
  int n = static_cast<int>(strlen(text)), sum = 0;
  for (int i = 0; i < n; ++i) {
    INT w;
    // The casts keep a char above 0x7F from turning into a huge code by sign extension.
    GetCharWidth(dc_, static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i]), &w);
    sum += w;
  }
  SIZE sz;
  ASSERT_TRUE(GetTextExtentPoint(dc_, text, n, &sz));
  EXPECT_EQ(sz.cx, sum);
  TEXTMETRIC tm;
  GetTextMetrics(dc_, &tm);
  EXPECT_EQ(sz.cy, tm.tmHeight);
  SetTextCharacterExtra(dc_, 2);
  GetTextExtentPoint(dc_, text, n, &sz);
  // The extra space is added after the last character as well, so 12 characters gain 24.
  EXPECT_EQ(sz.cx, sum + 2 * n);
  SetTextCharacterExtra(dc_, 0);
  RECT r{10, 10, 1000, 10};
  // The ampersand marks the next letter as a prefix and takes no width, so the result must equal
  // the text without it. DT_CALCRECT only measures, writing the width into r and returning the
  // height.
  EXPECT_EQ(DrawText(dc_, "&Hello, world", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  EXPECT_EQ(r.right - r.left, sum);
  // Half the text's width cannot hold it on one line, so it breaks at its only space into two.
  RECT wrap{0, 0, sum / 2, 0};
  EXPECT_EQ(DrawText(dc_, text, -1, &wrap, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
  // cp1252: 0x80 is the euro sign, which DejaVu has.
  GLYPHMETRICS gm;
  DWORD euro = GetGlyphOutline(dc_, 0x80, GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
  // 0x1F is the default character, standing for a glyph the font lacks. A euro outline of another
  // size shows that 0x80 was mapped to a real glyph.
  DWORD notdef = GetGlyphOutline(dc_, 0x1F, GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
  EXPECT_GT(euro, 0u);
  EXPECT_NE(euro, notdef);
}

TEST_F(GdiFonts, MetricsAreInLogicalUnits) {
  Use(10, "DejaVu Sans");
  SIZE device;
  GetTextExtentPoint(dc_, "Scale", 5, &device);
  // Two logical units a pixel: a 20-unit font is the same 10-pixel font.
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetWindowExtEx(dc_, 2, 2, nullptr);
  SetViewportExtEx(dc_, 1, 1, nullptr);
  Use(20, "DejaVu Sans");
  SIZE logical;
  GetTextExtentPoint(dc_, "Scale", 5, &logical);
  EXPECT_EQ(logical.cx, 2 * device.cx);
  EXPECT_EQ(logical.cy, 2 * device.cy);
  TEXTMETRIC tm;
  GetTextMetrics(dc_, &tm);
  EXPECT_EQ(tm.tmHeight, 20);
}

TEST_F(GdiFonts, AlignmentAndTheCurrentPosition) {
  Canvas cv(120, 40);
  HFONT f = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
  Selected s(cv.dc(), f);
  SetBkMode(cv.dc(), TRANSPARENT);
  SIZE ext;
  GetTextExtentPoint(cv.dc(), "Wall", 4, &ext);
  // With TA_UPDATECP the coordinates given to TextOut are ignored: the text starts at the current
  // position, which then moves on by the text's width.
  SetTextAlign(cv.dc(), TA_UPDATECP);
  MoveToEx(cv.dc(), 10, 5, nullptr);
  TextOut(cv.dc(), 0, 0, "Wall", 4);
  POINT cp;
  GetCurrentPositionEx(cv.dc(), &cp);
  EXPECT_EQ(cp.x, 10 + ext.cx);
  EXPECT_EQ(cp.y, 5);
  // Right and baseline alignment: the ink ends left of x and sits on y.
  cv.Fill(kWhite);
  // This replaces all the alignment flags, so TA_UPDATECP is off again and TextOut's own
  // coordinates count.
  SetTextAlign(cv.dc(), TA_RIGHT | TA_BASELINE);
  TextOut(cv.dc(), 100, 30, "Wall", 4);
  int right = -1, bottom = -1, top = 99;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      if (cv.At(x, y) != kWhite) right = std::max(right, x), bottom = std::max(bottom, y), top = std::min(top, y);
  EXPECT_LT(right, 100);
  EXPECT_GT(right, 90);
  // The baseline at y = 30 is the edge below the ink, so the lowest inked row is 29.
  EXPECT_EQ(bottom, 29);  // "Wall" has no descender
  TEXTMETRIC tm;
  GetTextMetrics(cv.dc(), &tm);
  EXPECT_GE(top, 30 - tm.tmAscent);
}

TEST_F(GdiFonts, FontconfigSuppliesTheFontsByDefault) {
  // A null folder undoes the one set by SetUp. The check then depends on the machine's own font
  // configuration listing the DejaVu faces.
  ZrTestSetFontDirectory(nullptr);
  Seen all;
  EnumFontFamilies(dc_, "DejaVu Sans", Collect, reinterpret_cast<LPARAM>(&all));
  EXPECT_FALSE(all.styles.empty());
}

}  // namespace

namespace {

// One font selected in two DCs of different mappings, measured in turn:
// each measurement follows its own DC; with the faces gone the font has
// no size at all.
TEST_F(GdiFonts, AFontIsSizedByTheDcItIsMeasuredOn) {
  HFONT f = Use(20, "DejaVu Sans");
  HDC scaled = CreateCompatibleDC(nullptr);
  SetMapMode(scaled, MM_ANISOTROPIC);
  SetWindowExtEx(scaled, 2, 2, nullptr);
  SetViewportExtEx(scaled, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(scaled, f);
  GLYPHMETRICS plain{}, half{};
  // The DCs are measured in turn several times, so a size kept from the other DC would show from
  // the second round at the latest.
  for (int round = 0; round < 3; ++round) {
    TEXTMETRIC a{}, b{};
    ASSERT_TRUE(GetTextMetrics(dc_, &a));
    ASSERT_TRUE(GetTextMetrics(scaled, &b));
    EXPECT_EQ(a.tmHeight, 20);
    EXPECT_EQ(b.tmHeight, 20);  // logical units: 10 pixels
    ASSERT_NE(GetGlyphOutline(dc_, 'H', GGO_METRICS, &plain, 0, nullptr, &kIdentity), GDI_ERROR);
    ASSERT_NE(GetGlyphOutline(scaled, 'H', GGO_METRICS, &half, 0, nullptr, &kIdentity), GDI_ERROR);
    // Black boxes are in device pixels, unlike the text metrics: a cell of 20 pixels against one
    // of 10.
    EXPECT_GT(plain.gmBlackBoxY, half.gmBlackBoxY + 4) << "round " << round;
  }
  // The folder changes after the font was made and measured, so success here would mean that old
  // sizes were still in use.
  ZrTestSetFontDirectory("/nonexistent");
  TEXTMETRIC none{};
  EXPECT_FALSE(GetTextMetrics(dc_, &none));
  EXPECT_EQ(GetGlyphOutline(dc_, 'H', GGO_METRICS, &plain, 0, nullptr, &kIdentity), GDI_ERROR);
  // The font leaves this DC before the DC goes, because the fixture still has to delete it.
  SelectObject(scaled, old);
  DeleteDC(scaled);
}

}  // namespace
