// GDI's aliased pixel rules on memory DCs: lines, rectangles, styled pens,
// hatches, fills, raster operations, stretching and clipping.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

struct LineCase {
  POINT a, b;
  int pixels;  // pixels drawn: the last one is left out
};

TEST(GdiLines, LastPixelIsNotDrawn) {
  const LineCase cases[] = {
      {{2, 5}, {12, 5}, 10},  {{12, 5}, {2, 5}, 10}, {{5, 2}, {5, 12}, 10},
      {{2, 2}, {12, 12}, 10}, {{2, 2}, {12, 6}, 10}, {{3, 3}, {3, 3}, 0},
  };
  for (const LineCase &c : cases) {
    Canvas cv(16, 16);
    MoveToEx(cv.dc(), c.a.x, c.a.y, nullptr);
    ASSERT_TRUE(LineTo(cv.dc(), c.b.x, c.b.y));
    EXPECT_EQ(cv.Count(kBlack), c.pixels) << cv.Art();
    if (c.pixels > 0) {
      EXPECT_EQ(cv.At(c.a.x, c.a.y), kBlack);
      EXPECT_EQ(cv.At(c.b.x, c.b.y), kWhite) << cv.Art();
    }
    POINT cur;
    GetCurrentPositionEx(cv.dc(), &cur);
    EXPECT_EQ(cur.x, c.b.x);
  }
}

TEST(GdiLines, PolylineSharesVerticesOnce) {
  // With XOR every pixel drawn twice would vanish: the joints must be drawn once.
  Canvas cv(16, 16);
  SetROP2(cv.dc(), R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 0, kWhite);
  Selected s(cv.dc(), pen);
  POINT pts[] = {{1, 1}, {10, 1}, {10, 10}, {1, 10}};
  Polyline(cv.dc(), pts, 4);
  EXPECT_EQ(cv.Count(kBlack), 27) << cv.Art();
}

TEST(GdiRectangles, BorderOnFirstAndLastRowsFillInside) {
  Canvas cv(24, 24);
  HBRUSH red = CreateSolidBrush(kRed);
  {
    Selected s(cv.dc(), red);
    ASSERT_TRUE(Rectangle(cv.dc(), 10, 10, 20, 20));
  }
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      COLORREF want = kWhite;
      if (x >= 10 && x <= 19 && y >= 10 && y <= 19) want = (x == 10 || x == 19 || y == 10 || y == 19) ? kBlack : kRed;
      ASSERT_EQ(cv.At(x, y), want) << x << "," << y << "\n" << cv.Art();
    }
}

TEST(GdiRectangles, WithoutPenOnePixelSmaller) {
  Canvas cv(24, 24);
  SelectObject(cv.dc(), GetStockObject(NULL_PEN));
  SelectObject(cv.dc(), GetStockObject(BLACK_BRUSH));
  Rectangle(cv.dc(), 10, 10, 20, 20);
  EXPECT_EQ(cv.Count(kBlack), 81);
  EXPECT_EQ(cv.At(10, 10), kBlack);
  EXPECT_EQ(cv.At(18, 18), kBlack);
  EXPECT_EQ(cv.At(19, 19), kWhite);
  // FillRect leaves out the right column and bottom row as well.
  cv.Fill(kWhite);
  RECT r{2, 2, 6, 5};
  FillRect(cv.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(cv.Count(kBlack), 12);
  // A system colour index + 1 stands for that colour's brush.
  RECT one{0, 0, 1, 1};
  EXPECT_EQ(FillRect(cv.dc(), &one, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOWTEXT + 1))), 1);
  EXPECT_EQ(cv.At(0, 0), GetSysColor(COLOR_WINDOWTEXT));
}

TEST(GdiPens, DashPatternsWithBackgroundMode) {
  struct Case {
    int style;
    std::vector<int> runs;  // on, off, on, ...
  } cases[] = {{PS_DASH, {18, 6, 18, 6}},
               {PS_DOT, {3, 3, 3, 3}},
               {PS_DASHDOT, {9, 6, 3, 6}},
               {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}}};
  for (const Case &c : cases) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
      Canvas cv(60, 3);
      SetBkMode(cv.dc(), mode);
      SetBkColor(cv.dc(), kGreen);
      HPEN pen = CreatePen(c.style, 1, kBlue);
      Selected s(cv.dc(), pen);
      MoveToEx(cv.dc(), 0, 1, nullptr);
      LineTo(cv.dc(), 59, 1);
      int x = 0;
      for (size_t i = 0; i < c.runs.size(); ++i)
        for (int k = 0; k < c.runs[i]; ++k, ++x) {
          COLORREF want = i % 2 == 0 ? kBlue : (mode == OPAQUE ? kGreen : kWhite);
          ASSERT_EQ(cv.At(x, 1), want) << "style " << c.style << " x " << x;
        }
    }
  }
}

TEST(GdiBrushes, HatchesLandOnTheBrushOriginGrid) {
  struct Case {
    int hatch;
    POINT origin;
    bool (*on)(int x, int y);
  } cases[] = {
      {HS_HORIZONTAL, {0, 3}, [](int, int y) { return (y - 3) % 8 == 0; }},
      {HS_VERTICAL, {5, 0}, [](int x, int) { return (x - 5) % 8 == 0; }},
      {HS_CROSS, {2, 2}, [](int x, int y) { return (x - 2) % 8 == 0 || (y - 2) % 8 == 0; }},
      {HS_FDIAGONAL, {0, 0}, [](int x, int y) { return (x - y + 64) % 8 == 0; }},
      {HS_BDIAGONAL, {0, 0}, [](int x, int y) { return (x + y) % 8 == 0; }},
      {HS_BDIAGONAL, {3, 0}, [](int x, int y) { return (x - 3 + y) % 8 == 0; }},
      {HS_DIAGCROSS, {1, 2}, [](int x, int y) { return (x - 1 - y + 2 + 64) % 8 == 0 || (x - 1 + y - 2) % 8 == 0; }},
  };
  // The gaps take the background colour in OPAQUE mode and are left alone
  // in TRANSPARENT mode.
  for (const Case &c : cases)
    for (int mode : {OPAQUE, TRANSPARENT}) {
      Canvas cv(24, 24);
      SetBkColor(cv.dc(), kGreen);
      SetBkMode(cv.dc(), mode);
      SetBrushOrgEx(cv.dc(), c.origin.x, c.origin.y, nullptr);
      HBRUSH b = CreateHatchBrush(c.hatch, kRed);
      RECT r{0, 0, 24, 24};
      FillRect(cv.dc(), &r, b);
      DeleteObject(b);
      std::vector<uint32_t> px = cv.Pixels();
      COLORREF gap = mode == OPAQUE ? kGreen : kWhite;
      for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
          ASSERT_EQ(px[static_cast<size_t>(y) * 24 + x], c.on(x, y) ? kRed : gap)
              << c.hatch << " mode " << mode << " " << x << "," << y;
    }
}

// Pattern brushes tile their image from the brush origin: a monochrome
// bitmap in the DC's text (0) and background (1) colours, a colour DIB as
// it is, a DIB of palette indexes through the DC's palette.
TEST(GdiBrushes, PatternsTileTheirImageInTheDcsColours) {
  const BYTE mono[] = {0x80, 0, 0x40, 0};  // 2 x 2: set at (0, 0) and (1, 1)
  struct PackedDib {
    BITMAPINFOHEADER h;
    uint8_t rest[8];
  };
  PackedDib rgb{{sizeof(BITMAPINFOHEADER), 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0}};
  PackedDib pal{{sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {1, 0, 2, 0, 0, 1, 0, 0}};
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 1, mono);
  struct Case {
    const char *what;
    HBRUSH brush;
    POINT origin;
    COLORREF (*at)(int x, int y);
  } cases[] = {
      {"monochrome", CreatePatternBrush(bitmap), {0, 0}, [](int x, int y) { return (x + y) % 2 ? kRed : kGreen; }},
      {"colour DIB",
       CreateDIBPatternBrushPt(&rgb, DIB_RGB_COLORS),
       {1, 0},
       [](int x, int) { return x % 2 ? kBlue : kRed; }},
      {"palette DIB",
       CreateDIBPatternBrushPt(&pal, DIB_PAL_COLORS),
       {0, 0},
       [](int x, int) { return x % 2 ? RGB(0, 128, 0) : RGB(128, 0, 0); }},
  };
  DeleteObject(bitmap);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.brush, nullptr);
    Canvas cv(8, 8);
    SetTextColor(cv.dc(), kRed);
    SetBkColor(cv.dc(), kGreen);
    SetBrushOrgEx(cv.dc(), c.origin.x, c.origin.y, nullptr);
    RECT r{0, 0, 8, 8};
    FillRect(cv.dc(), &r, c.brush);
    DeleteObject(c.brush);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(cv.At(x, y), c.at(x, y)) << x << "," << y;
  }
}

TEST(GdiPolygons, WindingAndAlternateDifferOnAStar) {
  POINT star[] = {{20, 2}, {31, 37}, {2, 15}, {38, 15}, {9, 37}};
  int filled[3] = {};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas cv(40, 40);
    SelectObject(cv.dc(), GetStockObject(NULL_PEN));
    SelectObject(cv.dc(), GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(cv.dc(), mode);
    Polygon(cv.dc(), star, 5);
    EXPECT_EQ(cv.At(20, 20), mode == WINDING ? kBlack : kWhite) << cv.Art();
    EXPECT_EQ(cv.At(20, 8), kBlack);  // a point of the star
    filled[mode] = cv.Count(kBlack);
  }
  EXPECT_GT(filled[WINDING], filled[ALTERNATE]);
}

TEST(GdiRop2, XorTwiceRestoresThePicture) {
  Canvas cv(32, 32);
  HBRUSH red = CreateSolidBrush(kRed);
  {
    Selected s(cv.dc(), red);
    Ellipse(cv.dc(), 3, 3, 25, 20);
  }
  std::vector<uint32_t> before = cv.Pixels();
  SetROP2(cv.dc(), R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 3, kBlue);
  Selected s(cv.dc(), pen);
  SelectObject(cv.dc(), GetStockObject(GRAY_BRUSH));
  for (int round = 0; round < 2; ++round) {
    POINT pts[] = {{1, 30}, {16, 2}, {30, 30}};
    Polyline(cv.dc(), pts, 3);
    Rectangle(cv.dc(), 5, 5, 28, 14);
    Ellipse(cv.dc(), 8, 8, 30, 30);
    if (round == 0) {
      EXPECT_NE(cv.Pixels(), before);
    }
  }
  EXPECT_EQ(cv.Pixels(), before);
}

// Ternary raster operations combine pattern, source and destination bit by
// bit, as their names say; the glyph operation 0xE20746 puts the pattern
// where the source is set and keeps the destination elsewhere.
TEST(GdiRop3, BlitsCombinePatternSourceAndDestination) {
  const COLORREF P = RGB(0xF0, 0x3C, 0x55), S[] = {RGB(0xCC, 0x0F, 0xFF), RGB(0, 0xFF, 0x33)},
                 D[] = {RGB(0xAA, 0x66, 0x00), RGB(0xFF, 0x81, 0x5A)};
  struct Case {
    const char *name;
    DWORD rop;
    uint32_t (*f)(uint32_t p, uint32_t s, uint32_t d);
  } cases[] = {
      {"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
      {"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
      {"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
      {"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
      {"NOTSRCERASE", NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
      {"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
      {"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
      {"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
      {"PATPAINT", PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
      {"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
      {"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
      {"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
      {"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
      {"glyph", 0xE20746, [](uint32_t p, uint32_t s, uint32_t d) { return (d & ~s) | (p & s); }},
  };
  Canvas src(2, 1);
  for (int i = 0; i < 2; ++i) SetPixel(src.dc(), i, 0, S[i]);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Canvas cv(2, 1);
    for (int i = 0; i < 2; ++i) SetPixel(cv.dc(), i, 0, D[i]);
    HBRUSH brush = CreateSolidBrush(P);
    Selected s(cv.dc(), brush);
    ASSERT_TRUE(BitBlt(cv.dc(), 0, 0, 2, 1, src.dc(), 0, 0, c.rop));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(cv.At(i, 0), c.f(P, S[i], D[i]) & 0xFFFFFF) << i;
  }
}

TEST(GdiDibs, StretchTwoByTwoToFourByFourGivesBlocks) {
  // Bottom-up: the first row in memory is the bottom row.
  uint32_t bits[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};  // red green / blue white
  BITMAPINFO bi = DibInfo(2, 2, 32);
  Canvas cv(6, 6, kBlack);
  EXPECT_EQ(StretchDIBits(cv.dc(), 1, 1, 4, 4, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      COLORREF want = y < 2 ? (x < 2 ? kBlue : kWhite) : (x < 2 ? kRed : kGreen);
      EXPECT_EQ(cv.At(1 + x, 1 + y), want) << x << "," << y;
    }
  EXPECT_EQ(cv.At(0, 0), kBlack);
  EXPECT_EQ(cv.At(5, 5), kBlack);
  // A negative destination width mirrors.
  cv.Fill(kBlack);
  StretchDIBits(cv.dc(), 4, 0, -4, 4, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(cv.At(0, 0), kWhite);
  EXPECT_EQ(cv.At(3, 3), kRed);
}

// StretchBlt takes the nearest source pixel; a negative extent on either
// side mirrors, and on both sides mirrors back.
TEST(GdiBlits, StretchBltMirrorsThroughNegativeExtents) {
  Canvas src(4, 3);
  auto colour = [](int x, int y) { return RGB(40 + 50 * x, 30 + 60 * y, 7 * (x + y)); };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(src.dc(), x, y, colour(x, y));
  struct Case {
    const char *what;
    int x, y, w, h, xs, ys, ws, hs;
    bool mirrorX, mirrorY;
  } cases[] = {
      {"plain", 0, 0, 8, 6, 0, 0, 4, 3, false, false},
      {"destination mirrored across", 8, 0, -8, 6, 0, 0, 4, 3, true, false},
      {"source mirrored across", 0, 0, 8, 6, 4, 0, -4, 3, true, false},
      {"source mirrored up and down", 0, 0, 8, 6, 0, 3, 4, -3, false, true},
      {"both sides mirrored", 8, 6, -8, -6, 4, 3, -4, -3, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Canvas cv(8, 6);
    ASSERT_TRUE(StretchBlt(cv.dc(), c.x, c.y, c.w, c.h, src.dc(), c.xs, c.ys, c.ws, c.hs, SRCCOPY));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        int sx = x / 2, sy = y / 2;
        if (c.mirrorX) sx = 3 - sx;
        if (c.mirrorY) sy = 2 - sy;
        ASSERT_EQ(cv.At(x, y), colour(sx, sy)) << x << "," << y;
      }
  }
}

// A copy onto the same bitmap, the way a window scrolls: every direction
// of overlap, sources partly off the bitmap, and a clip of two boxes. Each
// pixel inside the destination box and the clip takes the source pixel
// from before the copy when there is one; every other pixel stays. The
// plain copy moves whole rows; the same copy as the raster operation of
// source and a white pattern goes pixel by pixel, and gives the same.
TEST(GdiBlits, BitBltOntoItselfMovesThePixelsBeforeTheCopy) {
  constexpr int W = 12, H = 9;
  auto colour = [](int x, int y) { return RGB(10 + 20 * x, 5 + 25 * y, 3 * (x + 2 * y)); };
  struct Case {
    const char *what;
    int x, y, w, h, xs, ys;
    bool clipped;
  } cases[] = {
      {"down a row", 0, 1, W, H - 1, 0, 0, false},        {"up a row", 0, 0, W, H - 1, 0, 1, false},
      {"right and down", 2, 3, 8, 5, 0, 0, false},        {"left and up", 0, 0, 8, 5, 3, 2, false},
      {"from past the edges", 1, 1, 10, 7, -2, 4, false}, {"down through a clip of two boxes", 0, 2, W, 7, 0, 0, true},
      {"right along the rows", 3, 0, 9, H, 0, 0, false},  {"left along the rows", 0, 0, 9, H, 3, 0, false},
      {"right along the rows through a clip of two boxes", 4, 0, 8, H, 0, 0, true},
      {"left along the rows through a clip of two boxes", 0, 0, 8, H, 4, 0, true},
      {"up and left through a clip of two boxes", 0, 0, 10, 7, 2, 2, true},
  };
  for (const Case &c : cases)
    for (DWORD rop : {SRCCOPY, MERGECOPY}) {
      SCOPED_TRACE(testing::Message() << c.what << (rop == SRCCOPY ? " (plain copy)" : " (with a white pattern)"));
      Canvas cv(W, H);
      cv.Paint(colour);
      HRGN clip = c.clipped ? cv.ClipToBoxes({1, 0, 5, 6}, {7, 3, 11, 9}) : nullptr;
      HGDIOBJ brush = SelectObject(cv.dc(), GetStockObject(WHITE_BRUSH));
      ASSERT_TRUE(BitBlt(cv.dc(), c.x, c.y, c.w, c.h, cv.dc(), c.xs, c.ys, rop));
      SelectObject(cv.dc(), brush);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
          if (c.clipped) inside = inside && ((x >= 1 && x < 5 && y < 6) || (x >= 7 && x < 11 && y >= 3));
          int sx = x - c.x + c.xs, sy = y - c.y + c.ys;
          bool source = sx >= 0 && sx < W && sy >= 0 && sy < H;
          ASSERT_EQ(cv.At(x, y), inside && source ? colour(sx, sy) : colour(x, y)) << x << "," << y;
        }
      if (clip) {
        SelectClipRgn(cv.dc(), nullptr);
        DeleteObject(clip);
      }
    }
}

// A one-bit image, its canvas, and the clip rectangles its cases use.
struct OneBitImage {
  int width, height;
  std::vector<BYTE> bits;  // rows of whole words, as a DIB holds them
  int canvasWidth, canvasHeight;
  RECT clipBox, clipHole;
  int Stride() const { return (width + 31) / 32 * 4; }
};

enum OneBitSurface { kColour, kMono, kPaletteDisplay };
enum OneBitSetting {
  kNone,
  kClipBox,
  kClipHole,
  kWindowOrigin,
  kHatched,
  kNullBrush,
  kColours,
  kMirrored,
  kSwapped,    // the colour table white, then black
  kStretched,  // drawn one pixel wider than the part of the image
};
struct OneBitCase {
  OneBitSurface surface;
  OneBitSetting setting;
  int x, y, xs, ys;
  DWORD rop;
  bool topDown;
};

// Draws the image at its own size as a one-bit DIB and as the same image
// at 32 bits a pixel (which takes the general path of decoded pixels),
// onto a canvas of a pixel pattern, and expects the same pixels. With a
// part's width and height, only that much of the image from (xs, ys).
void ExpectOneBitAsItsColours(const OneBitImage &image, const OneBitCase &c, int partWidth = 0, int partHeight = 0) {
  const int kW = image.width, kH = image.height, cw = image.canvasWidth, ch = image.canvasHeight;
  const int ws = partWidth > 0 ? partWidth : kW, hs = partHeight > 0 ? partHeight : kH;
  SCOPED_TRACE(testing::Message() << kW << "x" << kH << " part " << ws << "x" << hs << " surface " << c.surface
                                  << " setting " << c.setting << " at " << c.x << "," << c.y << " from " << c.xs
                                  << "," << c.ys << " rop " << std::hex << c.rop << (c.topDown ? " top-down" : ""));
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } one{};
  one.h = DibInfo(kW, c.topDown ? -kH : kH, 1).bmiHeader;
  one.colors[0] = c.setting == kColours ? RGBQUAD{200, 30, 0, 0} : RGBQUAD{0, 0, 0, 0};
  one.colors[1] = c.setting == kColours ? RGBQUAD{10, 240, 90, 0} : RGBQUAD{255, 255, 255, 0};
  if (c.setting == kSwapped) std::swap(one.colors[0], one.colors[1]);
  // The same image, 32 bits a pixel.
  BITMAPINFO full = DibInfo(kW, one.h.biHeight, 32);
  std::vector<uint32_t> pixels(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const RGBQUAD &q = one.colors[(image.bits[static_cast<size_t>(image.Stride() * y + x / 8)] >> (7 - x % 8)) & 1];
      pixels[static_cast<size_t>(y) * kW + x] = (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
    }
  if (c.surface == kPaletteDisplay) ZrTestSetScreen(1024, 768, 96, 8, TRUE);
  auto draw = [&](const void *bits, const BITMAPINFO *info) {
    Canvas cv(cw, ch);
    HBITMAP mono = c.surface == kMono ? CreateBitmap(cw, ch, 1, 1, nullptr) : nullptr;
    HGDIOBJ old = mono ? SelectObject(cv.dc(), mono) : nullptr;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) SetPixel(cv.dc(), x, y, RGB(x * 6, y * 10, (x * y) & 0xFF));
    HBRUSH brush = c.setting == kHatched     ? CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 255))
                   : c.setting == kNullBrush ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                             : CreateSolidBrush(RGB(20, 200, 90));
    HGDIOBJ oldBrush = SelectObject(cv.dc(), brush);
    const RECT &box = image.clipBox, &hole = image.clipHole;
    if (c.setting == kClipBox) IntersectClipRect(cv.dc(), box.left, box.top, box.right, box.bottom);
    if (c.setting == kClipHole) ExcludeClipRect(cv.dc(), hole.left, hole.top, hole.right, hole.bottom);
    if (c.setting == kWindowOrigin) SetWindowOrgEx(cv.dc(), -2, 3, nullptr);
    // Mirrored: drawn from its right edge leftwards.
    const int x = c.setting == kMirrored ? c.x + ws : c.x;
    const int w = c.setting == kMirrored ? -ws : c.setting == kStretched ? ws + 1 : ws;
    EXPECT_EQ(StretchDIBits(cv.dc(), x, c.y, w, hs, c.xs, c.ys, ws, hs, bits, info, DIB_RGB_COLORS, c.rop), hs);
    SetWindowOrgEx(cv.dc(), 0, 0, nullptr);
    SelectClipRgn(cv.dc(), nullptr);
    std::vector<uint32_t> out;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) out.push_back(GetPixel(cv.dc(), x, y));
    DeleteObject(SelectObject(cv.dc(), oldBrush));
    if (mono) DeleteObject(SelectObject(cv.dc(), old));
    return out;
  };
  const std::vector<uint32_t> fromBits = draw(image.bits.data(), reinterpret_cast<const BITMAPINFO *>(&one));
  const std::vector<uint32_t> fromColours = draw(pixels.data(), &full);
  if (c.surface == kPaletteDisplay) ZrTestSetScreen(1024, 768, 96, 24, FALSE);
  for (size_t i = 0; i < fromBits.size(); ++i)
    if (fromBits[i] != fromColours[i]) {
      ADD_FAILURE() << "pixel " << i % cw << "," << i / cw << ": " << std::hex << fromBits[i] << " not "
                    << fromColours[i];
      break;
    }
}

// A one-bit DIB drawn at its own size gives the pixels that the same
// image as a 32-bit DIB gives, whatever the raster operation, brush,
// clip, mapping, surface and the part of the DIB drawn.
TEST(GdiDibs, AOneBitDibDrawsAsItsColoursDo) {
  OneBitImage image{13, 6, std::vector<BYTE>(4 * 6), 40, 24, {6, 6, 12, 9}, {5, 5, 9, 8}};
  for (int i = 0; i < 4 * 6; ++i) image.bits[static_cast<size_t>(i)] = static_cast<BYTE>((0x9D * (i + 1)) ^ (i << 3));
  image.bits[4] = image.bits[5] = 0xFF;  // a row of ink from edge to edge
  const OneBitCase cases[] = {
      {kColour, kNone, 3, 4, 0, 0, 0x00E20746, false},        {kColour, kNone, 3, 4, 0, 0, 0x00E20746, true},
      {kColour, kNone, 3, 4, 2, 1, 0x00E20746, false},        {kColour, kNone, 3, 4, 2, 1, 0x00E20746, true},
      {kColour, kNone, 3, 4, -3, -2, 0x00E20746, false},      {kColour, kNone, 3, 4, 9, 4, SRCCOPY, true},
      {kColour, kNone, -6, -3, 0, 0, 0x00E20746, false},      {kColour, kNone, 30, 17, 0, 0, SRCCOPY, false},
      {kColour, kNone, 3, 4, 0, 0, SRCCOPY, false},           {kColour, kNone, 3, 4, 0, 0, SRCAND, false},
      {kColour, kNone, 3, 4, 0, 0, SRCINVERT, false},         {kColour, kNone, 3, 4, 0, 0, NOTSRCERASE, false},
      {kColour, kNone, 3, 4, 0, 0, MERGECOPY, false},         {kColour, kNone, 3, 4, 0, 0, MERGEPAINT, false},
      {kColour, kNone, 3, 4, 0, 0, PATINVERT, false},         {kColour, kNone, 3, 4, 0, 0, 0x00B8074A, false},
      {kColour, kNone, 3, 4, 0, 0, 0x00690000, false},        {kColour, kClipBox, 3, 4, 0, 0, 0x00E20746, false},
      {kColour, kClipBox, 3, 4, 1, 2, SRCINVERT, true},       {kColour, kClipHole, 3, 4, 0, 0, 0x00E20746, false},
      {kColour, kClipHole, 3, 4, 0, 0, NOTSRCCOPY, false},    {kColour, kWindowOrigin, 3, 4, 0, 0, 0x00E20746, false},
      {kColour, kHatched, 3, 4, 0, 0, 0x00E20746, false},     {kColour, kNullBrush, 3, 4, 0, 0, 0x00E20746, false},
      {kColour, kNullBrush, 3, 4, 0, 0, SRCCOPY, false},      {kColour, kColours, 3, 4, 0, 0, 0x00E20746, false},
      {kColour, kColours, 3, 4, 1, 1, SRCPAINT, true},        {kMono, kNone, 3, 4, 0, 0, 0x00E20746, false},
      {kMono, kColours, 3, 4, 2, 0, SRCINVERT, false},        {kPaletteDisplay, kNone, 3, 4, 0, 0, 0x00E20746, false},
      {kPaletteDisplay, kColours, 3, 4, 0, 0, SRCCOPY, true},
  };
  for (const OneBitCase &c : cases) ExpectOneBitAsItsColours(image, c);
}

// The same for an image as wide as several bytes with blank rows above
// and below its ink, as a glyph's cell has, and set bits in the padding of
// its rows: whole bytes and the part of one at a row's end, ends at every
// bit of a byte (the source drawn from an odd column), rows passed over
// and cut by the clip, and ends at the surface's right edge (in its last
// row too, where a pixel past the edge lies past the surface).
TEST(GdiDibs, AWideOneBitDibWithBlankRowsDrawsAsItsColoursDo) {
  constexpr int kW = 45, kH = 12, kStride = 8;
  OneBitImage image{kW, kH, std::vector<BYTE>(kStride * kH), 64, 32, {9, 7, 40, 12}, {12, 5, 30, 9}};
  for (int row = 0; row < kH; ++row)
    for (int k = 0; k < kStride; ++k) {
      const bool blank = row < 3 || row >= kH - 2;  // memory rows: the bottom of a bottom-up image first
      const bool padding = k * 8 >= kW;
      BYTE b = static_cast<BYTE>((0x5B * (row * kStride + k + 3)) ^ (row << 2) ^ (k << 5));
      if (k == kW / 8) b = static_cast<BYTE>(b & ~(0xFF >> (kW % 8)));  // the padding bits of the last byte
      image.bits[static_cast<size_t>(row * kStride + k)] = padding ? 0xA5 : blank ? 0 : b;
    }
  for (int k = 0; k <= kW / 8; ++k) image.bits[static_cast<size_t>(5 * kStride + k)] = 0xFF;  // ink from edge to edge
  image.bits[static_cast<size_t>(6 * kStride)] = 0x80;  // a row of one pixel
  // The rows at the ends of the ink with ink only in their second word.
  for (int k = 0; k < 5; ++k) image.bits[static_cast<size_t>(3 * kStride + k)] = image.bits[9 * kStride + k] = 0;
  image.bits[3 * kStride + 4] = 0x21;
  image.bits[9 * kStride + 5] = 0x08;
  const OneBitCase cases[] = {
      {kColour, kNone, 2, 3, 0, 0, 0x00E20746, false},      {kColour, kNone, 2, 3, 0, 0, 0x00E20746, true},
      {kColour, kNone, 5, 4, 3, 0, 0x00E20746, false},      {kColour, kNone, 5, 4, 7, 2, 0x00E20746, true},
      {kColour, kNone, 5, 4, 11, 0, SRCCOPY, false},        {kColour, kNone, 5, 4, -5, -3, 0x00E20746, false},
      {kColour, kNone, 19, 20, 0, 0, 0x00E20746, false},    {kColour, kNone, 19, 20, 1, 0, SRCINVERT, false},
      {kColour, kNone, 25, 4, 0, 0, 0x00E20746, false},     {kColour, kNone, 25, 4, 6, 0, SRCCOPY, true},
      {kColour, kNone, 25, 20, 0, 0, SRCCOPY, false},       {kColour, kNone, 25, 22, 0, 0, 0x00E20746, true},
      {kColour, kNone, -7, -2, 0, 0, 0x00E20746, false},    {kColour, kNone, -9, 26, 2, 0, SRCAND, false},
      {kColour, kNone, 2, 3, 0, 0, SRCAND, false},          {kColour, kNone, 2, 3, 5, 0, NOTSRCCOPY, false},
      {kColour, kNone, 2, 3, 0, 0, MERGEPAINT, false},      {kColour, kNone, 2, 3, 0, 0, 0x00690000, false},
      {kColour, kNone, 2, 3, 0, 0, 0x00B8074A, false},      {kColour, kNone, 2, 3, 0, 0, PATINVERT, false},
      {kColour, kClipBox, 2, 3, 0, 0, 0x00E20746, false},   {kColour, kClipBox, 4, 1, 3, 0, 0x00E20746, true},
      {kColour, kClipBox, 2, 3, 1, 0, SRCINVERT, false},    {kColour, kClipHole, 2, 3, 0, 0, 0x00E20746, false},
      {kColour, kClipHole, 3, 2, 5, 1, SRCCOPY, true},      {kColour, kWindowOrigin, 2, 3, 3, 0, 0x00E20746, false},
      {kColour, kMirrored, 2, 3, 0, 0, 0x00E20746, false},  {kColour, kMirrored, 2, 3, 3, 0, SRCCOPY, true},
      {kColour, kColours, 2, 3, 0, 0, 0x00E20746, false},   {kColour, kColours, 19, 20, 2, 0, SRCPAINT, true},
      {kColour, kHatched, 2, 3, 0, 0, 0x00E20746, false},   {kMono, kNone, 2, 3, 0, 0, 0x00E20746, false},
      {kMono, kColours, 19, 20, 3, 0, SRCINVERT, false},    {kPaletteDisplay, kNone, 2, 3, 1, 0, 0x00E20746, false},
      {kPaletteDisplay, kColours, 19, 20, 0, 0, SRCCOPY, true},
  };
  for (const OneBitCase &c : cases) ExpectOneBitAsItsColours(image, c);
}

// Parts of an image up to a 32-bit word wide drawn in the glyph operation
// (the brush where a bit is set, the destination elsewhere), eight pixels
// at a time: parts of every width up to a word and just past it, from
// columns that start within a word and run into the next one, ending
// as near the surface's right edge as eight pixels written from the last
// column allow (in its last row too), nearer and at it, with runs of four
// and more blank rows at the ends and a blank row inside, through a clip
// of one rectangle and of several, on every kind of surface, and falling
// back for a table with the bits' meaning swapped, other colours, other
// operations, a hatched brush, a mirrored or stretched box.
TEST(GdiDibs, NarrowPartsOfAOneBitDibInTheGlyphOperationDrawAsTheirColoursDo) {
  constexpr int kW = 70, kH = 17, kStride = 12;
  OneBitImage image{kW, kH, std::vector<BYTE>(kStride * kH), 48, 30, {7, 6, 26, 12}, {9, 5, 14, 9}};
  for (int row = 0; row < kH; ++row)
    for (int k = 0; k < kStride; ++k) {
      const bool blank = row < 5 || row == 9 || row >= kH - 4;
      const BYTE b = static_cast<BYTE>((0x6D * (row * kStride + k + 1)) ^ (row << 3) ^ (k << 1));
      image.bits[static_cast<size_t>(row * kStride + k)] = k * 8 >= kW ? 0xC3 : blank ? 0 : b;
    }
  for (int k = 0; k < kStride; ++k) image.bits[static_cast<size_t>(7 * kStride + k)] = 0xFF;  // ink edge to edge
  image.bits[static_cast<size_t>(4 * kStride + 3)] = 0x01;  // one pixel, at the end of the first word
  image.bits[static_cast<size_t>(12 * kStride + 4)] = 0x80;  // one pixel, at the start of the second
  constexpr DWORD kGlyph = 0x00E20746;
  struct Part {
    int width, height;
    OneBitCase c;
  };
  const Part parts[] = {
      {1, kH, {kColour, kNone, 3, 4, 0, 0, kGlyph, false}},       {1, kH, {kColour, kNone, 3, 4, 31, 0, kGlyph, true}},
      {3, kH, {kColour, kNone, 3, 4, 30, 0, kGlyph, false}},      {4, kH, {kColour, kNone, 2, 4, 29, 0, kGlyph, true}},
      {5, kH, {kColour, kNone, 3, 4, 7, 0, kGlyph, false}},       {7, 9, {kColour, kNone, 3, 4, 27, 1, kGlyph, false}},
      {13, kH, {kColour, kNone, 3, 4, 0, 0, kGlyph, false}},      {13, kH, {kColour, kNone, 3, 4, 25, 0, kGlyph, true}},
      {17, 8, {kColour, kNone, 5, 2, 19, 2, kGlyph, true}},       {24, kH, {kColour, kNone, 3, 4, 8, 0, kGlyph, false}},
      {12, 12, {kColour, kNone, 3, 4, 20, 1, kGlyph, true}},      {13, 12, {kColour, kNone, 3, 4, 32, 4, kGlyph, false}},
      {12, 10, {kColour, kNone, 3, 4, 20, 0, kGlyph, true}},      {9, 10, {kColour, kNone, 3, 4, 2, 7, kGlyph, false}},
      {31, kH, {kColour, kNone, 3, 4, 1, 0, kGlyph, false}},      {31, kH, {kColour, kNone, 3, 4, 33, 0, kGlyph, true}},
      {32, kH, {kColour, kNone, 3, 4, 0, 0, kGlyph, false}},      {32, kH, {kColour, kNone, 3, 4, 32, 0, kGlyph, true}},
      {32, kH, {kColour, kNone, 3, 4, 11, 0, kGlyph, false}},     {32, kH, {kColour, kNone, 3, 4, 38, 0, kGlyph, false}},
      {33, kH, {kColour, kNone, 3, 4, 5, 0, kGlyph, false}},      {kW, kH, {kColour, kNone, -20, 4, 0, 0, kGlyph, true}},
      {13, kH, {kColour, kNone, -6, -3, 0, 0, kGlyph, false}},    {13, kH, {kColour, kNone, 3, 4, -4, -2, kGlyph, true}},
      {13, kH, {kColour, kNone, 35, 4, 20, 0, kGlyph, false}},    {13, kH, {kColour, kNone, 28, 4, 20, 0, kGlyph, true}},
      {13, kH, {kColour, kNone, 38, 4, 20, 0, kGlyph, false}},    {10, kH, {kColour, kNone, 38, 19, 3, 0, kGlyph, true}},
      {13, kH, {kColour, kNone, 29, 4, 20, 0, kGlyph, false}},    {13, 8, {kColour, kNone, 28, 22, 20, 0, kGlyph, true}},
      {13, 8, {kColour, kNone, 29, 22, 20, 0, kGlyph, true}},     {13, 5, {kColour, kNone, 28, 25, 19, 0, kGlyph, true}},
      {13, 5, {kColour, kNone, 29, 25, 19, 0, kGlyph, true}},
      {13, kH, {kColour, kClipBox, 3, 4, 25, 0, kGlyph, false}},  {13, kH, {kColour, kClipBox, 16, 1, 9, 0, kGlyph, true}},
      {13, kH, {kColour, kClipHole, 3, 4, 25, 0, kGlyph, false}}, {13, kH, {kColour, kWindowOrigin, 3, 4, 9, 0, kGlyph, true}},
      {13, kH, {kColour, kSwapped, 3, 4, 25, 0, kGlyph, false}},  {13, kH, {kColour, kColours, 3, 4, 25, 0, kGlyph, true}},
      {13, kH, {kColour, kHatched, 3, 4, 25, 0, kGlyph, false}},  {13, kH, {kColour, kNullBrush, 3, 4, 25, 0, kGlyph, false}},
      {13, kH, {kColour, kMirrored, 3, 4, 25, 0, kGlyph, false}}, {13, kH, {kColour, kStretched, 3, 4, 25, 0, kGlyph, true}},
      {13, kH, {kColour, kNone, 3, 4, 25, 0, SRCCOPY, false}},    {13, kH, {kColour, kNone, 3, 4, 25, 0, SRCPAINT, true}},
      {13, kH, {kColour, kNone, 3, 4, 25, 0, 0x00B8074A, false}}, {13, kH, {kMono, kNone, 3, 4, 25, 0, kGlyph, false}},
      {13, kH, {kMono, kSwapped, 3, 4, 25, 0, kGlyph, true}},     {13, kH, {kPaletteDisplay, kNone, 3, 4, 25, 0, kGlyph, false}},
  };
  for (const Part &part : parts) ExpectOneBitAsItsColours(image, part.c, part.width, part.height);
}

TEST(GdiDibs, BadHeadersAreRefused) {
  uint32_t bits[4] = {};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = 2;
  bi.bmiHeader.biPlanes = 1;
  Canvas cv(4, 4);
  for (int bc : {0, 3, 7, 33}) {
    bi.bmiHeader.biBitCount = static_cast<WORD>(bc);
    EXPECT_EQ(StretchDIBits(cv.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 0) << bc;
  }
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biWidth = 1 << 20;
  bi.bmiHeader.biHeight = 1 << 20;
  EXPECT_EQ(StretchDIBits(cv.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 0);
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = 2;
  bi.bmiHeader.biSize = 8;
  EXPECT_EQ(StretchDIBits(cv.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(cv.Count(kWhite), 16);
}

// Compressed bits are read only within the size their header gives; a
// compressed DIB without a size is refused by every call that reads it,
// and in a metafile's record too.
TEST(GdiDibs, CompressedDibsNeedTheirSize) {
  struct RleDib {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
    BYTE bits[8];
  } dib{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RLE8, 8, 0, 0, 2, 0},
        {{0, 0, 255, 0}, {255, 0, 0, 0}},
        {2, 0, 0, 0, 2, 1, 0, 1}};  // a row of index 0, a row of index 1, the end
  auto *info = reinterpret_cast<BITMAPINFO *>(&dib);
  for (DWORD size : {8u, 0u}) {
    SCOPED_TRACE(size);
    dib.h.biSizeImage = size;
    bool ok = size != 0;
    Canvas cv(4, 4);
    EXPECT_EQ(StretchDIBits(cv.dc(), 0, 0, 2, 2, 0, 0, 2, 2, dib.bits, info, DIB_RGB_COLORS, SRCCOPY) != 0, ok);
    EXPECT_EQ(cv.At(0, 1), ok ? kRed : kWhite);   // the bottom row: index 0
    EXPECT_EQ(cv.At(1, 0), ok ? kBlue : kWhite);  // the top row: index 1
    HBRUSH brush = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
    EXPECT_EQ(brush != nullptr, ok);
    if (brush) DeleteObject(brush);
    HBITMAP bitmap = CreateDIBitmap(cv.dc(), &dib.h, CBM_INIT, dib.bits, info, DIB_RGB_COLORS);
    EXPECT_EQ(bitmap != nullptr, ok);
    if (bitmap) {
      EXPECT_EQ(SetDIBits(cv.dc(), bitmap, 0, 2, dib.bits, info, DIB_RGB_COLORS), 2);
      DeleteObject(bitmap);
    }
  }
  // In a metafile: the record's header loses its size.
  dib.h.biSizeImage = 8;
  HDC m = CreateMetaFile(nullptr);
  StretchDIBits(m, 0, 0, 2, 2, 0, 0, 2, 2, dib.bits, info, DIB_RGB_COLORS, SRCCOPY);
  HMETAFILE mf = CloseMetaFile(m);
  std::vector<BYTE> bytes(GetMetaFileBitsEx(mf, 0, nullptr));
  GetMetaFileBitsEx(mf, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteMetaFile(mf);
  auto header = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const BYTE *>(&dib.h),
                            reinterpret_cast<const BYTE *>(&dib.h) + sizeof dib.h);
  ASSERT_NE(header, bytes.end());
  std::fill(header + 20, header + 24, 0);  // biSizeImage
  mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
  Canvas cv(4, 4);
  EXPECT_TRUE(PlayMetaFile(cv.dc(), mf));
  EXPECT_EQ(cv.Count(kWhite), 16);
  DeleteMetaFile(mf);
}

// Bit-field masks follow a 40-byte header and are fields at offset 40 of
// the larger headers; a header too short to hold them is refused.
TEST(GdiDibs, BitFieldMasksAreReadWhereTheHeaderKeepsThem) {
  // Two 16-bit pixels with 5-6-5 masks: pure red, then pure blue.
  const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  const BYTE pixels[4] = {0x00, 0xF8, 0x1F, 0x00};
  struct Case {
    DWORD headerSize;
    bool ok;
  } cases[] = {{40, true}, {108, true}, {124, true}, {44, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.headerSize);
    BITMAPINFOHEADER h{c.headerSize, 2, 1, 1, 16, BI_BITFIELDS, 4, 0, 0, 0, 0};
    std::vector<BYTE> dib(std::max<DWORD>(c.headerSize, 40), 0);
    memcpy(dib.data(), &h, sizeof h);
    if (c.headerSize == 40) dib.resize(52);
    if (c.headerSize >= 40) memcpy(dib.data() + 40, masks, std::min<size_t>(sizeof masks, dib.size() - 40));
    size_t bitsAt = dib.size();
    dib.insert(dib.end(), pixels, pixels + sizeof pixels);
    Canvas cv(2, 1);
    int drawn = StretchDIBits(cv.dc(), 0, 0, 2, 1, 0, 0, 2, 1, dib.data() + bitsAt,
                              reinterpret_cast<const BITMAPINFO *>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(drawn != 0, c.ok);
    EXPECT_EQ(cv.At(0, 0), c.ok ? kRed : kWhite);
    EXPECT_EQ(cv.At(1, 0), c.ok ? kBlue : kWhite);
    HBRUSH brush = CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
    EXPECT_EQ(brush != nullptr, c.ok);
    if (brush) DeleteObject(brush);
  }
}

// Draws on two 30 x 30 canvases, one clipped to `rect` and one to `rect`
// with the far pixel (29, 29) added, which is then no longer one rectangle
// and is walked through its spans; `prepare` sets each canvas up first,
// and the pen and brush it selects are deleted afterwards. The first pixel
// (the far one aside) where they differ, or "".
std::string ClipDifference(const RECT &rect, const std::function<void(HDC)> &prepare,
                           const std::function<void(HDC)> &draw) {
  Canvas box(30, 30), spans(30, 30);
  HRGN one = CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom), far = CreateRectRgn(29, 29, 30, 30);
  CombineRgn(far, far, one, RGN_OR);
  for (Canvas *cv : {&box, &spans}) {
    HGDIOBJ pen = GetCurrentObject(cv->dc(), OBJ_PEN), brush = GetCurrentObject(cv->dc(), OBJ_BRUSH);
    prepare(cv->dc());
    SelectClipRgn(cv->dc(), cv == &box ? one : far);
    draw(cv->dc());
    SelectClipRgn(cv->dc(), nullptr);
    if (HGDIOBJ mine = SelectObject(cv->dc(), pen); mine != pen) DeleteObject(mine);
    if (HGDIOBJ mine = SelectObject(cv->dc(), brush); mine != brush) DeleteObject(mine);
  }
  DeleteObject(one);
  DeleteObject(far);
  std::vector<uint32_t> a = box.Pixels(), b = spans.Pixels();
  b.back() = a.back();
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) {
      std::ostringstream out;
      out << k % 30 << "," << k / 30 << ": " << std::hex << b[k] << " not " << a[k];
      return out.str();
    }
  return "";
}

TEST(GdiClipping, EveryPrimitiveStopsAtTheClipRectangle) {
  Canvas src(8, 8, kRed);
  uint32_t bits[4] = {0, 0, 0, 0};
  BITMAPINFO bi = DibInfo(2, 2, 32);
  const std::function<void(HDC)> draws[] = {
      [](HDC dc) { MoveToEx(dc, 0, 0, nullptr), LineTo(dc, 30, 30); },
      [](HDC dc) { Rectangle(dc, 0, 0, 30, 30); },
      [](HDC dc) { Ellipse(dc, 0, 0, 30, 30); },
      [](HDC dc) { RoundRect(dc, 0, 0, 30, 30, 8, 8); },
      [](HDC dc) { Pie(dc, 0, 0, 30, 30, 30, 0, 0, 30); },
      [](HDC dc) { Chord(dc, 0, 0, 30, 30, 30, 0, 0, 30); },
      [](HDC dc) { Arc(dc, 0, 0, 30, 30, 30, 0, 0, 30); },
      [](HDC dc) {
        POINT p[] = {{0, 0}, {29, 3}, {10, 29}};
        Polygon(dc, p, 3);
      },
      [](HDC dc) { PatBlt(dc, 0, 0, 30, 30, BLACKNESS); },
      [](HDC dc) {
        RECT r{0, 0, 30, 30};
        InvertRect(dc, &r);
      },
      [](HDC dc) {
        SetPixel(dc, 2, 2, RGB(0, 0, 0));
        SetPixel(dc, 7, 7, RGB(0, 0, 0));
      },
      [&](HDC dc) { BitBlt(dc, 0, 0, 30, 30, src.dc(), 0, 0, SRCCOPY); },
      [&](HDC dc) { StretchDIBits(dc, 0, 0, 30, 30, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY); },
      [](HDC dc) {
        POINT p[] = {{0, 10}, {29, 8}, {2, 29}, {12, 0}};
        Polyline(dc, p, 4);
      },
      [](HDC dc) {
        POINT p[] = {{0, 0}, {29, 0}, {0, 29}, {29, 29}, {29, 12}, {12, 29}};
        INT counts[] = {3, 3};
        PolyPolygon(dc, p, counts, 2);
      },
      [](HDC dc) {
        RECT r{0, 0, 30, 30};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      },
      [](HDC dc) {
        RECT r{2, 2, 28, 28};
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RECT s{0, 0, 12, 12};
        FrameRect(dc, &s, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      },
      [&](HDC dc) { StretchBlt(dc, 0, 0, 30, 30, src.dc(), 0, 0, 4, 4, SRCCOPY); },
      [&](HDC dc) { SetDIBitsToDevice(dc, 4, 4, 2, 2, 0, 0, 0, 2, bits, &bi, DIB_RGB_COLORS); },
      [&](HDC dc) {
        BITMAPINFO big = DibInfo(16, 16, 32);
        std::vector<uint32_t> px(256, 0);
        SetDIBitsToDevice(dc, 0, 0, 16, 16, 0, 0, 0, 16, px.data(), &big, DIB_RGB_COLORS);
      },
      [](HDC dc) {
        // Styled pens walk curves and lines pixel by pixel, gaps included.
        Selected dot(dc, CreatePen(PS_DOT, 0, kRed));
        SetBkColor(dc, kBlack);
        Ellipse(dc, 0, 0, 30, 30);
        Pie(dc, 2, 2, 28, 28, 28, 2, 2, 28);
        MoveToEx(dc, 0, 9, nullptr);
        LineTo(dc, 30, 9);
      },
      [](HDC dc) {
        Selected hatch(dc, CreateHatchBrush(HS_DIAGCROSS, kRed));
        SetBkColor(dc, kBlack);
        Rectangle(dc, 0, 0, 30, 30);
      },
      [](HDC dc) {
        Selected font(dc, CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 1, 1, 0, 0, 0, 0, 0, "DejaVu Sans"));
        SetBkColor(dc, kBlack);
        TextOut(dc, 0, 0, "WMW", 3);
        SetTextAlign(dc, TA_BASELINE);
        TextOut(dc, 0, 28, "WMW", 3);
      },
      [](HDC dc) {
        Selected font(dc, CreateFont(-20, 0, 450, 450, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans"));
        SetBkColor(dc, kBlack);
        SetTextColor(dc, kRed);
        RECT r{0, 0, 30, 30};
        ExtTextOut(dc, 0, 25, ETO_OPAQUE, &r, "WW", 2, nullptr);
      },
  };
  for (size_t i = 0; i < std::size(draws); ++i) {
    Canvas cv(30, 30);
    HPEN pen = CreatePen(PS_SOLID, 3, kBlue);
    HBRUSH brush = CreateSolidBrush(kGreen);
    Selected sp(cv.dc(), pen), sb(cv.dc(), brush);
    IntersectClipRect(cv.dc(), 5, 5, 15, 15);
    draws[i](cv.dc());
    int inside = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        bool in = x >= 5 && x < 15 && y >= 5 && y < 15;
        if (!in) {
          ASSERT_EQ(cv.At(x, y), kWhite) << "draw " << i << " at " << x << "," << y << "\n" << cv.Art();
        }
        inside += in && cv.At(x, y) != kWhite;
      }
    EXPECT_GT(inside, 0) << "draw " << i << " drew nothing inside\n" << cv.Art();
  }
  // A clip of the rectangle and one far pixel is no longer one rectangle
  // and is walked through its spans: inside the rectangle it gives the
  // same pixels. (Not for the styled pens, whose patterns run along the
  // part of a curve inside the clip's box, which the far pixel moves.)
  const size_t styledPens = 20;
  for (size_t i = 0; i < std::size(draws); ++i) {
    if (i == styledPens) continue;
    auto prepare = [](HDC dc) {
      SelectObject(dc, CreatePen(PS_SOLID, 3, kBlue));
      SelectObject(dc, CreateSolidBrush(kGreen));
    };
    EXPECT_EQ(ClipDifference(RECT{5, 5, 15, 15}, prepare, draws[i]), "") << "draw " << i;
  }
}

// With the text mapping a point moves by the viewport origin less the
// window origin: polygons, poly-polygons and polylines drawn through moved
// origins give the pixels of the moved points drawn without them.
TEST(GdiMapping, TextMappingOriginsMoveEveryPoint) {
  struct Case {
    POINT window, viewport;
  } cases[] = {{{0, 0}, {0, 0}}, {{5, -3}, {0, 0}}, {{0, 0}, {-4, 6}}, {{-7, 4}, {2, 9}}, {{3, 3}, {3, 3}}};
  const POINT shape[] = {{4, 3}, {20, 6}, {14, 21}, {9, 12}, {2, 18}, {11, 9}, {17, 15}, {6, 25}};
  const INT counts[] = {5, 3};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.window.x << "," << c.window.y << " viewport " << c.viewport.x
                                    << "," << c.viewport.y);
    const int dx = c.viewport.x - c.window.x, dy = c.viewport.y - c.window.y;
    Canvas mapped(32, 32), moved(32, 32);
    std::vector<POINT> shifted;
    for (const POINT &q : shape) shifted.push_back({q.x + dx, q.y + dy});
    for (Canvas *cv : {&mapped, &moved}) {
      Selected pen(cv->dc(), CreatePen(PS_SOLID, 0, kRed)), brush(cv->dc(), CreateSolidBrush(kBlue));
      const POINT *points = shape;
      if (cv == &mapped) {
        SetWindowOrgEx(cv->dc(), c.window.x, c.window.y, nullptr);
        SetViewportOrgEx(cv->dc(), c.viewport.x, c.viewport.y, nullptr);
      } else {
        points = shifted.data();
      }
      PolyPolygon(cv->dc(), points, counts, 2);
      Polygon(cv->dc(), points + 5, 3);
      Polyline(cv->dc(), points, 8);
    }
    EXPECT_EQ(mapped.Pixels(), moved.Pixels()) << mapped.Art() << "\n" << moved.Art();
  }
}

// Cosmetic lines in every direction, polylines and polygons of steps of
// one pixel or none as the outlines of curves have, and of long steps
// from far outside the clip, with raster
// operations that read the destination or not, through a clip of one
// rectangle and through the same rectangle with one far pixel added: the
// same pixels in the rectangle.
TEST(GdiClipping, CosmeticLinesGiveTheSamePixelsThroughAnyClip) {
  std::vector<POINT> curve;
  for (int k = 0; k < 24; ++k) curve.push_back({7 + k / 2, 19 - (k * k) / 80});
  curve.push_back({19, 5});
  for (int k = 0; k < 20; ++k) curve.push_back({19 - k / 3, 5 + k / 2});
  const std::function<void(HDC)> figures[] = {
      [](HDC dc) {
        for (int k = 0; k < 28; k += 3) {
          const POINT ends[] = {{k, 0}, {29, k}, {29 - k, 29}, {0, 29 - k}};
          for (const POINT &e : ends) {
            MoveToEx(dc, 13, 14, nullptr);
            LineTo(dc, e.x, e.y);
          }
        }
        POINT star[] = {{2, 2}, {27, 9}, {6, 26}, {18, 1}, {25, 24}};
        Polyline(dc, star, 5);
      },
      [&](HDC dc) { Polyline(dc, curve.data(), static_cast<int>(curve.size())); },
      [&](HDC dc) { Polygon(dc, curve.data(), static_cast<int>(curve.size())); },
      [](HDC dc) {
        // Steps of some hundred pixels from far outside, as long as a
        // short step may be and one pixel longer, both ways.
        POINT far[] = {{-243, 9}, {13, 14}, {11, 275}, {8, 19}, {-239, 27}, {18, 7}, {274, -93}, {-243, 22}};
        Polyline(dc, far, static_cast<int>(std::size(far)));
        Polygon(dc, far + 1, 6);
      },
  };
  const int rops[] = {R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MERGEPEN, R2_MASKNOTPEN, R2_WHITE};
  for (size_t f = 0; f < std::size(figures); ++f)
    for (int rop : rops) {
      auto prepare = [rop](HDC dc) {
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 30; ++x) SetPixel(dc, x, y, RGB(x * 8, y * 8, 90));
        SelectObject(dc, CreatePen(PS_SOLID, 0, RGB(200, 40, 120)));
        SelectObject(dc, CreateSolidBrush(RGB(10, 90, 250)));
        SetROP2(dc, rop);
      };
      EXPECT_EQ(ClipDifference(RECT{5, 4, 21, 23}, prepare, figures[f]), "") << "figure " << f << " rop " << rop;
    }
}

}  // namespace

namespace {

// Coordinates at the ends of the 32-bit range: every call returns at once,
// draws only inside the bitmap and nothing overflows.
TEST(GdiHostileInput, HugeCoordinatesAreClippedNotWalked) {
  const int big = 2000000000;
  Canvas cv(16, 16);
  HPEN wide = CreatePen(PS_SOLID, 5, kBlue);
  Selected s(cv.dc(), wide);
  uint32_t bits[4] = {};
  BITMAPINFO bi = DibInfo(2, 2, 32);
  MoveToEx(cv.dc(), -big, -big, nullptr);
  LineTo(cv.dc(), big, big);
  Rectangle(cv.dc(), -big, -big, big, big);
  Ellipse(cv.dc(), -big, -big, big, big);
  RoundRect(cv.dc(), -big, -big, big, big, big, big);
  Pie(cv.dc(), -big, -big, big, big, big, 0, 0, -big);
  POINT tri[] = {{-big, -big}, {big, 0}, {0, big}};
  Polygon(cv.dc(), tri, 3);
  StretchDIBits(cv.dc(), -big, -big, big, big, 0, 0, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY);
  PatBlt(cv.dc(), -big, -big, big, big, PATINVERT);
  SetMapMode(cv.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(cv.dc(), 1, 1, nullptr);
  SetViewportExtEx(cv.dc(), big, big, nullptr);
  Ellipse(cv.dc(), -3, -3, 3, 3);
  HPEN dash = CreatePen(PS_DASH, 0, kRed);
  SelectObject(cv.dc(), dash);
  MoveToEx(cv.dc(), 0, 0, nullptr);
  LineTo(cv.dc(), big, 1);
  SelectObject(cv.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(dash);
  SetMapMode(cv.dc(), MM_TEXT);
  EXPECT_LT(cv.Count(kWhite), 16 * 16);
  HFONT font = CreateFont(big, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, "DejaVu Sans");
  HGDIOBJ old = SelectObject(cv.dc(), font);
  TextOut(cv.dc(), 0, 0, "W", 1);
  GLYPHMETRICS gm;
  MAT2 id{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GetGlyphOutline(cv.dc(), 'W', GGO_BITMAP, &gm, 0, nullptr, &id);
  SelectObject(cv.dc(), old);
  DeleteObject(font);
  // A header promising more pixels than anyone could have is refused.
  BITMAPINFO huge = DibInfo(1 << 15, 1 << 15, 32);
  EXPECT_EQ(StretchDIBits(cv.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, &huge, DIB_RGB_COLORS, SRCCOPY), 0);
}

// A flat ellipse (one pixel wide) with its start far off along the flat
// side: the pie's edge stays in the ellipse's column, for every kind of
// curve, instead of running out of the coordinate range.
TEST(GdiHostileInput, AFlatPiesEdgeStaysInItsBox) {
  const int far = 2000000000;
  const std::function<void(HDC)> draws[] = {
      [](HDC dc) { Pie(dc, 10, 0, 11, 40, far, 20, 10, 0); },
      [](HDC dc) { Chord(dc, 10, 0, 11, 40, far, 20, 10, 0); },
      [](HDC dc) { Arc(dc, 10, 0, 11, 40, far, 20, 10, 0); },
      [](HDC dc) { Pie(dc, 0, 10, 40, 11, 20, far, 0, 10); },
  };
  for (size_t i = 0; i < std::size(draws); ++i) {
    SCOPED_TRACE(i);
    Canvas cv(48, 48);
    draws[i](cv.dc());
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x)
        if (cv.At(x, y) != kWhite) {
          bool inBox = i < 3 ? x >= 9 && x <= 11 && y <= 40 : y >= 9 && y <= 11 && x <= 40;
          EXPECT_TRUE(inBox) << "ink at " << x << "," << y;
        }
  }
}

}  // namespace
