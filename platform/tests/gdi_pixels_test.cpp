// GDI's aliased pixel rules on memory DCs: lines, rectangles, styled pens,
// hatches, fills, raster operations, stretching and clipping.

#include <gtest/gtest.h>

#include <functional>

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
  };
  for (const Case &c : cases) {
    Canvas cv(24, 24);
    SetBkColor(cv.dc(), kGreen);
    SetBrushOrgEx(cv.dc(), c.origin.x, c.origin.y, nullptr);
    HBRUSH b = CreateHatchBrush(c.hatch, kRed);
    RECT r{0, 0, 24, 24};
    FillRect(cv.dc(), &r, b);
    DeleteObject(b);
    for (int y = 8; y < 24; ++y)
      for (int x = 8; x < 24; ++x)
        ASSERT_EQ(cv.At(x, y), c.on(x, y) ? kRed : kGreen) << c.hatch << " " << x << "," << y;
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

}  // namespace
