// The GDI processor's device-free rules, as tables.

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "rules.h"

namespace gdirules {
namespace {

TEST(GdiRules, TheLastPixelIsReachedInTheSegmentsDirection) {
  struct Case {
    POINT q, p, expected;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, {11, 0}},  {{0, 0}, {10, 3}, {11, 3}}, {{0, 0}, {10, 6}, {11, 7}},
      {{0, 0}, {3, 10}, {3, 11}},  {{0, 0}, {6, 10}, {7, 11}}, {{0, 0}, {-10, 0}, {-11, 0}},
      {{10, 10}, {0, 4}, {-1, 3}}, {{5, 5}, {5, 5}, {4, 5}},   {{0, 0}, {0, -7}, {0, -8}},
      // Exactly 2:1, steep or shallow: along the long axis only.
      {{0, 0}, {5, 10}, {5, 11}},  {{0, 0}, {-5, -10}, {-5, -11}}, {{0, 0}, {10, 5}, {11, 5}},
  };
  for (const Case &c : cases) {
    POINT p = ExtendLastPoint(c.q, c.p);
    EXPECT_EQ(p.x, c.expected.x) << c.p.x << "," << c.p.y;
    EXPECT_EQ(p.y, c.expected.y) << c.p.x << "," << c.p.y;
  }
}

TEST(GdiRules, DitherTablesFollowTheLevelsAndThresholds) {
  WORD t[64];
  ASSERT_TRUE(DitherIndexes(RGB(128, 128, 128), t));  // c 9, low 120, high 134, threshold 36
  for (int i = 0; i < 64; ++i) EXPECT_EQ(t[i], i < 36 ? 226 : 225) << i;
  ASSERT_TRUE(DitherIndexes(RGB(153, 102, 51), t));  // every channel on a level
  for (int i = 0; i < 64; ++i) EXPECT_EQ(t[i], 3 * 36 + 2 * 6 + 1) << i;
  for (COLORREF pure : {RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 255, 255)})
    EXPECT_FALSE(DitherIndexes(pure, t)) << pure;
  // A colour between levels takes both neighbours, more of the nearer one.
  ASSERT_TRUE(DitherIndexes(RGB(60, 0, 0), t));
  int up = 0;
  for (int i = 0; i < 64; ++i) {
    EXPECT_TRUE(t[i] == 36 || t[i] == 72) << i;  // red level 1 or 2
    up += t[i] == 72;
  }
  EXPECT_EQ(up, (60 - 51) * 64 / 51);
}

TEST(GdiRules, ThePaletteIsTheCubeAndTwentyGreys) {
  EXPECT_EQ(PaletteColor(0), RGB(0, 0, 0));
  EXPECT_EQ(PaletteColor(121), RGB(153, 102, 51));
  EXPECT_EQ(PaletteColor(215), RGB(255, 255, 255));
  EXPECT_EQ(PaletteColor(216), RGB(0, 0, 0));
  EXPECT_EQ(PaletteColor(225), RGB(120, 120, 120));
  EXPECT_EQ(PaletteColor(235), RGB(255, 255, 255));
  BYTE dib[kDitherDibSize];
  WORD t[64];
  DitherIndexes(RGB(128, 128, 128), t);
  BuildDitherDib(t, dib);
  EXPECT_EQ(dib[0], 40);
  EXPECT_EQ(dib[14], 8);
  EXPECT_EQ(dib[32], 64);
  EXPECT_EQ(dib[40] | (dib[41] << 8), 226);  // entry 0
  EXPECT_EQ(dib[40 + 2 * 63], 225);          // entry 63
  EXPECT_EQ(dib[40 + 128 + 1], 59);          // row 0 of the matrix first
  EXPECT_EQ(dib[kDitherDibSize - 1], 28);
}

TEST(GdiRules, FontDescriptionsFollowTheStyleWord) {
  struct Case {
    WORD style, pitch;
    LONG weight;
    BYTE italic, underline, strike, charset, pitchFamily;
  };
  const Case cases[] = {
      {0x0037, 0x22, 700, 1, 1, 0, 0, 0x22},
      {0x0001, 0x00, 100, 0, 0, 0, 0, 0},
      {0x0003, 0x00, 300, 0, 0, 0, 0, 0},
      {0x0004, 0x00, 400, 0, 0, 0, 0, 0},
      {0x0005, 0x00, 500, 0, 0, 0, 0, 0},
      {0x000A, 0x00, 400, 0, 0, 0, 0, 0},
      {0x0040, 0x0F, 400, 0, 0, 1, 0, 0x03},
      {0x0209, 0x31, 900, 0, 0, 0, SYMBOL_CHARSET, 0x31},
      {0x0400, 0x2E, 400, 0, 0, 0, OEM_CHARSET, 0x22},
      {0x0100, 0x1FF, 400, 0, 0, 0, ANSI_CHARSET, 0xF3},
  };
  for (const Case &c : cases) {
    TypefaceRecord face{};
    strcpy(face.name, "Arial");
    face.style = c.style;
    face.pitchFamily = c.pitch;
    LOGFONT f;
    MakeLogFont(face, -20, 8, 900, &f);
    EXPECT_EQ(f.lfWeight, c.weight) << std::hex << c.style;
    EXPECT_EQ(f.lfItalic, c.italic) << std::hex << c.style;
    EXPECT_EQ(f.lfUnderline, c.underline) << std::hex << c.style;
    EXPECT_EQ(f.lfStrikeOut, c.strike) << std::hex << c.style;
    EXPECT_EQ(f.lfCharSet, c.charset) << std::hex << c.style;
    EXPECT_EQ(f.lfPitchAndFamily, c.pitchFamily) << std::hex << c.style;
    EXPECT_EQ(f.lfHeight, -20);
    EXPECT_EQ(f.lfWidth, 8);
    EXPECT_EQ(f.lfEscapement, 900);
    EXPECT_EQ(f.lfOrientation, 900);
    EXPECT_EQ(f.lfOutPrecision, OUT_STROKE_PRECIS);
    EXPECT_EQ(f.lfClipPrecision, CLIP_STROKE_PRECIS);
    EXPECT_EQ(f.lfQuality, PROOF_QUALITY);
    EXPECT_STREQ(f.lfFaceName, "Arial");
  }
  // A name that fills the record's field is cut to the description's.
  TypefaceRecord face{};
  memset(face.name, 'N', sizeof face.name);
  LOGFONT f;
  MakeLogFont(face, 10, 0, 0, &f);
  EXPECT_EQ(strlen(f.lfFaceName), sizeof f.lfFaceName - 1);
}

TEST(GdiRules, ExportHeaders) {
  BYTE h[kPlaceableSize];
  PlaceableHeader(RECT{0, 0, 1000, 800}, 1000, h);
  std::vector<WORD> w;
  for (size_t i = 0; i < 11; ++i) w.push_back(static_cast<WORD>(h[2 * i] | (h[2 * i + 1] << 8)));
  WORD sum = 0xCDD7 ^ 0x9AC6 ^ 1000 ^ 800 ^ 1000;
  EXPECT_EQ(w, (std::vector<WORD>{0xCDD7, 0x9AC6, 0, 0, 0, 1000, 800, 1000, 0, 0, sum}));

  struct Fit {
    RECT bounds;
    LONG resolution;
    bool fits;
  };
  const Fit fits[] = {{{0, 0, 1000, 800}, 1000, true},  {{-32768, 0, 32767, 10}, 65535, true},
                      {{0, 0, 32768, 10}, 1000, false}, {{0, -32769, 10, 10}, 1000, false},
                      {{0, 0, 10, 10}, 0, false},       {{0, 0, 10, 10}, 65536, false}};
  for (const Fit &f : fits) EXPECT_EQ(FitsPlaceable(f.bounds, f.resolution), f.fits) << f.bounds.right;

  struct Extent {
    RECT bounds;
    LONG resolution;
    int x, y;
  };
  const Extent extents[] = {{{0, 0, 1000, 800}, 1000, 2540, 2032},
                            {{1000, 800, 0, 0}, 1000, 2540, 2032},
                            {{0, 0, 30000, 15000}, 100, 32767, 16383},
                            {{0, 0, 2540, 10}, 2540, 2540, 10}};
  for (const Extent &e : extents) {
    int x, y;
    PictureExtents(e.bounds, e.resolution, &x, &y);
    EXPECT_EQ(x, e.x);
    EXPECT_EQ(y, e.y);
  }
  BYTE c[kClipboardSize];
  ASSERT_TRUE(ClipboardHeader(RECT{0, 0, 1000, 800}, 1000, 500, c));
  EXPECT_EQ(std::vector<BYTE>(c, c + 14), (std::vector<BYTE>{0x50, 0xC3, 1, 0, 3, 0, 0xFC, 1, 0, 0, 93, 0, 0, 0}));
  EXPECT_STREQ(reinterpret_cast<const char *>(c + 14), "&Picture");
  EXPECT_EQ(c[93], 8);
  EXPECT_EQ(c[99] | c[100], 0);
}

// A packed bitmap: header fields and then `extra` bytes.
std::vector<BYTE> Dib(LONG width, LONG height, WORD bits, DWORD compression, DWORD used, size_t extra) {
  std::vector<BYTE> d(40 + extra, 0);
  auto put32 = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) d[at + static_cast<size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<DWORD>(width));
  put32(8, static_cast<DWORD>(height));
  d[12] = 1;
  d[14] = static_cast<BYTE>(bits);
  put32(16, compression);
  put32(32, used);
  return d;
}

TEST(GdiRules, PackedBitmapsAreCheckedAgainstTheirLength) {
  struct Case {
    const char *what;
    std::vector<BYTE> dib;
    UINT usage;
    bool ok;
    size_t bitsOffset;
  };
  std::vector<BYTE> core = {12, 0, 0, 0, 8, 0, 2, 0, 1, 0, 1, 0};
  core.resize(12 + 2 * 3 + 2 * 4, 0);
  const Case cases[] = {
      {"1 bpp, 2 colours", Dib(8, 8, 1, BI_RGB, 0, 8 + 32), 0, true, 48},
      {"1 bpp, bits cut", Dib(8, 8, 1, BI_RGB, 0, 8 + 31), 0, false, 0},
      {"8 bpp, 256 colours", Dib(4, 2, 8, BI_RGB, 0, 1024 + 8), 0, true, 1064},
      {"8 bpp, 3 colours used", Dib(4, 2, 8, BI_RGB, 3, 12 + 8), 0, true, 52},
      {"colours used past the bits", Dib(4, 2, 8, BI_RGB, 0x10000000, 1024 + 8), 0, false, 0},
      {"more colours than the depth has", Dib(4, 2, 4, BI_RGB, 17, 68 + 8), 0, false, 0},
      {"palette indexes", Dib(4, 2, 8, BI_RGB, 0, 512 + 8), 1, true, 552},
      {"16 bpp bit fields", Dib(2, 2, 16, BI_BITFIELDS, 0, 12 + 8), 0, true, 52},
      {"16 bpp bit fields, masks missing", Dib(2, 2, 16, BI_BITFIELDS, 0, 8), 0, false, 0},
      {"24 bpp bit fields", Dib(2, 2, 24, BI_BITFIELDS, 0, 12 + 16), 0, false, 0},
      {"top-down", Dib(8, -2, 1, BI_RGB, 0, 8 + 8), 0, true, 48},
      {"no width", Dib(0, 2, 1, BI_RGB, 0, 64), 0, false, 0},
      {"depth 3", Dib(8, 2, 3, BI_RGB, 0, 64), 0, false, 0},
      {"compressed", Dib(8, 2, 8, BI_RLE8, 0, 2000), 0, false, 0},
      {"core header", core, 0, true, 18},
  };
  for (const Case &c : cases) {
    DibLayout l{};
    EXPECT_EQ(CheckPackedDib(c.dib.data(), c.dib.size(), c.usage, &l), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(l.bitsOffset, c.bitsOffset) << c.what;
    }
  }
  DibLayout l;
  EXPECT_FALSE(CheckPackedDib(nullptr, 100, 0, &l));
  std::vector<BYTE> tiny(20, 0);
  tiny[0] = 40;
  EXPECT_FALSE(CheckPackedDib(tiny.data(), tiny.size(), 0, &l));
}

}  // namespace
}  // namespace gdirules
