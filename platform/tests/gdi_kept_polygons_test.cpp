// Small polygons drawn again, as a text's glyphs are, take the pixels kept
// from their earlier drawing moved to their new place: every pixel after
// every drawing against the same drawings made from the points each time
// (ZrTestKeepPolygonPixels off). The drawings: random small rings, each
// drawn several times at other places in both fill modes; an o, a
// self-crossing star and overlapping squares, whose fill modes differ;
// rings of repeated points, lines and rings that do not move; shapes of
// the same points in other counts of rings, and shapes that differ from
// another in one point only; places that touch and cross the edges of
// the clip, through the whole canvas and a smaller rectangle, with a
// moved window origin; colours of pen and brush given in other forms;
// and tall shapes at the edge of the rows a polygon's first point
// reaches, and the widest and tallest kept.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

using Ring = std::vector<POINT>;

struct Shape {
  std::string what;
  std::vector<Ring> rings;
};

struct Drawing {
  size_t shape;
  LONG dx, dy;
  int fillMode;
  COLORREF pen, brush;
  bool clipped, movedOrigin;
};

// Pseudo-random numbers, the same on every run.
struct Random {
  uint32_t seed;
  int Below(int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  }
};

void Noise(const Canvas &cv, uint32_t seed) {
  std::vector<uint32_t> bits(static_cast<size_t>(cv.width()) * cv.height());
  for (uint32_t &p : bits) {
    seed = seed * 1664525u + 1013904223u;
    p = (seed >> 8) & 0xFFFFFF;
  }
  BITMAPINFO bi = DibInfo(cv.width(), -cv.height(), 32);
  SetDIBits(cv.dc(), cv.bitmap(), 0, static_cast<UINT>(cv.height()), bits.data(), &bi, DIB_RGB_COLORS);
}

// Every pixel after each drawing, with polygons' pixels kept or not.
std::vector<std::vector<uint32_t>> Draw(int width, int height, const std::vector<Shape> &shapes,
                                        const std::vector<Drawing> &drawings, bool keep) {
  ZrTestKeepPolygonPixels(keep ? TRUE : FALSE);
  Canvas cv(width, height);
  Noise(cv, 5);
  std::vector<std::vector<uint32_t>> out;
  for (const Drawing &d : drawings) {
    std::vector<POINT> points;
    std::vector<INT> counts;
    for (const Ring &ring : shapes[d.shape].rings) {
      for (POINT q : ring) points.push_back({q.x + d.dx, q.y + d.dy});
      counts.push_back(static_cast<INT>(ring.size()));
    }
    SaveDC(cv.dc());
    if (d.clipped) {
      HRGN r = CreateRectRgn(7, 5, width - 9, height - 6);
      SelectClipRgn(cv.dc(), r);
      DeleteObject(r);
    }
    if (d.movedOrigin) {
      // The points drawn one unit left and two up of where they are given.
      SetWindowOrgEx(cv.dc(), 1, 2, nullptr);
      for (POINT &q : points) q = POINT{q.x + 1, q.y + 2};
    }
    SetPolyFillMode(cv.dc(), d.fillMode);
    Selected pen(cv.dc(), CreatePen(PS_SOLID, 0, d.pen));
    Selected brush(cv.dc(), CreateSolidBrush(d.brush));
    EXPECT_TRUE(PolyPolygon(cv.dc(), points.data(), counts.data(), static_cast<int>(counts.size())));
    RestoreDC(cv.dc(), -1);
    out.push_back(cv.Pixels());
  }
  ZrTestKeepPolygonPixels(TRUE);
  return out;
}

void ExpectSame(int width, int height, const std::vector<Shape> &shapes, const std::vector<Drawing> &drawings) {
  const auto kept = Draw(width, height, shapes, drawings, true), drawn = Draw(width, height, shapes, drawings, false);
  ASSERT_EQ(kept.size(), drawn.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const Drawing &d = drawings[i];
    for (size_t k = 0; k < kept[i].size(); ++k)
      ASSERT_EQ(kept[i][k], drawn[i][k]) << "drawing " << i << ": " << shapes[d.shape].what << " moved by " << d.dx
                                         << "," << d.dy << ", fill mode " << d.fillMode
                                         << (d.clipped ? ", clipped" : "") << (d.movedOrigin ? ", moved origin" : "")
                                         << ", at " << k % width << "," << k / width;
  }
}

TEST(GdiKeptPolygons, RepeatedPolygonsGiveThePixelsDrawnFromTheirPoints) {
  constexpr int kW = 100, kH = 72;
  std::vector<Shape> shapes;
  // A ring of twenty-two points, and the same with one point moved out by
  // two pixels either way.
  const Ring round = RoundRing(12, 12, 10, 22, false);
  shapes.push_back({"an o", {RoundRing(12, 12, 11, 60, false), RoundRing(12, 12, 6, 40, true)}});
  shapes.push_back({"a self-crossing star", {{{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}}}});
  shapes.push_back(
      {"overlapping squares", {{{0, 0}, {12, 0}, {12, 12}, {0, 12}}, {{6, 5}, {18, 5}, {18, 17}, {6, 17}}}});
  shapes.push_back(
      {"the squares' points as one ring", {{{0, 0}, {12, 0}, {12, 12}, {0, 12}, {6, 5}, {18, 5}, {18, 17}, {6, 17}}}});
  shapes.push_back({"the squares' points as rings of three and five",
                    {{{0, 0}, {12, 0}, {12, 12}}, {{0, 12}, {6, 5}, {18, 5}, {18, 17}, {6, 17}}}});
  shapes.push_back({"a round ring", {round}});
  for (size_t moved : {size_t{0}, size_t{1}, size_t{2}, size_t{9}, size_t{20}, size_t{21}})
    for (bool across : {false, true}) {
      Ring r = round;
      LONG &v = across ? r[moved].x : r[moved].y;
      v += v >= 12 ? 2 : -2;
      shapes.push_back(
          {"the round ring with point " + std::to_string(moved) + " moved " + (across ? "across" : "up or down"), {r}});
    }
  shapes.push_back({"repeated and collinear points", {{{0, 0}, {0, 0}, {6, 0}, {12, 0}, {12, 0}, {12, 15}, {0, 15}}}});
  shapes.push_back(
      {"a ring that does not move beside one that does", {{{3, 3}, {3, 3}, {3, 3}}, {{5, 1}, {14, 4}, {9, 13}}}});
  shapes.push_back({"rings that do not move", {{{4, 4}, {4, 4}}, {{9, 2}, {9, 2}, {9, 2}}}});
  shapes.push_back({"lines", {{{0, 0}, {15, 6}}, {{2, 9}, {2, 1}}, {{4, 12}, {19, 12}}}});
  shapes.push_back({"one pixel", {{{0, 0}, {1, 1}, {0, 1}}}});
  shapes.push_back(
      {"steps of one and two", {{{0, 0}, {1, 1}, {3, 2}, {4, 4}, {5, 4}, {7, 7}, {6, 9}, {2, 8}, {1, 5}}}});
  Random random{17};
  const size_t fixed = shapes.size();
  for (int i = 0; i < 40; ++i) {
    Shape s{"random rings " + std::to_string(i), {}};
    const int rings = 1 + random.Below(3), side = 3 + random.Below(28);
    for (int r = 0; r < rings; ++r) {
      Ring ring;
      const int n = 2 + random.Below(12);
      for (int k = 0; k < n; ++k) ring.push_back({random.Below(side), random.Below(side)});
      s.rings.push_back(ring);
    }
    shapes.push_back(s);
  }
  const COLORREF colours[][2] = {
      {RGB(0x2A, 0x81, 0xD3), RGB(0x2A, 0x81, 0xD3)},
      {RGB(0, 0, 0), RGB(0, 0, 0)},
      {PALETTERGB(0x90, 0x10, 0x33), RGB(0x90, 0x10, 0x33)},
      {RGB(0xF0, 0xE0, 0x07), RGB(0x10, 0xE0, 0x07)},  // pen and brush differ
  };
  std::vector<Drawing> drawings;
  auto add = [&](size_t shape, LONG dx, LONG dy, int fillMode, int colour, bool clipped, bool moved) {
    drawings.push_back({shape, dx, dy, fillMode, colours[colour][0], colours[colour][1], clipped, moved});
  };
  // Each fixed shape several times in each fill mode, at places inside,
  // touching the edges of the canvas and of the smaller clip, and across
  // them.
  for (size_t s = 0; s < fixed; ++s)
    for (int fillMode : {ALTERNATE, WINDING}) {
      add(s, 3, 4, fillMode, 0, false, false);
      add(s, 40, 30, fillMode, 0, false, false);
      add(s, 61, 9, fillMode, 1, false, true);
      add(s, 0, 0, fillMode, 2, false, false);
      add(s, 70, 45, fillMode, 0, true, false);
      add(s, 7, 5, fillMode, 0, true, false);
      add(s, 6, 4, fillMode, 0, true, false);
      add(s, 79, 50, fillMode, 2, false, false);
      add(s, 85, 60, fillMode, 0, false, false);
      add(s, -2, 20, fillMode, 0, false, false);
      add(s, 50, 0, fillMode, 3, false, false);
      add(s, 22, 41, fillMode, 0, false, false);
    }
  // The random ones in turn, over and over, each at places of its own.
  for (int round = 0; round < 4; ++round)
    for (size_t s = fixed; s < shapes.size(); ++s)
      add(s, random.Below(kW - 20) - 5, random.Below(kH - 20) - 5, random.Below(2) ? WINDING : ALTERNATE,
          random.Below(4), random.Below(4) == 0, random.Below(4) == 0);
  ExpectSame(kW, kH, shapes, drawings);
}

// The window of a polygon's rows reaches 128 rows up from its first point
// and 127 down: tall shapes just inside it and just beyond it, the
// tallest and the widest kept and those a pixel larger.
TEST(GdiKeptPolygons, TallAndWideShapesGiveThePixelsDrawnFromTheirPoints) {
  constexpr int kW = 300, kH = 300;
  const std::vector<Shape> shapes = {
      {"tall, begun at its middle", {{{10, 128}, {20, 1}, {30, 128}, {20, 255}}}},
      {"tall, begun at its top", {{{20, 1}, {30, 128}, {20, 140}, {10, 128}}}},
      {"tall, begun a row too low", {{{10, 129}, {20, 1}, {30, 129}, {20, 255}}}},
      {"the tallest kept", {{{0, 128}, {9, 0}, {20, 128}, {9, 255}}, {{4, 100}, {14, 100}, {9, 90}}}},
      {"a row taller", {{{0, 128}, {9, 0}, {20, 128}, {9, 256}}}},
      {"the widest kept", {{{0, 5}, {128, 0}, {255, 5}, {128, 11}}, {{100, 5}, {150, 7}, {120, 3}}}},
      {"a column wider", {{{0, 5}, {128, 0}, {256, 5}, {128, 11}}}},
  };
  std::vector<Drawing> drawings;
  for (size_t s = 0; s < shapes.size(); ++s)
    for (int fillMode : {ALTERNATE, WINDING})
      for (LONG d : {0, 3, 17, 40})
        drawings.push_back({s, d, d / 2, fillMode, RGB(0x33, 0x66, 0x99), RGB(0x33, 0x66, 0x99), d == 17, false});
  ExpectSame(kW, kH, shapes, drawings);
}

}  // namespace
