// Curves, wide pens, regions, clip regions and ScrollDC.

#include <gtest/gtest.h>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

RECT InkBox(const Canvas &cv, COLORREF ground = kWhite) {
  RECT r{cv.width(), cv.height(), -1, -1};
  for (int y = 0; y < cv.height(); ++y)
    for (int x = 0; x < cv.width(); ++x)
      if (cv.At(x, y) != ground) {
        r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x), r.bottom = std::max<LONG>(r.bottom, y);
      }
  return r;
}

TEST(GdiCurves, EllipseFillsItsBoxSymmetrically) {
  Canvas cv(16, 16);
  HBRUSH red = CreateSolidBrush(kRed);
  Selected s(cv.dc(), red);
  Ellipse(cv.dc(), 2, 2, 13, 13);
  RECT box = InkBox(cv);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.right, 12);  // the right column and bottom row are left out
  EXPECT_EQ(box.bottom, 12);
  EXPECT_EQ(cv.At(7, 7), kRed);
  EXPECT_EQ(cv.At(2, 7), kBlack);
  EXPECT_EQ(cv.At(2, 2), kWhite);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      ASSERT_EQ(cv.At(x, y), cv.At(14 - x, y)) << cv.Art();
      ASSERT_EQ(cv.At(x, y), cv.At(y, x));
    }
  // Without a pen the shape is one pixel smaller.
  cv.Fill(kWhite);
  SelectObject(cv.dc(), GetStockObject(NULL_PEN));
  Ellipse(cv.dc(), 2, 2, 13, 13);
  box = InkBox(cv);
  EXPECT_EQ(box.right, 11);
  EXPECT_EQ(box.bottom, 11);
}

TEST(GdiCurves, PieChordAndArcKeepToTheirAngles) {
  // From east counter-clockwise to north: the upper right quarter.
  Canvas pie(22, 22), chord(22, 22), arc(22, 22);
  for (Canvas *cv : {&pie, &chord, &arc}) SelectObject(cv->dc(), GetStockObject(BLACK_BRUSH));
  Pie(pie.dc(), 0, 0, 21, 21, 21, 10, 10, 0);
  Chord(chord.dc(), 0, 0, 21, 21, 21, 10, 10, 0);
  Arc(arc.dc(), 0, 0, 21, 21, 21, 10, 10, 0);
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 22; ++x) {
      bool quarter = x >= 10 && y <= 10;
      if (!quarter) {
        ASSERT_EQ(pie.At(x, y), kWhite) << x << "," << y << "\n" << pie.Art();
        ASSERT_EQ(chord.At(x, y), kWhite) << x << "," << y << "\n" << chord.Art();
        ASSERT_EQ(arc.At(x, y), kWhite) << x << "," << y << "\n" << arc.Art();
      }
    }
  EXPECT_EQ(pie.At(12, 8), kBlack);    // inside the sector near the centre
  EXPECT_EQ(chord.At(12, 8), kWhite);  // cut off by the chord
  EXPECT_EQ(chord.At(16, 4), kBlack);
  EXPECT_EQ(arc.At(16, 4), kWhite);  // an arc has no inside
  EXPECT_EQ(arc.At(20, 10), kBlack);
  EXPECT_EQ(arc.At(10, 0), kBlack);
}

TEST(GdiCurves, RoundRectRoundsItsCorners) {
  Canvas cv(24, 24);
  RoundRect(cv.dc(), 2, 2, 22, 22, 10, 10);
  EXPECT_EQ(cv.At(2, 2), kWhite);
  EXPECT_EQ(cv.At(12, 2), kBlack);
  EXPECT_EQ(cv.At(2, 12), kBlack);
  EXPECT_EQ(cv.At(21, 12), kBlack);
  EXPECT_EQ(cv.At(22, 12), kWhite);
}

// Cosmetic styled pens walk curves with their dash patterns: the dots
// land on the solid outline, about half of it for PS_DOT, and opaque gaps
// fill exactly the rest.
TEST(GdiCurves, StyledPensFollowTheirPatternsAlongCurves) {
  enum { kEllipse, kRoundRect, kArc };
  for (int shape : {kEllipse, kRoundRect, kArc}) {
    SCOPED_TRACE(shape);
    auto draw = [&](const Canvas &cv) {
      SelectObject(cv.dc(), GetStockObject(NULL_BRUSH));
      if (shape == kEllipse) Ellipse(cv.dc(), 2, 2, 38, 30);
      if (shape == kRoundRect) RoundRect(cv.dc(), 2, 2, 38, 30, 14, 10);
      if (shape == kArc) Arc(cv.dc(), 2, 2, 38, 30, 38, 16, 2, 16);  // the upper half
    };
    Canvas solid(40, 32), dotted(40, 32), opaque(40, 32);
    draw(solid);
    HPEN dot = CreatePen(PS_DOT, 1, kRed), dot2 = CreatePen(PS_DOT, 1, kRed);
    HGDIOBJ old1 = SelectObject(dotted.dc(), dot), old2 = SelectObject(opaque.dc(), dot2);
    SetBkMode(dotted.dc(), TRANSPARENT);
    SetBkColor(opaque.dc(), kGreen);
    draw(dotted);
    draw(opaque);
    int outline = 0, dots = 0, gaps = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 40; ++x) {
        bool on = solid.At(x, y) == kBlack;
        outline += on;
        if (dotted.At(x, y) == kRed) {
          ++dots;
          ASSERT_TRUE(on) << x << "," << y << "\n" << dotted.Art();
        } else {
          ASSERT_EQ(dotted.At(x, y), kWhite) << x << "," << y;
        }
        ASSERT_EQ(opaque.At(x, y) == kRed, dotted.At(x, y) == kRed) << x << "," << y;
        gaps += opaque.At(x, y) == kGreen;
      }
    EXPECT_EQ(dots + gaps, outline) << opaque.Art();
    EXPECT_GT(dots, outline * 4 / 10) << dotted.Art();
    EXPECT_LT(dots, outline * 6 / 10) << dotted.Art();
    // An arc's pattern starts with ink at its starting point.
    if (shape == kArc) {
      int x = 39, y = 15;
      while (x > 0 && solid.At(x, y) != kBlack) --x;
      EXPECT_EQ(dotted.At(x, y), kRed) << x << "\n" << dotted.Art();
    }
    SelectObject(dotted.dc(), old1);
    SelectObject(opaque.dc(), old2);
    DeleteObject(dot);
    DeleteObject(dot2);
  }
  // A pen wider than one pixel draws solid.
  Canvas solid(40, 32), wide(40, 32);
  HPEN w2 = CreatePen(PS_SOLID, 2, kBlack), d2 = CreatePen(PS_DOT, 2, kBlack);
  {
    Selected a(solid.dc(), w2), b(wide.dc(), d2);
    Ellipse(solid.dc(), 2, 2, 38, 30);
    Ellipse(wide.dc(), 2, 2, 38, 30);
  }
  EXPECT_EQ(solid.Pixels(), wide.Pixels());
}

TEST(GdiPens, WidePensAreCentredInsideFrameKeepsInside) {
  struct Case {
    int style;
    int firstInk, lastInk;  // columns of the left border
  } cases[] = {{PS_SOLID, 9, 11}, {PS_INSIDEFRAME, 10, 12}};
  for (const Case &c : cases) {
    Canvas cv(40, 40);
    HPEN pen = CreatePen(c.style, 3, kBlue);
    Selected s(cv.dc(), pen);
    Rectangle(cv.dc(), 10, 10, 30, 30);
    for (int x = 7; x < 15; ++x)
      EXPECT_EQ(cv.At(x, 20), (x >= c.firstInk && x <= c.lastInk) ? kBlue : kWhite) << c.style << " x " << x;
  }
}

TEST(GdiRegions, CombineModes) {
  struct Case {
    int mode, area, kind;
  } cases[] = {{RGN_AND, 25, SIMPLEREGION},
               {RGN_OR, 175, COMPLEXREGION},
               {RGN_XOR, 150, COMPLEXREGION},
               {RGN_DIFF, 75, COMPLEXREGION},
               {RGN_COPY, 100, SIMPLEREGION}};
  for (const Case &c : cases) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    int area = 0;
    for (int y = -1; y < 16; ++y)
      for (int x = -1; x < 16; ++x) area += PtInRegion(d, x, y) ? 1 : 0;
    EXPECT_EQ(area, c.area) << c.mode;
    DeleteObject(a), DeleteObject(b), DeleteObject(d);
  }
  HRGN e = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(e, e, nullptr, RGN_AND), ERROR);
  RECT box;
  EXPECT_EQ(GetRgnBox(e, &box), NULLREGION);
  DeleteObject(e);
}

TEST(GdiRegions, ClipRegionsShapeAndHoleTheDrawing) {
  Canvas cv(20, 20);
  HRGN ell = CreateEllipticRgn(0, 0, 20, 20);
  EXPECT_EQ(SelectClipRgn(cv.dc(), ell), COMPLEXREGION);
  DeleteObject(ell);  // the DC keeps a copy
  ExcludeClipRect(cv.dc(), 8, 8, 12, 12);
  RECT all{0, 0, 20, 20};
  FillRect(cv.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(cv.At(0, 0), kWhite);
  EXPECT_EQ(cv.At(10, 10), kWhite);
  EXPECT_EQ(cv.At(4, 10), kBlack);
  RECT box;
  EXPECT_EQ(GetClipBox(cv.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_FALSE(PtVisible(cv.dc(), 10, 10));
  SelectClipRgn(cv.dc(), nullptr);
  EXPECT_TRUE(PtVisible(cv.dc(), 10, 10));
  // The clip box is in logical units.
  SetWindowOrgEx(cv.dc(), 100, 0, nullptr);
  GetClipBox(cv.dc(), &box);
  EXPECT_EQ(box.left, 100);
}

TEST(GdiScroll, ScrollDcMovesPixelsAndNamesTheUncoveredStrip) {
  Canvas cv(10, 10);
  SetPixel(cv.dc(), 2, 5, kRed);
  RECT update{};
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_TRUE(ScrollDC(cv.dc(), 0, -3, nullptr, nullptr, rgn, &update));
  EXPECT_EQ(cv.At(2, 2), kRed);
  EXPECT_EQ(update.top, 7);
  EXPECT_EQ(update.bottom, 10);
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 10);
  EXPECT_TRUE(PtInRegion(rgn, 5, 8));
  DeleteObject(rgn);
}

// ScrollDC moves each pixel of the scroll rectangle (within the DC's
// clip) by the offset, where it lands inside the clip rectangle and the
// DC's clip, taking the pixel from before the move: every direction of
// overlap, along a row as well, a DC clip of two boxes side by side that
// cuts the rows into spans reading each other's pixels, and one of two
// stacked boxes of different widths whose bands read each other's rows.
// Every other pixel stays.
TEST(GdiScroll, ScrollDcMovesEachPixelFromBeforeTheMove) {
  constexpr int W = 12, H = 9;
  auto colour = [](int x, int y) { return RGB(10 + 20 * x, 5 + 25 * y, 3 * (x + 2 * y)); };
  const RECT sideBySide[2] = {{0, 0, 5, 6}, {7, 1, 12, 9}}, stacked[2] = {{0, 0, 6, 4}, {0, 4, 12, 9}};
  struct Case {
    const char *what;
    int dx, dy;
    bool scrollRect, clipRect;
    const RECT *boxes;  // the DC's clip, or null
  } cases[] = {
      {"up a row", 0, -1, false, false, nullptr},
      {"down a row", 0, 1, false, false, nullptr},
      {"up two rows inside a rectangle", 0, -2, true, false, nullptr},
      {"down a row inside a rectangle, clipped", 0, 1, true, true, nullptr},
      {"left a column", -1, 0, false, false, nullptr},
      {"right three columns", 3, 0, false, false, nullptr},
      {"right along rows cut by a clip of two boxes", 3, 0, false, false, sideBySide},
      {"left along rows cut by a clip of two boxes", -3, 0, true, false, sideBySide},
      {"down and right through a clip of two boxes", 2, 1, false, true, sideBySide},
      {"up and left through a clip of two boxes", -2, -3, true, true, sideBySide},
      {"down a row through stacked boxes", 0, 1, false, false, stacked},
      {"down three rows through stacked boxes", 0, 3, false, false, stacked},
      {"down two rows inside a rectangle through stacked boxes", 0, 2, true, false, stacked},
      {"up a row through stacked boxes", 0, -1, false, false, stacked},
      {"up three rows through stacked boxes", 0, -3, false, false, stacked},
      {"left two columns through stacked boxes", -2, 0, false, false, stacked},
      {"right two columns through stacked boxes", 2, 0, false, false, stacked},
      {"down and left through stacked boxes, clipped", -1, 2, false, true, stacked},
  };
  const RECT scroll = {1, 1, 11, 8}, limit = {0, 2, 10, 9};
  auto inside = [](const RECT &r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Canvas cv(W, H);
    cv.Paint(colour);
    const std::vector<uint32_t> before = cv.Pixels();
    HRGN clip = c.boxes ? cv.ClipToBoxes(c.boxes[0], c.boxes[1]) : nullptr;
    ASSERT_TRUE(ScrollDC(cv.dc(), c.dx, c.dy, c.scrollRect ? &scroll : nullptr, c.clipRect ? &limit : nullptr,
                         nullptr, nullptr));
    auto inClip = [&](int x, int y) {
      if (x < 0 || x >= W || y < 0 || y >= H) return false;
      return !c.boxes || inside(c.boxes[0], x, y) || inside(c.boxes[1], x, y);
    };
    auto was = [&](int x, int y) { return before[static_cast<size_t>(y) * W + x]; };
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int sx = x - c.dx, sy = y - c.dy;
        const bool lands = inClip(x, y) && (!c.clipRect || inside(limit, x, y));
        const bool moves = inClip(sx, sy) && (!c.scrollRect || inside(scroll, sx, sy));
        ASSERT_EQ(cv.At(x, y), lands && moves ? was(sx, sy) : was(x, y)) << x << "," << y;
      }
    if (clip) {
      SelectClipRgn(cv.dc(), nullptr);
      DeleteObject(clip);
    }
  }
}

}  // namespace
