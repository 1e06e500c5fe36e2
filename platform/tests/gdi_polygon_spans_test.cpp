// A polygon's spans: the integer walk of an edge's row crossings against
// the crossing computed in double, row after row (every small edge, random
// edges out to the walk's reach, steep and shallow ones, and edges whose
// crossings fall exactly on a pixel); and the
// spans found from all crossings at once against those of the row walk,
// over polygons of many shapes, limits and both fill modes, their rings
// given one by one and in one run of points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gdi/crossing.h"
#include "gdi/polyspans.h"
#include "gdi_canvas.h"

using zrwin::gdi::CrossingPixel;
using zrwin::gdi::EdgeStep;
using zrwin::gdi::PointBounds;
using zrwin::gdi::PolygonSpansAtOnce;
using zrwin::gdi::PolygonSpansByRows;
using zrwin::gdi::PolygonSpansInWindow;
using zrwin::gdi::RingList;
using zrwin::gdi::Span;

namespace {

struct Edge {
  int64_t x0, y0, x1, y1;  // as the polygon gives it, either way up
};

// Walks rows [from, to) of the edge from `from`, and starts on each of
// them alone, and names the first row whose pixel differs from the double
// formula's.
std::string FirstDifference(const Edge &e, int64_t from, int64_t to) {
  const bool down = e.y1 > e.y0;
  const int64_t xa = down ? e.x0 : e.x1, ya = down ? e.y0 : e.y1, xb = down ? e.x1 : e.x0, yb = down ? e.y1 : e.y0;
  EdgeStep step;
  step.Start(xa, ya, xb, yb, from);
  for (int64_t y = from; y < to; ++y, step.Next()) {
    const double expected = CrossingPixel(double(e.x0), double(e.y0), double(e.x1), double(e.y1), double(y));
    EdgeStep one;  // started on the row itself, for it alone
    one.Start(xa, ya, xb, yb, y, false);
    if (double(step.Pixel()) != expected || double(one.Pixel()) != expected)
      return "edge (" + std::to_string(e.x0) + "," + std::to_string(e.y0) + ")-(" + std::to_string(e.x1) + "," +
             std::to_string(e.y1) + ") row " + std::to_string(y) + ": " + std::to_string(step.Pixel()) +
             " instead of " + std::to_string(expected);
  }
  return "";
}

uint64_t gSeed = 0x9E3779B97F4A7C15u;
int64_t Random(int64_t lo, int64_t hi) {  // in [lo, hi]
  gSeed ^= gSeed << 13;
  gSeed ^= gSeed >> 7;
  gSeed ^= gSeed << 17;
  return lo + static_cast<int64_t>(gSeed % static_cast<uint64_t>(hi - lo + 1));
}

// Checks the edge's first and last rows and a window of rows at a random
// place between them.
void Check(const Edge &e) {
  if (e.y0 == e.y1) return;
  const int64_t ya = std::min(e.y0, e.y1), yb = std::max(e.y0, e.y1);
  ASSERT_TRUE(EdgeStep::Applies(e.x0, e.y0, e.x1, e.y1));
  constexpr int64_t kWindow = 48;
  std::string d = FirstDifference(e, ya, std::min(yb, ya + kWindow));
  if (d.empty() && yb - ya > kWindow) d = FirstDifference(e, std::max(ya, yb - kWindow), yb);
  if (d.empty() && yb - ya > 3 * kWindow) {
    const int64_t from = Random(ya, yb - kWindow);
    d = FirstDifference(e, from, from + kWindow);
  }
  ASSERT_EQ(d, "");
}

TEST(GdiEdgeCrossing, EverySmallEdgeOnEveryRow) {
  for (int64_t x0 = -7; x0 <= 7; ++x0)
    for (int64_t y0 = -7; y0 <= 7; ++y0)
      for (int64_t x1 = -7; x1 <= 7; ++x1)
        for (int64_t y1 = -7; y1 <= 7; ++y1) ASSERT_NO_FATAL_FAILURE(Check({x0, y0, x1, y1}));
}

TEST(GdiEdgeCrossing, RandomEdgesOfEveryShape) {
  constexpr int64_t R = EdgeStep::kExactReach;
  struct Shape {
    const char *what;
    int64_t reach, dxMax, dyMax;  // where the start lies, how far the end may go
  };
  const Shape shapes[] = {
      {"glyph-sized", 4096, 200, 200},
      {"page-sized", 70000, 70000, 70000},
      {"out to the reach", R, 2 * R, 2 * R},
      {"steep", R, 3, 2 * R},
      {"shallow", R, 2 * R, 3},
      {"one row", R, 2 * R, 1},
  };
  for (const Shape &s : shapes) {
    SCOPED_TRACE(s.what);
    for (int i = 0; i < 60000; ++i) {
      Edge e;
      e.x0 = Random(-s.reach, s.reach);
      e.y0 = Random(-s.reach, s.reach);
      e.x1 = std::clamp(e.x0 + Random(-s.dxMax, s.dxMax), -R, R);
      e.y1 = std::clamp(e.y0 + Random(-s.dyMax, s.dyMax), -R, R);
      ASSERT_NO_FATAL_FAILURE(Check(e));
    }
  }
}

// Edges whose crossings lie on pixels every row or every few rows:
// k dx divisible by dy on row k from the top. A dx that is a multiple of
// dy lands on a pixel on every row; one that is a multiple of dy / d, on
// every d-th row; dy = 1 with any dx on its one row.
TEST(GdiEdgeCrossing, CrossingsOnPixels) {
  constexpr int64_t R = EdgeStep::kExactReach;
  for (int i = 0; i < 200000; ++i) {
    const int64_t every = (i % 4 == 0) ? 1 : (i % 4 == 1) ? 2 : (i % 4 == 2) ? 3 : 7;
    const int64_t dy = (i % 9 == 0) ? 1 : every * Random(1, 2000);
    const int64_t dx = dy * Random(-(R / dy), R / dy) + (dy / every) * Random(0, every - 1);
    const int64_t x0 = std::clamp(Random(-R, R), -R + std::max<int64_t>(0, -dx), R - std::max<int64_t>(0, dx));
    const int64_t y0 = Random(-R, R - dy);
    Edge e = i % 2 ? Edge{x0, y0, x0 + dx, y0 + dy} : Edge{x0 + dx, y0 + dy, x0, y0};
    ASSERT_NO_FATAL_FAILURE(Check(e));
  }
}

TEST(GdiEdgeCrossing, EdgesAtTheReach) {
  constexpr int64_t R = EdgeStep::kExactReach;
  const int64_t ends[] = {-R, -R + 1, -1, 0, 1, R - 1, R};
  for (int64_t x0 : ends)
    for (int64_t y0 : ends)
      for (int64_t x1 : ends)
        for (int64_t y1 : ends) ASSERT_NO_FATAL_FAILURE(Check({x0, y0, x1, y1}));
  EXPECT_FALSE(EdgeStep::Applies(R + 1, 0, 0, 1));
  EXPECT_FALSE(EdgeStep::Applies(0, -R - 1, 0, 1));
  EXPECT_FALSE(EdgeStep::Applies(0, 0, -R - 1, 1));
  EXPECT_FALSE(EdgeStep::Applies(0, 0, 0, R + 1));
}

using Rings = std::vector<std::vector<POINT>>;

// The first span where a quicker way differs from the row walk, or "";
// *inWindow tells whether the window took the polygon.
std::string SpanDifference(const Rings &rings, int mode, const RECT &limit, bool *inWindow = nullptr) {
  std::vector<Span> byRows;
  PolygonSpansByRows(rings, mode, limit, byRows);
  // The same rings in one run of points.
  std::vector<POINT> run;
  std::vector<INT> counts;
  for (const auto &ring : rings) {
    run.insert(run.end(), ring.begin(), ring.end());
    counts.push_back(static_cast<INT>(ring.size()));
  }
  const RingList list{run.data(), counts.data(), counts.size()};
  auto differs = [&](const char *way, const std::vector<Span> &got) -> std::string {
    auto text = [](const std::vector<Span> &v, size_t i) {
      return i < v.size() ? std::to_string(v[i].y) + ":" + std::to_string(v[i].x0) + "-" + std::to_string(v[i].x1)
                          : std::string("none");
    };
    for (size_t i = 0; i < std::max(byRows.size(), got.size()); ++i)
      if (i >= byRows.size() || i >= got.size() || byRows[i].y != got[i].y || byRows[i].x0 != got[i].x0 ||
          byRows[i].x1 != got[i].x1)
        return std::string(way) + ", span " + std::to_string(i) + ": " + text(got, i) + " instead of " +
               text(byRows, i);
    return "";
  };
  std::vector<Span> got;
  if (!PolygonSpansAtOnce(rings, mode, limit, size_t{1} << 24, got)) return "too many crossings";
  if (std::string d = differs("at once", got); !d.empty()) return d;
  got.clear();
  if (!PolygonSpansAtOnce(list, mode, limit, size_t{1} << 24, got)) return "too many crossings in one run";
  if (std::string d = differs("at once from one run", got); !d.empty()) return d;
  got.clear();
  const bool window = PolygonSpansInWindow(rings, mode, limit, got);
  if (window) {
    if (std::string d = differs("in the window", got); !d.empty()) return d;
  } else if (!got.empty()) {
    return "a window that did not fit gave spans";
  }
  got.clear();
  if (PolygonSpansInWindow(list, mode, limit, got) != window) return "the window takes one run another way";
  if (window)
    if (std::string d = differs("in the window from one run", got); !d.empty()) return d;
  if (inWindow) *inWindow = window;
  return "";
}

std::vector<POINT> RandomRing(int points, int64_t lo, int64_t hi) {
  std::vector<POINT> ring;
  for (int i = 0; i < points; ++i)
    ring.push_back({static_cast<LONG>(Random(lo, hi)), static_cast<LONG>(Random(lo, hi))});
  return ring;
}

// A circle flattened into short steps, as a glyph's curves are.
constexpr auto Circle = gditest::RoundRing;

TEST(GdiPolygonSpans, AllCrossingsAtOnceGiveTheRowWalksSpans) {
  constexpr RECT kWide{-65536, -65536, 65536, 65536}, kSmall{5, 7, 40, 33}, kEmpty{10, 10, 10, 10};
  // Long edges through a band of rows as wide as the raster limit.
  constexpr RECT kBand{-65536, -150, 65536, 150};
  constexpr int64_t kFar = int64_t{3} << 20;  // beyond the integer walk
  enum Window { kFits, kMayFit, kNever };     // whether the window takes each polygon
  struct Case {
    const char *what;
    RECT limit;
    Rings (*make)(int);
    Window window = kMayFit;
  };
  const Case cases[] = {
      {"glyph-sized tangles", kWide, [](int) { return Rings{RandomRing(static_cast<int>(Random(3, 40)), -20, 60)}; }},
      {"tangles through a small limit", kSmall,
       [](int) { return Rings{RandomRing(static_cast<int>(Random(3, 40)), -20, 60)}; }},
      {"several rings", kSmall,
       [](int) {
         Rings r;
         for (int k = static_cast<int>(Random(1, 6)); k > 0; --k)
           r.push_back(RandomRing(static_cast<int>(Random(0, 9)), 0, 50));
         return r;
       }},
      {"circles and holes", kWide,
       [](int i) {
         const double r = static_cast<double>(Random(1, 30));
         return Rings{Circle(40.5, 30.25, r, static_cast<int>(Random(3, 200)), false),
                      Circle(41, 30, r / 2, static_cast<int>(Random(3, 100)), i % 2 == 0)};
       },
       kFits},
      {"page-sized", kBand, [](int) { return Rings{RandomRing(static_cast<int>(Random(3, 12)), -70000, 70000)}; }},
      {"beyond the integer walk", kBand,
       [](int) { return Rings{RandomRing(static_cast<int>(Random(3, 12)), -kFar, kFar)}; }},
      {"flat and repeated points", kWide,
       [](int) {
         std::vector<POINT> ring = RandomRing(static_cast<int>(Random(1, 12)), 0, 4);
         for (POINT &p : ring) p.y = p.y / 2 * 2;
         return Rings{ring, {}, {ring.empty() ? POINT{0, 0} : ring[0]}};
       },
       kFits},
      {"an empty limit", kEmpty, [](int) { return Rings{RandomRing(8, 0, 20)}; }, kFits},
      // Many crossings on each row, in any order along the ring.
      {"combs", kWide,
       [](int i) {
         std::vector<POINT> ring;
         const int teeth = static_cast<int>(Random(2, 60));
         for (int t = 0; t < teeth; ++t) {
           const LONG x = 3 * t + static_cast<LONG>(Random(0, 1));
           ring.push_back({x, static_cast<LONG>(Random(0, 3))});
           ring.push_back({x + 1, static_cast<LONG>(Random(10, 25))});
         }
         if (i % 2) std::reverse(ring.begin(), ring.end());
         return Rings{ring};
       }},
      {"rings rows apart", kWide,
       [](int) {
         const LONG gap = static_cast<LONG>(Random(0, 5000));
         std::vector<POINT> far = RandomRing(static_cast<int>(Random(3, 9)), 0, 20);
         for (POINT &p : far) p.y += gap;
         return Rings{RandomRing(static_cast<int>(Random(3, 9)), 0, 20), far};
       }},
  };
  int taken = 0, refused = 0;  // by the window, of the polygons that may fit it
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3000; ++i) {
      const Rings rings = c.make(i);
      for (int mode : {ALTERNATE, WINDING}) {
        bool inWindow = false;
        ASSERT_EQ(SpanDifference(rings, mode, c.limit, &inWindow), "") << "mode " << mode;
        if (c.window == kFits) {
          ASSERT_TRUE(inWindow) << "polygon " << i;
        }
        if (c.window == kMayFit) ++(inWindow ? taken : refused);
      }
    }
  }
  // Both ways out of the window were taken, in turn with each other.
  EXPECT_GT(taken, 1000);
  EXPECT_GT(refused, 1000);
}

// The bounds of the rings' points, taken a few registers at a time,
// against the least and the most of each coordinate one point after
// another: every count of points up to a few registers and their rest,
// split into rings in any way, near zero and out at either end of the
// range.
TEST(GdiPolygonSpans, PointBoundsHoldEveryPoint) {
  for (int n = 0; n <= 19; ++n)
    for (int64_t reach : {int64_t{9}, int64_t{INT32_MAX}})
      for (int trial = 0; trial < 200; ++trial) {
        std::vector<POINT> run = RandomRing(n, -reach - (reach > 9 ? 1 : 0), reach);
        // The extreme point at each place in turn.
        if (n > 0) run[static_cast<size_t>(trial % n)] = POINT{static_cast<LONG>(trial % 2 ? INT32_MIN : INT32_MAX),
                                                                static_cast<LONG>(trial % 3 ? INT32_MAX : INT32_MIN)};
        std::vector<INT> counts;
        for (int left = n; left > 0;) {
          const int k = static_cast<int>(Random(0, left));
          counts.push_back(k);
          left -= k;
        }
        counts.push_back(0);
        RECT want{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const POINT &p : run)
          want = RECT{std::min(want.left, p.x), std::min(want.top, p.y), std::max(want.right, p.x),
                      std::max(want.bottom, p.y)};
        const RECT got = PointBounds(RingList{run.data(), counts.data(), counts.size()});
        ASSERT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right &&
                    got.bottom == want.bottom)
            << n << " points, trial " << trial << ": " << got.left << "," << got.top << "-" << got.right << ","
            << got.bottom << " instead of " << want.left << "," << want.top << "-" << want.right << ","
            << want.bottom;
      }
}

TEST(GdiPolygonSpans, TooManyCrossingsAreLeftToTheRowWalk) {
  const Rings square{{{0, 0}, {10, 0}, {10, 50}, {0, 50}}};  // 100 crossings
  constexpr RECT kWide{-65536, -65536, 65536, 65536};
  std::vector<Span> out;
  EXPECT_FALSE(PolygonSpansAtOnce(square, ALTERNATE, kWide, 99, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(PolygonSpansAtOnce(square, ALTERNATE, kWide, 100, out));
  EXPECT_EQ(out.size(), 50u);
  // Few crossings on rows too far apart for one key are walked, too.
  const Rings apart{{{0, 0}, {4, 0}, {4, 2}, {0, 2}},
                    {{0, 1 << 30}, {4, 1 << 30}, {4, (1 << 30) + 2}, {0, (1 << 30) + 2}}};
  constexpr RECT kAll{-100, -100, 100, INT_MAX};
  out.clear();
  EXPECT_FALSE(PolygonSpansAtOnce(apart, ALTERNATE, kAll, 100, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
