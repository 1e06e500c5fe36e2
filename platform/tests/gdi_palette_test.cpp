// Palette-relative colours and the 8-bit palette display.

#include <gtest/gtest.h>

#include <vector>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

// The 236-entry layout the GDI output processor assumes: a 6 x 6 x 6 cube
// and 20 greys.
std::vector<BYTE> CubePalette() {
  std::vector<BYTE> mem(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
  auto *lp = reinterpret_cast<LOGPALETTE *>(mem.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 236;
  for (int i = 0; i < 216; ++i) lp->palPalEntry[i] = {BYTE(i / 36 * 51), BYTE(i / 6 % 6 * 51), BYTE(i % 6 * 51), 0};
  for (int k = 0; k < 20; ++k) {
    BYTE v = BYTE(k * 255 / 19);
    lp->palPalEntry[216 + k] = {v, v, v, 0};
  }
  return mem;
}

class GdiPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    ZrTestSetScreen(640, 480, 96, 8, TRUE);
    screen_ = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    dc_ = CreateCompatibleDC(screen_);
    bitmap_ = CreateCompatibleBitmap(screen_, 16, 16);
    old_ = SelectObject(dc_, bitmap_);
    std::vector<BYTE> mem = CubePalette();
    palette_ = CreatePalette(reinterpret_cast<LOGPALETTE *>(mem.data()));
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    DeleteDC(screen_);
    DeleteObject(palette_);
    ZrTestReset();
  }
  COLORREF Drawn(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, 1, 1};
    FillRect(dc_, &r, b);
    DeleteObject(b);
    return GetPixel(dc_, 0, 0);
  }
  HDC screen_, dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  HPALETTE palette_;
};

TEST_F(GdiPalette, PaletteColoursNeedTheRealizedPalette) {
  BITMAP bm;
  GetObject(bitmap_, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  SelectPalette(dc_, palette_, FALSE);
  // Index 121 is (153, 102, 51): before realising, only the 20 static colours exist.
  EXPECT_NE(Drawn(PALETTEINDEX(121)), RGB(153, 102, 51));
  EXPECT_GT(RealizePalette(dc_), 200u);
  EXPECT_EQ(Drawn(PALETTEINDEX(121)), RGB(153, 102, 51));
  EXPECT_EQ(Drawn(PALETTERGB(150, 100, 55)), RGB(153, 102, 51));
  EXPECT_EQ(Drawn(PALETTEINDEX(226)), RGB(134, 134, 134));
  EXPECT_EQ(GetNearestPaletteIndex(palette_, RGB(150, 100, 55)), 121u);
  // Without the palette display palette-relative RGB is plain RGB.
  ZrTestSetScreen(640, 480, 96, 24, FALSE);
  Canvas cv(2, 2);
  HBRUSH b = CreateSolidBrush(PALETTERGB(150, 100, 55));
  RECT r{0, 0, 1, 1};
  FillRect(cv.dc(), &r, b);
  DeleteObject(b);
  EXPECT_EQ(cv.At(0, 0), RGB(150, 100, 55));
}

// With the cube realised, a plain RGB colour still takes the nearest of the
// 20 static colours, by brush, pen and pixel alike; only the palette-relative
// forms reach the realised entries.
TEST_F(GdiPalette, PlainRgbTakesTheNearestStaticColour) {
  SelectPalette(dc_, palette_, FALSE);
  ASSERT_GT(RealizePalette(dc_), 200u);
  std::vector<PALETTEENTRY> sys(256);
  ASSERT_EQ(GetSystemPaletteEntries(dc_, 0, 256, sys.data()), 256u);
  auto isStatic = [&](COLORREF c) {
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255})
      if (RGB(sys[i].peRed, sys[i].peGreen, sys[i].peBlue) == c) return true;
    return false;
  };
  auto byPen = [&](COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc_, pen);
    MoveToEx(dc_, 0, 2, nullptr);
    LineTo(dc_, 4, 2);
    SelectObject(dc_, old);
    DeleteObject(pen);
    return GetPixel(dc_, 1, 2);
  };
  auto byPixel = [&](COLORREF c) {
    SetPixel(dc_, 3, 3, c);
    return GetPixel(dc_, 3, 3);
  };
  struct Case {
    const char *what;
    COLORREF color;
    COLORREF want;  // 0xFFFFFFFF: some static colour other than the cube's
  } cases[] = {
      {"plain RGB of a cube entry", RGB(153, 102, 51), 0xFFFFFFFF},
      {"plain RGB near a cube entry", RGB(150, 100, 55), 0xFFFFFFFF},
      {"plain RGB of a grey", RGB(134, 134, 134), RGB(128, 128, 128)},
      {"plain RGB of a static colour", RGB(255, 0, 0), RGB(255, 0, 0)},
      {"PALETTERGB", PALETTERGB(150, 100, 55), RGB(153, 102, 51)},
      {"PALETTEINDEX", PALETTEINDEX(121), RGB(153, 102, 51)},
  };
  for (const Case &c : cases) {
    COLORREF got[] = {Drawn(c.color), byPen(c.color), byPixel(c.color)};
    for (COLORREF g : got) {
      if (c.want == 0xFFFFFFFF) {
        EXPECT_TRUE(isStatic(g)) << c.what << ": " << std::hex << g;
        EXPECT_NE(g, RGB(153, 102, 51)) << c.what;
      } else {
        EXPECT_EQ(g, c.want) << c.what << ": " << std::hex << g;
      }
    }
  }
  EXPECT_TRUE(isStatic(GetNearestColor(dc_, RGB(150, 100, 55))));
  EXPECT_EQ(GetNearestColor(dc_, PALETTERGB(150, 100, 55)), RGB(153, 102, 51));
}

TEST_F(GdiPalette, DibPatternBrushOfPaletteIndexesDithers) {
  SelectPalette(dc_, palette_, FALSE);
  RealizePalette(dc_);
  // 8 x 8, 8 bits, 64 colours given as palette indexes: pixel value v uses
  // entry v, which names cube index v (v < 64).
  std::vector<BYTE> dib(40 + 64 * 2 + 64, 0);
  auto *h = reinterpret_cast<BITMAPINFOHEADER *>(dib.data());
  *h = {40, 8, 8, 1, 8, BI_RGB, 0, 0, 0, 64, 0};
  auto *table = reinterpret_cast<WORD *>(dib.data() + 40);
  for (int t = 0; t < 64; ++t) table[t] = static_cast<WORD>(t + 100);
  BYTE *px = dib.data() + 40 + 128;
  for (int i = 0; i < 64; ++i) px[i] = static_cast<BYTE>(i);
  HBRUSH brush = CreateDIBPatternBrushPt(dib.data(), DIB_PAL_COLORS);
  ASSERT_NE(brush, nullptr);
  RECT r{0, 0, 16, 16};
  FillRect(dc_, &r, brush);
  DeleteObject(brush);
  PALETTEENTRY e;
  // The first row of the bits is the pattern's bottom row (y = 7).
  for (int x = 0; x < 8; ++x) {
    GetPaletteEntries(palette_, 100 + x, 1, &e);
    EXPECT_EQ(GetPixel(dc_, x, 7), RGB(e.peRed, e.peGreen, e.peBlue)) << x;
    EXPECT_EQ(GetPixel(dc_, x + 8, 15), RGB(e.peRed, e.peGreen, e.peBlue)) << x;
  }
  GetPaletteEntries(palette_, 100 + 56, 1, &e);
  EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(e.peRed, e.peGreen, e.peBlue));
}

TEST_F(GdiPalette, StretchDibWithPaletteIndexes) {
  SelectPalette(dc_, palette_, FALSE);
  RealizePalette(dc_);
  struct {
    BITMAPINFOHEADER h;
    WORD idx[2];
  } bi{{40, 4, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {5, 230}};
  BYTE bits[4] = {0, 1, 1, 0};
  EXPECT_EQ(
      StretchDIBits(dc_, 0, 0, 4, 1, 0, 0, 4, 1, bits, reinterpret_cast<BITMAPINFO *>(&bi), DIB_PAL_COLORS, SRCCOPY),
      1);
  EXPECT_EQ(GetPixel(dc_, 0, 0), RGB(0, 0, 255));
  BYTE g = BYTE(14 * 255 / 19);
  EXPECT_EQ(GetPixel(dc_, 1, 0), RGB(g, g, g));
}

}  // namespace
