// A polygon's fill and its one-pixel outline meet. Thin rings filled with
// a brush and outlined leave no pixel between their outer and inner
// outlines undrawn: diamonds of several sizes and widths (both diagonal
// directions on either side), the diamond ring of marker 4 as the imaging
// system gives it (one ring through both outlines, joined at the top),
// diamonds stretched to other slopes, and rings of many short steps; each
// with the pen in the brush's colour and in another, in both fill modes,
// drawn several times at other places (the kept pixels of a polygon drawn
// again, too). And a polygon whose pen and brush are of one colour, filled
// and outlined at once, has the pixels of its fill without a pen and its
// outline drawn apart: the rings above, random rings of short and long
// steps, inside the clip and across its edges, through the whole canvas
// and a smaller clip, and taller than the rows a polygon's first point
// reaches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gdi_canvas.h"

using namespace gditest;

namespace {

using Ring = std::vector<POINT>;

// A diamond about (cx, cy), its corners rx across and ry down from the
// centre, from its top clockwise on the screen or (reverse) the other way.
Ring Diamond(LONG cx, LONG cy, LONG rx, LONG ry, bool reverse) {
  Ring r{{cx, cy - ry}, {cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}};
  if (reverse) r = Ring{r[0], r[3], r[2], r[1]};
  return r;
}

// The pixels that the pen alone draws along the rings as closed
// outlines.
std::vector<uint32_t> Outlines(int w, int h, const std::vector<Ring> &rings) {
  Canvas cv(w, h);
  Selected pen(cv.dc(), CreatePen(PS_SOLID, 0, kBlack));
  for (const Ring &r : rings) {
    Ring closed = r;
    closed.push_back(r[0]);
    Polyline(cv.dc(), closed.data(), static_cast<int>(closed.size()));
  }
  return cv.Pixels();
}

// Which pixels a walk from the canvas's edge reaches, a step left, right,
// up or down at a time, without crossing a drawn pixel: a one-pixel
// outline closes what it surrounds against such a walk.
std::vector<bool> Outside(int w, int h, const std::vector<uint32_t> &px) {
  std::vector<bool> out(px.size(), false);
  std::vector<int> todo;
  auto visit = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const size_t i = static_cast<size_t>(y) * w + x;
    if (out[i] || px[i] != kWhite) return;
    out[i] = true;
    todo.push_back(static_cast<int>(i));
  };
  for (int x = 0; x < w; ++x) visit(x, 0), visit(x, h - 1);
  for (int y = 0; y < h; ++y) visit(0, y), visit(w - 1, y);
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int x = i % w, y = i / w;
    visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
  }
  return out;
}

// The pixels about (cx, cy), r each way, for failure messages: '.'
// undrawn, '#' drawn, 'o' undrawn between the outlines.
std::string Art(const std::vector<uint32_t> &px, const std::vector<bool> &between, int w, POINT at, int r) {
  std::string s;
  for (int y = at.y - r; y <= at.y + r; ++y) {
    for (int x = at.x - r; x <= at.x + r; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      s += px[i] != kWhite ? '#' : between[i] ? 'o' : '.';
    }
    s += '\n';
  }
  return s;
}

struct Case {
  std::string what;
  Ring outer, inner;  // drawn as given, the inner ring the hole
  bool joined;        // one ring through both, as a marker's shape gives it
};

// How far a ring about (0, 0) reaches either way.
int Reach(const Ring &r) {
  int most = 0;
  for (POINT q : r) most = std::max<int>({most, std::abs(q.x), std::abs(q.y)});
  return most;
}

// The cases about (0, 0).
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (LONG r : {5, 8, 12, 15, 21, 32})
    for (LONG width : {1, 2, 3})
      for (bool reverse : {false, true}) {
        if (r - width < 2) continue;
        cases.push_back({"diamond of radius " + std::to_string(r) + ", " + std::to_string(width) + " wide" +
                             (reverse ? ", its hole the other way round" : ""),
                         Diamond(0, 0, r, r, false), Diamond(0, 0, r - width, r - width, !reverse), false});
      }
  // Marker 4: corners at 64 shape units and the hole's at 52, the
  // shape's points rounded to device pixels, the outer ring drawn
  // clockwise from the top, down to the hole's top and round it the other
  // way.
  for (double half : {8.0, 12.5, 15.0, 17.5, 25.0, 40.0}) {
    const LONG outer = std::lround(half), inner = std::lround(half * 52 / 64);
    cases.push_back({"marker 4 of size " + std::to_string(2 * half), Diamond(0, 0, outer, outer, false),
                     Diamond(0, 0, inner, inner, true), true});
  }
  // Other slopes: twice as wide as high and twice as high as wide.
  for (LONG r : {6, 10, 17})
    for (LONG width : {1, 2}) {
      cases.push_back({"flat diamond of height " + std::to_string(r) + ", " + std::to_string(width) + " thick",
                       Diamond(0, 0, 2 * r, r, false), Diamond(0, 0, 2 * (r - width), r - width, true), false});
      cases.push_back({"tall diamond of width " + std::to_string(r) + ", " + std::to_string(width) + " thick",
                       Diamond(0, 0, r, 2 * r, false), Diamond(0, 0, r - width, 2 * (r - width), true), false});
    }
  // Round rings of short steps, as curves are flattened.
  for (double r : {9.0, 14.0, 23.0})
    cases.push_back({"round ring of radius " + std::to_string(r), RoundRing(0, 0, r, 48, false),
                     RoundRing(0, 0, r - 2, 40, true), false});
  return cases;
}

TEST(GdiFillAndOutline, ThinRingsLeaveNoPixelBetweenTheOutlines) {
  constexpr int kW = 100, kH = 100;
  int between = 0;  // pixels checked, over all cases
  for (const Case &c : Cases()) {
    for (COLORREF penColour : {kBlue, kRed})
      for (int mode : {ALTERNATE, WINDING})
        // Three places, the last two at whole-pixel moves of the first:
        // a polygon met again has its pixels kept and used.
        for (POINT at : {POINT{50, 50}, POINT{47, 53}, POINT{52, 46}}) {
          SCOPED_TRACE(c.what + (penColour == kBlue ? ", pen as brush" : ", pen of its own") +
                       (mode == WINDING ? ", winding" : ", alternate") + ", at " + std::to_string(at.x) + "," +
                       std::to_string(at.y));
          auto moved = [&](const Ring &r) {
            Ring m;
            for (POINT q : r) m.push_back({q.x + at.x, q.y + at.y});
            return m;
          };
          const Ring outer = moved(c.outer), inner = moved(c.inner);
          const std::vector<uint32_t> outerLine = Outlines(kW, kH, {outer}), innerLine = Outlines(kW, kH, {inner});
          const std::vector<bool> outsideOuter = Outside(kW, kH, outerLine),
                                  outsideInner = Outside(kW, kH, innerLine);
          Canvas cv(kW, kH);
          SetPolyFillMode(cv.dc(), mode);
          Selected pen(cv.dc(), CreatePen(PS_SOLID, 0, penColour));
          Selected brush(cv.dc(), CreateSolidBrush(kBlue));
          if (c.joined) {
            Ring one = outer;
            one.push_back(outer[0]);
            one.insert(one.end(), inner.begin(), inner.end());
            one.push_back(inner[0]);
            ASSERT_TRUE(Polygon(cv.dc(), one.data(), static_cast<int>(one.size())));
          } else {
            const Ring points = [&] {
              Ring p = outer;
              p.insert(p.end(), inner.begin(), inner.end());
              return p;
            }();
            const INT counts[2] = {static_cast<INT>(outer.size()), static_cast<INT>(inner.size())};
            ASSERT_TRUE(PolyPolygon(cv.dc(), points.data(), counts, 2));
          }
          const std::vector<uint32_t> px = cv.Pixels();
          std::string missed;
          std::vector<bool> gap(px.size(), false);
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
              const size_t i = static_cast<size_t>(y) * kW + x;
              const bool inside = !outsideOuter[i] && outerLine[i] == kWhite;
              const bool beyondHole = outsideInner[i] && innerLine[i] == kWhite;
              if (!inside || !beyondHole) continue;
              ++between;
              if (px[i] == kWhite) {
                missed += " " + std::to_string(x) + "," + std::to_string(y);
                gap[i] = true;
              }
            }
          ASSERT_EQ(missed, "") << "undrawn between the outlines\n" << Art(px, gap, kW, at, Reach(c.outer) + 2);
        }
  }
  EXPECT_GT(between, 10000);
}

// Pseudo-random numbers, the same on every run.
struct Random {
  uint32_t seed;
  int Below(int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  }
};

TEST(GdiFillAndOutline, OneColourGivesTheFillAndTheOutlineDrawnApart) {
  constexpr int kW = 120, kH = 330;
  constexpr COLORREF kInk = RGB(0x2A, 0x81, 0xD3);
  std::vector<std::vector<Ring>> shapes;
  for (const Case &c : Cases()) shapes.push_back({c.outer, c.inner});
  Random random{29};
  for (int i = 0; i < 60; ++i) {
    std::vector<Ring> rings(1 + random.Below(3));
    const int side = i % 3 == 0 ? 60 : 8 + random.Below(30);
    for (Ring &ring : rings)
      for (int k = 2 + random.Below(14); k > 0; --k)
        ring.push_back({random.Below(side) - side / 2, random.Below(side) - side / 2});
    shapes.push_back(rings);
  }
  // Curves of steps of one pixel either way.
  for (int steps : {20, 60, 200}) shapes.push_back({RoundRing(0, 0, 17, steps, false), RoundRing(0, 0, 11, 70, true)});
  // Taller than the window of rows about the first point.
  shapes.push_back({{{0, -150}, {30, 0}, {-5, 150}, {-40, 10}}});
  int drawn = 0;
  for (size_t s = 0; s < shapes.size(); ++s)
    for (int mode : {ALTERNATE, WINDING})
      for (bool clipped : {false, true})
        // Inside, and across the left and top edges.
        for (POINT at : {POINT{60, 165}, POINT{57, 160}, POINT{8, 165}, POINT{60, 12}}) {
          std::vector<POINT> points;
          std::vector<INT> counts;
          for (const Ring &r : shapes[s]) {
            for (POINT q : r) points.push_back({q.x + at.x, q.y + at.y});
            counts.push_back(static_cast<INT>(r.size()));
          }
          Canvas once(kW, kH), apart(kW, kH);
          for (Canvas *cv : {&once, &apart}) {
            SetPolyFillMode(cv->dc(), mode);
            if (clipped) {
              HRGN r = CreateRectRgn(11, 9, kW - 13, kH - 7);
              SelectClipRgn(cv->dc(), r);
              DeleteObject(r);
            }
          }
          {
            Selected pen(once.dc(), CreatePen(PS_SOLID, 0, kInk));
            Selected brush(once.dc(), CreateSolidBrush(kInk));
            ASSERT_TRUE(PolyPolygon(once.dc(), points.data(), counts.data(), static_cast<int>(counts.size())));
          }
          {
            Selected brush(apart.dc(), CreateSolidBrush(kInk));
            SelectObject(apart.dc(), GetStockObject(NULL_PEN));
            ASSERT_TRUE(PolyPolygon(apart.dc(), points.data(), counts.data(), static_cast<int>(counts.size())));
            Selected pen(apart.dc(), CreatePen(PS_SOLID, 0, kInk));
            size_t first = 0;
            for (INT n : counts) {
              std::vector<POINT> ring(points.begin() + first, points.begin() + first + n);
              ring.push_back(ring[0]);
              Polyline(apart.dc(), ring.data(), static_cast<int>(ring.size()));
              first += static_cast<size_t>(n);
            }
          }
          const std::vector<uint32_t> a = once.Pixels(), b = apart.Pixels();
          for (size_t k = 0; k < a.size(); ++k)
            ASSERT_EQ(a[k], b[k]) << "shape " << s << (mode == WINDING ? ", winding" : ", alternate")
                                  << (clipped ? ", clipped" : "") << ", at " << at.x << "," << at.y << ": pixel "
                                  << k % kW << "," << k / kW << "\n"
                                  << once.Art() << "\n"
                                  << apart.Art();
          ++drawn;
        }
  EXPECT_GT(drawn, 1000);
}

}  // namespace
