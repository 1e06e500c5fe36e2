// Font metrics, native outlines and glyph ink checked against FreeType
// reading the same font files.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

constexpr const char *kFolder = "/usr/share/fonts/truetype/dejavu";
const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

class GdiFreeType : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrTestSetFontDirectory(kFolder);
    ASSERT_EQ(FT_Init_FreeType(&lib_), 0);
    dc_ = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    if (font_) DeleteObject(font_);
    DeleteDC(dc_);
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
    ZrTestReset();
  }
  // Selects the font and opens its file with FreeType at the same size.
  void Open(const char *file, const char *family, int weight, bool italic, int height) {
    ASSERT_EQ(FT_New_Face(lib_, (std::string(kFolder) + "/" + file).c_str(), 0, &face_), 0);
    font_ = CreateFont(height, 0, 0, 0, weight, italic, 0, 0, 0, 0, 0, 0, 0, family);
    SelectObject(dc_, font_);
    os2_ = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    double cell = os2_->usWinAscent + os2_->usWinDescent;
    ppem_ = height * face_->units_per_EM / cell;
    FT_Set_Char_Size(face_, std::lround(ppem_ * 64), std::lround(ppem_ * 64), 72, 72);
  }
  // Metrics and native outlines of each code against FreeType's glyph.
  void GlyphsAreFreeTypes(const std::string &codes, const MAT2 &turn);
  int Scale(double v) const { return static_cast<int>(std::lround(v * ppem_ / face_->units_per_EM)); }
  FT_Outline &Load(char c) {
    EXPECT_EQ(FT_Load_Char(face_, static_cast<unsigned char>(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    return face_->glyph->outline;
  }
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  TT_OS2 *os2_ = nullptr;
  HDC dc_;
  HFONT font_ = nullptr;
  double ppem_ = 0;
};

struct Style {
  ENUMLOGFONT elf;
  NEWTEXTMETRIC ntm;
  DWORD type;
};

int CALLBACK CollectStyle(const LOGFONT *lf, const TEXTMETRIC *tm, DWORD type, LPARAM data) {
  reinterpret_cast<std::vector<Style> *>(data)->push_back(
      {*reinterpret_cast<const ENUMLOGFONT *>(lf), *reinterpret_cast<const NEWTEXTMETRIC *>(tm), type});
  return 1;
}

// The records of each enumerated style are the font file's own values:
// weight and slant from OS/2, the em, the cell and the stored average width.
TEST_F(GdiFreeType, EnumeratedStylesCarryTheFontFilesValues) {
  struct Case {
    const char *file, *family;
    BYTE pitchAndFamily;
  } cases[] = {
      {"DejaVuSans.ttf", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
      {"DejaVuSans-BoldOblique.ttf", "DejaVu Sans", VARIABLE_PITCH | FF_SWISS},
      {"DejaVuSans-ExtraLight.ttf", "DejaVu Sans Light", VARIABLE_PITCH | FF_SWISS},
      {"DejaVuSansCondensed-Bold.ttf", "DejaVu Sans Condensed", VARIABLE_PITCH | FF_SWISS},
      {"DejaVuSansMono-Oblique.ttf", "DejaVu Sans Mono", FIXED_PITCH | FF_MODERN},
      {"DejaVuSerif-Italic.ttf", "DejaVu Serif", VARIABLE_PITCH | FF_ROMAN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib_, (std::string(kFolder) + "/" + c.file).c_str(), 0, &face), 0);
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    std::vector<Style> styles;
    EnumFontFamilies(dc_, c.family, CollectStyle, reinterpret_cast<LPARAM>(&styles));
    const Style *found = nullptr;
    for (const Style &s : styles)
      if (s.elf.elfLogFont.lfWeight == os2->usWeightClass && s.elf.elfLogFont.lfItalic == (os2->fsSelection & 1))
        found = &s;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
    EXPECT_STREQ(found->elf.elfLogFont.lfFaceName, c.family);
    EXPECT_EQ(found->elf.elfLogFont.lfPitchAndFamily, c.pitchAndFamily);
    EXPECT_EQ(found->elf.elfLogFont.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(found->ntm.ntmSizeEM, face->units_per_EM);
    EXPECT_EQ(found->ntm.tmHeight, os2->usWinAscent + os2->usWinDescent);
    EXPECT_EQ(found->ntm.tmAveCharWidth, os2->xAvgCharWidth);
    EXPECT_EQ(found->ntm.tmDigitizedAspectX, 96);
    EXPECT_EQ(found->ntm.tmDigitizedAspectY, 96);
    FT_Done_Face(face);
  }
}

TEST_F(GdiFreeType, OutlineTextMetricsAreTheFontsTablesAtTheSize) {
  Open("DejaVuSerif-Italic.ttf", "DejaVu Serif", FW_NORMAL, true, 300);
  std::vector<char> buf(GetOutlineTextMetrics(dc_, 0, nullptr));
  auto *otm = reinterpret_cast<OUTLINETEXTMETRIC *>(buf.data());
  ASSERT_NE(GetOutlineTextMetrics(dc_, static_cast<UINT>(buf.size()), otm), 0u);
  auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(face_, FT_SFNT_POST));
  auto *head = static_cast<TT_Header *>(FT_Get_Sfnt_Table(face_, FT_SFNT_HEAD));
  EXPECT_EQ(otm->otmEMSquare, face_->units_per_EM);
  EXPECT_EQ(otm->otmItalicAngle, std::lround(post->italicAngle / 65536.0 * 10));
  EXPECT_LT(otm->otmItalicAngle, 0);
  EXPECT_EQ(otm->otmusMinimumPPEM, head->Lowest_Rec_PPEM);
  EXPECT_EQ(static_cast<int>(otm->otmsStrikeoutSize), Scale(os2_->yStrikeoutSize));
  EXPECT_EQ(otm->otmsStrikeoutPosition, Scale(os2_->yStrikeoutPosition));
  EXPECT_EQ(otm->otmsUnderscoreSize, Scale(post->underlineThickness));
  EXPECT_EQ(otm->otmsUnderscorePosition, Scale(post->underlinePosition));
  const TEXTMETRIC &tm = otm->otmTextMetrics;
  EXPECT_EQ(tm.tmAscent, Scale(os2_->usWinAscent));
  EXPECT_EQ(tm.tmHeight, 300);
  EXPECT_EQ(tm.tmInternalLeading, 300 - std::lround(ppem_));
  EXPECT_EQ(tm.tmAveCharWidth, Scale(os2_->xAvgCharWidth));
  EXPECT_EQ(tm.tmWeight, os2_->usWeightClass);
  EXPECT_EQ(tm.tmItalic, 1);
}

// Every printable code of several faces at several sizes, from a few
// pixels to the em of 2048, upright and turned (where curves, not points,
// reach furthest out): the black box is FreeType's exact box of the
// outline, rounded out to pixels.
TEST_F(GdiFreeType, GlyphMetricsAndNativeOutlinesAreFreeTypes) {
  struct Case {
    const char *file, *family;
    int weight;
    bool italic;
    int height;
    double degrees;  // of the matrix's turn
  } cases[] = {
      {"DejaVuSans.ttf", "DejaVu Sans", FW_NORMAL, false, 120, 0},
      {"DejaVuSans.ttf", "DejaVu Sans", FW_NORMAL, false, 13, 0},
      {"DejaVuSans.ttf", "DejaVu Sans", FW_NORMAL, false, 2384, 0},
      {"DejaVuSerif.ttf", "DejaVu Serif", FW_NORMAL, false, 37, 0},
      {"DejaVuSans-BoldOblique.ttf", "DejaVu Sans", FW_BOLD, true, 250, 0},
      {"DejaVuSansMono.ttf", "DejaVu Sans Mono", FW_NORMAL, false, 61, 0},
      {"DejaVuSans.ttf", "DejaVu Sans", FW_NORMAL, false, 120, 30},
      {"DejaVuSans.ttf", "DejaVu Sans", FW_NORMAL, false, 2384, 17},
      {"DejaVuSerif.ttf", "DejaVu Serif", FW_NORMAL, false, 37, 200},
  };
  std::string codes;
  for (int c = 0x21; c <= 0xFF; ++c)
    if (c < 0x7F || c > 0xA0) codes += static_cast<char>(c);
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.file) + " " + std::to_string(k.height) + " " + std::to_string(k.degrees));
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    if (font_) DeleteObject(font_);
    if (face_) FT_Done_Face(face_);
    Open(k.file, k.family, k.weight, k.italic, k.height);
    const double t = k.degrees * M_PI / 180;
    auto fixed = [](double v) {
      const auto f = static_cast<int32_t>(std::lround(v * 65536));
      return FIXED{static_cast<WORD>(f & 0xFFFF), static_cast<short>(f >> 16)};
    };
    GlyphsAreFreeTypes(codes, MAT2{fixed(std::cos(t)), fixed(std::sin(t)), fixed(-std::sin(t)), fixed(std::cos(t))});
  }
}

void GdiFreeType::GlyphsAreFreeTypes(const std::string &codes, const MAT2 &turn) {
  auto fx = [](const FIXED &v) { return static_cast<FT_Fixed>((int32_t{v.value} << 16) | v.fract); };
  FT_Matrix m{fx(turn.eM11), fx(turn.eM21), fx(turn.eM12), fx(turn.eM22)};
  const bool upright = m.xx == 0x10000 && m.yy == 0x10000 && m.xy == 0 && m.yx == 0;
  for (char c : codes) {
    GLYPHMETRICS gm;
    ASSERT_NE(GetGlyphOutline(dc_, static_cast<unsigned char>(c), GGO_METRICS, &gm, 0, nullptr, &turn), GDI_ERROR);
    FT_Outline &o = Load(c);
    if (!upright) FT_Outline_Transform(&o, &m);
    FT_BBox b;
    FT_Outline_Get_BBox(&o, &b);
    EXPECT_EQ(gm.gmptGlyphOrigin.x, static_cast<LONG>(std::floor(b.xMin / 64.0))) << c;
    EXPECT_EQ(gm.gmptGlyphOrigin.y, static_cast<LONG>(std::ceil(b.yMax / 64.0))) << c;
    EXPECT_EQ(gm.gmBlackBoxX, static_cast<UINT>(std::ceil(b.xMax / 64.0) - std::floor(b.xMin / 64.0))) << c;
    EXPECT_EQ(gm.gmBlackBoxY, static_cast<UINT>(std::ceil(b.yMax / 64.0) - std::floor(b.yMin / 64.0))) << c;
    if (upright) {
      EXPECT_EQ(gm.gmCellIncX, std::lround(face_->glyph->linearHoriAdvance / 65536.0)) << c;
      // The advance widths and text extents read without the outline are
      // the same linear advance.
      INT width = 0;
      ASSERT_TRUE(GetCharWidth(dc_, static_cast<unsigned char>(c), static_cast<unsigned char>(c), &width));
      EXPECT_EQ(width, gm.gmCellIncX) << c;
    }

    // The native outline's metrics are the same box, measured on the way.
    const GLYPHMETRICS measured = gm;
    DWORD n = GetGlyphOutline(dc_, static_cast<unsigned char>(c), GGO_NATIVE, &gm, 0, nullptr, &turn);
    EXPECT_EQ(memcmp(&gm, &measured, sizeof gm), 0) << c;
    std::vector<uint8_t> buf(n);
    ASSERT_EQ(GetGlyphOutline(dc_, static_cast<unsigned char>(c), GGO_NATIVE, &gm, n, buf.data(), &turn), n);
    auto rd32 = [&](size_t p) {
      return static_cast<int32_t>(buf[p] | (buf[p + 1] << 8) | (buf[p + 2] << 16) | (buf[p + 3] << 24));
    };
    // Contour by contour: the points in FreeType's order from the first
    // on-curve point, and one spline record per run of off-curve points.
    size_t at = 0;
    int start = 0;
    for (int k = 0; k < o.n_contours; ++k) {
      int end = o.contours[k];
      std::vector<int> idx;
      int first = start;
      while (first <= end && !(o.tags[first] & 1)) ++first;
      ASSERT_LE(first, end) << "contours of control points only are not in these faces";
      for (int i = 0; i <= end - start; ++i) idx.push_back(start + (first - start + i) % (end - start + 1));
      int runs = 0;
      for (size_t i = 0; i < idx.size(); ++i)
        if (!(o.tags[idx[i]] & 1) && (o.tags[idx[(i + idx.size() - 1) % idx.size()]] & 1)) ++runs;
      ASSERT_LT(at + 16, buf.size());
      uint32_t cb = static_cast<uint32_t>(rd32(at));
      std::vector<std::pair<int32_t, int32_t>> pts{{rd32(at + 8), rd32(at + 12)}};
      int splines = 0;
      for (size_t p = at + 16; p < at + cb;) {
        unsigned type = buf[p] | (buf[p + 1] << 8), cpfx = buf[p + 2] | (buf[p + 3] << 8);
        splines += type == TT_PRIM_QSPLINE;
        for (unsigned i = 0; i < cpfx; ++i) pts.push_back({rd32(p + 4 + 8 * i), rd32(p + 8 + 8 * i)});
        p += 4 + 8 * cpfx;
      }
      EXPECT_EQ(splines, runs) << c << " contour " << k;
      ASSERT_EQ(pts.size(), idx.size() + 1) << c << " contour " << k;
      for (size_t i = 0; i <= idx.size(); ++i) {
        const FT_Vector &v = o.points[idx[i % idx.size()]];
        EXPECT_EQ(pts[i].first, v.x * 1024) << c;
        EXPECT_EQ(pts[i].second, v.y * 1024) << c;
      }
      at += cb;
      start = end + 1;
    }
    EXPECT_EQ(at, buf.size()) << c;
  }
}

// Glyphs whose curves pass beyond their on-curve points (no point at an
// extremum): the black box of the metrics, bitmap and native outline
// answers is the exact box of the curves, upright and turned.
TEST_F(GdiFreeType, BlackBoxesHoldCurvesBeyondTheirPoints) {
  const MAT2 turned{{0, 0}, {0, 1}, {0, static_cast<short>(-1)}, {0, 0}};
  for (int height : {40, 120, 1000}) {
    SCOPED_TRACE(height);
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    if (font_) DeleteObject(font_);
    if (face_) FT_Done_Face(face_);
    font_ = nullptr, face_ = nullptr;
    Open("DejaVuSans.ttf", "DejaVu Sans", FW_NORMAL, false, height);
    int beyond = 0;  // glyphs whose on-curve points alone give another box
    for (FT_UInt g = 300; g < 700; ++g) {
      for (const MAT2 *turn : {&kIdentity, &turned}) {
        ASSERT_EQ(FT_Load_Glyph(face_, g, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        FT_Outline &o = face_->glyph->outline;
        if (o.n_points == 0) continue;
        if (turn == &turned) {
          const FT_Matrix quarter{0, -0x10000, 0x10000, 0};
          FT_Outline_Transform(&o, &quarter);
        }
        FT_BBox b;
        FT_Outline_Get_BBox(&o, &b);
        const LONG x0 = static_cast<LONG>(std::floor(b.xMin / 64.0)), y1 = static_cast<LONG>(std::ceil(b.yMax / 64.0));
        const UINT w = static_cast<UINT>(std::ceil(b.xMax / 64.0)) - x0;
        const UINT h = y1 - static_cast<UINT>(std::floor(b.yMin / 64.0));
        FT_Pos lowX = LONG_MAX, highY = LONG_MIN;
        for (int i = 0; i < o.n_points; ++i)
          if (o.tags[i] & 1) lowX = std::min(lowX, o.points[i].x), highY = std::max(highY, o.points[i].y);
        beyond += std::floor(lowX / 64.0) != x0 || std::ceil(highY / 64.0) != y1;
        for (UINT kind : {GGO_METRICS, GGO_BITMAP, GGO_NATIVE}) {
          GLYPHMETRICS gm{};
          ASSERT_NE(GetGlyphOutline(dc_, g, kind | GGO_GLYPH_INDEX, &gm, 0, nullptr, turn), GDI_ERROR) << g;
          EXPECT_EQ(gm.gmptGlyphOrigin.x, x0) << g << " kind " << kind;
          EXPECT_EQ(gm.gmptGlyphOrigin.y, y1) << g << " kind " << kind;
          EXPECT_EQ(gm.gmBlackBoxX, std::max(w, 1u)) << g << " kind " << kind;
          EXPECT_EQ(gm.gmBlackBoxY, std::max(h, 1u)) << g << " kind " << kind;
        }
      }
    }
    EXPECT_GT(beyond, 10) << "the range holds such glyphs";
  }
}

// Byte codes reach glyphs through the code page of the font's character
// set: the outline of a byte is the outline of FreeType's glyph for the
// code page's character.
TEST_F(GdiFreeType, ByteCodesGoThroughTheCodePage) {
  Open("DejaVuSans.ttf", "DejaVu Sans", FW_NORMAL, false, 40);
  struct Case {
    BYTE charSet;
    unsigned code;
    FT_ULong unicode;
  } cases[] = {
      {ANSI_CHARSET, 'A', 0x41},    {ANSI_CHARSET, 0x80, 0x20AC}, {ANSI_CHARSET, 0x8A, 0x0160},
      {ANSI_CHARSET, 0x93, 0x201C}, {ANSI_CHARSET, 0x9F, 0x0178}, {ANSI_CHARSET, 0xE9, 0x00E9},
      {OEM_CHARSET, 0x82, 0x00E9},  {OEM_CHARSET, 0xB3, 0x2502},  {OEM_CHARSET, 0xE1, 0x00DF},
  };
  auto native = [&](UINT code, UINT format) {
    GLYPHMETRICS gm;
    DWORD n = GetGlyphOutline(dc_, code, GGO_NATIVE | format, &gm, 0, nullptr, &kIdentity);
    std::vector<uint8_t> b(n == GDI_ERROR ? 0 : n);
    if (n != GDI_ERROR && n > 0) GetGlyphOutline(dc_, code, GGO_NATIVE | format, &gm, n, b.data(), &kIdentity);
    return b;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    HFONT f = CreateFont(40, 0, 0, 0, FW_NORMAL, 0, 0, 0, c.charSet, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(dc_, f);
    FT_UInt glyph = FT_Get_Char_Index(face_, c.unicode);
    ASSERT_NE(glyph, 0u);
    std::vector<uint8_t> byCode = native(c.code, 0), byGlyph = native(glyph, GGO_GLYPH_INDEX);
    EXPECT_FALSE(byCode.empty());
    EXPECT_EQ(byCode, byGlyph);
    SelectObject(dc_, font_);
    DeleteObject(f);
  }
}

// The pixels of an 80 x 80 one-bit bitmap selected into the DC that differ
// from FreeType's rendering of `c` at (10, 60), the text drawn there
// white on black at its baseline; `inked` counts FreeType's ink.
constexpr int kInkW = 80, kInkH = 80, kInkX = 10, kInkY = 60;
int InkMismatches(HDC dc, FT_Face face, char c, int &inked, int x = kInkX) {
  PatBlt(dc, 0, 0, kInkW, kInkH, BLACKNESS);
  EXPECT_TRUE(TextOut(dc, x, kInkY, &c, 1));
  EXPECT_EQ(FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
  EXPECT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0);
  const FT_Bitmap &fb = face->glyph->bitmap;
  int left = x + face->glyph->bitmap_left, top = kInkY - face->glyph->bitmap_top;
  int mismatches = 0;
  inked = 0;
  for (int py = 0; py < kInkH; ++py)
    for (int px = 0; px < kInkW; ++px) {
      int gx = px - left, gy = py - top;
      bool want = gx >= 0 && gy >= 0 && gx < static_cast<int>(fb.width) && gy < static_cast<int>(fb.rows) &&
                  ((fb.buffer[gy * fb.pitch + gx / 8] >> (7 - gx % 8)) & 1);
      bool got = GetPixel(dc, px, py) == kWhite;
      mismatches += want != got;
      inked += want;
    }
  return mismatches;
}

// The bitmap InkMismatches reads, selected with the text settings it draws with.
HBITMAP SelectInkBitmap(HDC dc, HGDIOBJ *old) {
  HBITMAP bm = CreateBitmap(kInkW, kInkH, 1, 1, nullptr);
  *old = SelectObject(dc, bm);
  SetTextAlign(dc, TA_BASELINE);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kWhite);
  return bm;
}

// The printable codes from '!' to '~'.
std::string PrintableCodes() {
  std::string codes;
  for (char c = 33; c < 127; ++c) codes += c;
  return codes;
}

TEST_F(GdiFreeType, TextOutPutsInkWhereFreeTypeRendersTheGlyph) {
  Open("DejaVuSerif.ttf", "DejaVu Serif", FW_NORMAL, false, 60);
  HGDIOBJ old = nullptr;
  HBITMAP bm = SelectInkBitmap(dc_, &old);
  for (char c : std::string("R@")) {
    int inked = 0;
    EXPECT_EQ(InkMismatches(dc_, face_, c, inked), 0) << c;
    EXPECT_GT(inked, 100) << c;
  }
  // Glyphs across the bitmap's left and right edges: what lies inside.
  for (int x : {-13, -7, -3, 37, 41, 46, 50})
    for (char c : std::string("W@")) {
      int inked = 0;
      EXPECT_EQ(InkMismatches(dc_, face_, c, inked, x), 0) << c << " at " << x;
    }
  SelectObject(dc_, old);
  DeleteObject(bm);
}

// A glyph drawn through a clip is the glyph drawn whole, cut by the clip:
// clips of one rectangle whose edges fall within a byte of the glyph's
// rows, or at its edges, and of two rectangles.
TEST_F(GdiFreeType, GlyphsThroughAClipAreTheWholeGlyphCut) {
  Open("DejaVuSerif.ttf", "DejaVu Serif", FW_NORMAL, false, 60);
  HGDIOBJ old = nullptr;
  HBITMAP bm = SelectInkBitmap(dc_, &old);
  auto draw = [&](char c) {
    std::vector<bool> ink(kInkW * kInkH);
    PatBlt(dc_, 0, 0, kInkW, kInkH, BLACKNESS);
    EXPECT_TRUE(TextOut(dc_, kInkX, kInkY, &c, 1));
    for (int py = 0; py < kInkH; ++py)
      for (int px = 0; px < kInkW; ++px) ink[py * kInkW + px] = GetPixel(dc_, px, py) == kWhite;
    return ink;
  };
  const RECT clips[][2] = {{{13, 20, 29, 50}, {}},  {{17, 0, 18, 80}, {}}, {{0, 30, 80, 31}, {}},
                           {{11, 5, 60, 70}, {}},   {{21, 21, 27, 66}, {}}, {{12, 10, 19, 40}, {33, 35, 47, 71}},
                           {{0, 0, 15, 80}, {16, 0, 80, 80}}};
  for (char c : std::string("R@W")) {
    SelectClipRgn(dc_, nullptr);
    const std::vector<bool> whole = draw(c);
    for (const auto &clip : clips) {
      HRGN region = CreateRectRgnIndirect(&clip[0]);
      if (clip[1].right > clip[1].left) {
        HRGN second = CreateRectRgnIndirect(&clip[1]);
        CombineRgn(region, region, second, RGN_OR);
        DeleteObject(second);
      }
      SelectClipRgn(dc_, region);
      // The background is painted through no clip, so that outside the
      // clip the pixels stay black.
      SelectClipRgn(dc_, nullptr);
      PatBlt(dc_, 0, 0, kInkW, kInkH, BLACKNESS);
      SelectClipRgn(dc_, region);
      EXPECT_TRUE(TextOut(dc_, kInkX, kInkY, &c, 1));
      int mismatches = 0;
      for (int py = 0; py < kInkH; ++py)
        for (int px = 0; px < kInkW; ++px) {
          const bool want = whole[py * kInkW + px] && PtInRegion(region, px, py);
          mismatches += want != (GetPixel(dc_, px, py) == kWhite);
        }
      EXPECT_EQ(mismatches, 0) << c << " clip " << clip[0].left << "," << clip[0].top;
      SelectClipRgn(dc_, nullptr);
      DeleteObject(region);
    }
  }
  SelectObject(dc_, old);
  DeleteObject(bm);
}

// The platform keeps the images of the glyphs it drew and drops them all
// when it holds its most: drawn at size after size, more glyphs than it
// keeps, each glyph drawn again at the one size (from the images kept, or
// rendered again into the room of one dropped) is still FreeType's.
TEST_F(GdiFreeType, GlyphsDrawnAgainAfterTheKeptImagesAreDroppedAreFreeTypes) {
  Open("DejaVuSans.ttf", "DejaVu Sans", FW_NORMAL, false, 60);
  HGDIOBJ old = nullptr;
  HBITMAP bm = SelectInkBitmap(dc_, &old);
  const std::string codes = PrintableCodes();
  for (int height = 8; height < 72; ++height) {  // 64 sizes of 94 glyphs
    HFONT other = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(dc_, other);
    for (size_t at = 0; at < codes.size(); at += 8)
      TextOut(dc_, 0, kInkY, codes.c_str() + at, static_cast<int>(std::min<size_t>(8, codes.size() - at)));
    SelectObject(dc_, font_);
    DeleteObject(other);
    for (char c : std::string("Rg@")) {
      int inked = 0;
      EXPECT_EQ(InkMismatches(dc_, face_, c, inked), 0) << c << " after size " << height;
    }
  }
  SelectObject(dc_, old);
  DeleteObject(bm);
}

// The images kept of one code differ by face and by width: drawn first in
// another face of the same height and condensed, each code drawn plainly is
// still FreeType's rendering of its own face and size.
TEST_F(GdiFreeType, KeptImagesOfACodeInOtherFacesAndWidthsAreNotTaken) {
  Open("DejaVuSerif.ttf", "DejaVu Serif", FW_NORMAL, false, 60);
  HGDIOBJ old = nullptr;
  HBITMAP bm = SelectInkBitmap(dc_, &old);
  const std::string codes = PrintableCodes();
  HFONT others[] = {CreateFont(60, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans"),
                    CreateFont(60, 15, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Serif")};
  for (HFONT other : others) {
    SelectObject(dc_, other);
    for (char c : codes) TextOut(dc_, kInkX, kInkY, &c, 1);
  }
  SelectObject(dc_, font_);
  for (char c : codes) {
    int inked = 0;
    EXPECT_EQ(InkMismatches(dc_, face_, c, inked), 0) << c;
  }
  SelectObject(dc_, old);
  DeleteObject(bm);
  for (HFONT other : others) DeleteObject(other);
}

}  // namespace
