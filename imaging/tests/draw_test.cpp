// The drawing core that lines, shapes, markers, text and bitmaps share:
// the segment and polygon clippers and the rectangle intersection as
// tables of exact vertices on dyadic inputs, the clip rectangle's slots,
// integer Bezier subdivision, the Bezier constructions against the point
// lists of a reference written from their rules (fixtures/constructions.py),
// and the unclipped world drawing.

#include <math.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "draw.h"
#include "linked.h"

namespace {

using imatest::Internals;
using Pairs = std::vector<std::pair<float, float>>;
using IntPairs = std::vector<std::pair<LONG, LONG>>;

// Copies the coordinates into std::pair, which has the equality that EXPECT_EQ needs and the
// Windows POINT structure lacks.
IntPairs AsPairs(const std::vector<POINT> &points) {
  IntPairs out;
  for (const POINT &p : points) out.emplace_back(p.x, p.y);
  return out;
}

constexpr float kInf = INFINITY;

// ---- The segment clipper -----------------------------------------------------------------------------

TEST(ClipSegment, Table) {
  // y grows upwards here, so top is the larger value. In the empty rectangle left 10 lies beyond
  // right 0, and no x satisfies both sides.
  const float square[4] = {0, 10, 10, 0};  // left, top, right, bottom
  const float empty[4] = {10, 10, 0, 0};
  struct Case {
    const char *name;
    const float *rect;
    float p[2], q[2];
    int visible;
    // The end points expected after clipping, which ClipSegment writes over its arguments. "Leaves
    // through the top" runs from (4, 6) to (8, 14) and meets y = 10 halfway, at x = 6. "Touches a
    // corner" shrinks to the single point (0, 10) and still counts as visible.
    float p2[2], q2[2];
  } cases[] = {
      {"crosses both sides", square, {-10, 5}, {20, 5}, 1, {0, 5}, {10, 5}},
      {"inside", square, {2, 2}, {8, 8}, 1, {2, 2}, {8, 8}},
      {"on the boundary", square, {0, 0}, {10, 10}, 1, {0, 0}, {10, 10}},
      {"along an edge", square, {-4, 10}, {4, 10}, 1, {0, 10}, {4, 10}},
      {"corner to corner", square, {-5, -5}, {15, 15}, 1, {0, 0}, {10, 10}},
      {"touches a corner", square, {-5, 5}, {5, 15}, 1, {0, 10}, {0, 10}},
      {"leaves through the top", square, {4, 6}, {8, 14}, 1, {4, 6}, {6, 10}},
      {"enters from below", square, {8, -4}, {4, 4}, 1, {6, 0}, {4, 4}},
      {"both left", square, {-5, 2}, {-1, 8}, 0, {-5, 2}, {-1, 8}},
      {"both above", square, {2, 12}, {8, 11}, 0, {2, 12}, {8, 11}},
      {"passes a corner outside", square, {-4, 8}, {4, 16}, 0, {}, {}},
      {"from minus infinity", square, {-kInf, 5}, {5, 5}, 1, {0, 5}, {5, 5}},
      {"from an infinite corner", square, {-kInf, kInf}, {5, 5}, 1, {0, 10}, {5, 5}},
      {"NaN", square, {NAN, 5}, {5, 5}, 0, {}, {}},
      {"empty rectangle", empty, {-10, 5}, {20, 5}, 0, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    float p[2] = {c.p[0], c.p[1]}, q[2] = {c.q[0], c.q[1]};
    ASSERT_EQ(ima::ClipSegment(p, q, c.rect), c.visible);
    // A refused segment is compared only if its row lists end points with a nonzero x, as "both
    // left" and "both above" do to show that the input comes back unchanged. Rows with {} leave
    // the coordinates open, so a refused row whose two expected x are 0 would go unchecked.
    if (c.visible || c.p2[0] != 0 || c.q2[0] != 0) {
      EXPECT_EQ(Pairs({{p[0], p[1]}, {q[0], q[1]}}), Pairs({{c.p2[0], c.p2[1]}, {c.q2[0], c.q2[1]}}));
    }
  }
}

TEST(ClipSegment, ReachesAnAnswerForAnyCoordinates) {
  const float rect[4] = {-1, 1, 1, -1};
  // The finite extremes matter as much as the infinities: 3e38 minus -3e38 is beyond the largest
  // float, about 3.4e38, so a plain difference of two finite ends can become infinite.
  const float values[] = {-kInf, -3e38f, -1e10f, -1.5f, -1, -0.25f, 0, 1e-30f, 0.75f, 1, 7, 1e20f, 3e38f, kInf};
  for (float a : values)
    for (float b : values)
      for (float c : values) {
        // The second y is the negated first, so the three loops over 14 values try 2744 segments,
        // whose ends lie on opposite sides of y = 0 or both on it.
        float p[2] = {a, b}, q[2] = {c, -b};
        if (ima::ClipSegment(p, q, rect)) {
          for (float v : {p[0], p[1], q[0], q[1]}) {
            // A NaN fails this comparison too, so a visible answer must have finite ends within
            // the rectangle.
            EXPECT_GE(v, -1) << a << " " << b << " " << c;
            EXPECT_LE(v, 1) << a << " " << b << " " << c;
          }
        }
      }
}

// ---- The rectangle intersection ------------------------------------------------------------------------

TEST(IntersectRect, Table) {
  struct Case {
    const char *name;
    float a[4], b[4];
    int overlap;
    // The first rectangle after the call. For {0, 10, 10, 0} and {5, 5, 20, 20} the overlap is 5
    // to 10 on both axes, and y is written high to low as the first had it: {5, 10, 10, 5}.
    // Without an overlap it keeps its old values, and sharing only an edge or a corner is no
    // overlap.
    float result[4];
  } cases[] = {
      {"y order of the first kept", {0, 10, 10, 0}, {5, 5, 20, 20}, 1, {5, 10, 10, 5}},
      {"x order of the first kept", {10, 0, 0, 10}, {5, 5, 20, 20}, 1, {10, 5, 5, 10}},
      {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, 1, {2, 3, 4, 5}},
      {"second unordered", {0, 0, 10, 10}, {4, 5, 2, 3}, 1, {2, 3, 4, 5}},
      {"share an edge", {0, 0, 10, 10}, {10, 0, 20, 10}, 0, {0, 0, 10, 10}},
      {"share a corner", {0, 0, 10, 10}, {10, 10, 20, 20}, 0, {0, 0, 10, 10}},
      {"apart", {0, 0, 10, 10}, {0, 20, 10, 30}, 0, {0, 0, 10, 10}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // IntersectRect writes its result over the first argument, so each constant row needs a copy
    // to work on.
    float a[4] = {c.a[0], c.a[1], c.a[2], c.a[3]};
    ASSERT_EQ(ima::IntersectRect(a, c.b), c.overlap);
    EXPECT_EQ(std::vector<float>(a, a + 4), std::vector<float>(c.result, c.result + 4));
  }
}

// ---- The polygon clipper --------------------------------------------------------------------------------

// A bare device context with a clip chain: the clipper needs nothing else.
struct ClipContext {
  // The member initialiser of zdc runs before this body, so the chain is built into an otherwise
  // empty context.
  explicit ClipContext(const float rect[4]) {
    EXPECT_TRUE(ima::BuildClipChain(rect, &zdc.clip));
    memcpy(zdc.clipRect, rect, sizeof zdc.clipRect);
  }
  // The context owns both the chain and the point list the clipper allocated. A test that lends
  // the list its own storage must set points back to null before this runs, or MemFree gets memory
  // it never handed out.
  ~ClipContext() {
    ima::FreeClipChain(zdc.clip);
    if (zdc.points) MemFree(zdc.points);
  }
  // Clips one ring and returns what came out. The count goes back to zero first, so the result
  // holds this ring alone; a test that wants rings to add up calls ima::ClipPolygon itself.
  Pairs Clip(const Pairs &polygon) {
    std::vector<float> flat;
    for (auto [x, y] : polygon) flat.push_back(x), flat.push_back(y);
    zdc.pointCount = 0;
    EXPECT_EQ(ima::ClipPolygon(&zdc, flat.data(), static_cast<int>(polygon.size())), 1);
    // An edge marks itself as started while a ring passes through it. The mark must be cleared by
    // the end of the ring, or the next ring would continue from this one's last point.
    for (ima::ClipNode *n = zdc.clip; n; n = n->next) EXPECT_EQ(reinterpret_cast<ima::ClipEdge *>(n)->started, 0);
    const float *out = ima::ZdcFloatPoints(&zdc);
    Pairs result;
    for (int i = 0; i < zdc.pointCount; ++i) result.emplace_back(out[2 * i], out[2 * i + 1]);
    return result;
  }
  ima::Zdc zdc{};
};

// The shoelace sum, with no step from the last point back to the first, so the ring must repeat
// its first point at the end. For (0, 2), (6, 2), (6, 7), (0, 4), (0, 2) the terms are -12, 30, 24
// and 0, which gives 42 / 2 = 21. The absolute value makes the direction of the ring irrelevant.
double Area(const Pairs &ring) {
  double twice = 0;
  for (size_t i = 0; i + 1 < ring.size(); ++i)
    twice += static_cast<double>(ring[i].first) * ring[i + 1].second -
             static_cast<double>(ring[i + 1].first) * ring[i].second;
  return fabs(twice) / 2;
}

TEST(ClipPolygon, Table) {
  const float square[4] = {0, 10, 10, 0};
  const float line[4] = {5, 10, 5, 0};         // no width
  const float inverted[4] = {10, 0, 0, 10};    // both pairs reversed: an empty inside
  const float band[4] = {-kInf, 10, kInf, 0};  // unbounded left and right
  struct Case {
    const char *name;
    const float *rect;
    // A ring that survives comes out closed, with its first point repeated once even if the input
    // was closed already; one that lies wholly outside gives no points. Order and starting point
    // are compared too. In the U, the bridge from (4, 10) to (6, 10) is covered again in the other
    // direction by the edge from (8, 10) to (2, 10), so it encloses nothing.
    Pairs polygon, clipped;
  } cases[] = {
      {"inside", square, {{2, 2}, {8, 2}, {5, 8}}, {{2, 2}, {8, 2}, {5, 8}, {2, 2}}},
      {"first point repeated", square, {{2, 2}, {8, 2}, {5, 8}, {2, 2}}, {{2, 2}, {8, 2}, {5, 8}, {2, 2}}},
      {"outside", square, {{20, 20}, {30, 20}, {25, 30}}, {}},
      {"vertices on the boundary", square, {{0, 0}, {10, 0}, {5, 10}}, {{0, 0}, {10, 0}, {5, 10}, {0, 0}}},
      {"enclosing square: the corners in cut order",
       square,
       {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}},
       {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}},
      {"across one side", square, {{-4, 2}, {6, 2}, {6, 7}}, {{0, 2}, {6, 2}, {6, 7}, {0, 4}, {0, 2}}},
      {"a U cut into two prongs, joined by a bridge",
       square,
       {{2, 4}, {4, 4}, {4, 12}, {6, 12}, {6, 4}, {8, 4}, {8, 14}, {2, 14}},
       {{2, 4}, {4, 4}, {4, 10}, {6, 10}, {6, 4}, {8, 4}, {8, 10}, {2, 10}, {2, 4}}},
      {"zero width keeps the line", line, {{0, 2}, {10, 2}, {10, 8}, {0, 8}}, {{5, 2}, {5, 2}, {5, 8}, {5, 8}, {5, 2}}},
      {"inverted", inverted, {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, {}},
      {"an unbounded band",
       band,
       {{-50, -5}, {50, 5}, {-50, 15}},
       {{0, 0}, {50, 5}, {0, 10}, {-50, 10}, {-50, 0}, {0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClipContext context(c.rect);
    EXPECT_EQ(context.Clip(c.polygon), c.clipped);
  }
}

TEST(ClipPolygon, TheBridgesOfAConcaveRingAddNoArea) {
  const float square[4] = {0, 10, 10, 0};
  ClipContext context(square);
  // A comb: a base of 8 x 2 and three prongs of width 2 reaching above
  // the top, cut into one ring with bridges along y = 10.
  Pairs comb = {{0, 4}, {8, 4}, {8, 12}, {6, 12}, {6, 6}, {5, 6}, {5, 12}, {3, 12}, {3, 6}, {2, 6}, {2, 12}, {0, 12}};
  Pairs out = context.Clip(comb);
  // Six vertices lie below the top, each prong adds two crossings with y = 10, and the closing
  // point makes 13.
  EXPECT_EQ(out.size(), 13u);
  EXPECT_EQ(out.front(), out.back());
  // The base gives 8 x 2 = 16, and each prong keeps its part from y = 6 to y = 10, 2 x 4 = 8.
  EXPECT_EQ(Area(out), 16.0 + 3 * 8.0);
}

TEST(ClipPolygon, AClipThatFailsLeavesNoEdgeStarted) {
  const float square[4] = {0, 10, 10, 0};
  ClipContext context(square);
  // A full point list at its cap: the first point out of the chain fails.
  ima::ZdcPoint one{};
  ima::Zdc &zdc = context.zdc;
  // Only one point really exists behind the claimed capacity. That is enough because the clipper
  // has to refuse at the limit before it writes anything.
  zdc.points = &one;
  zdc.pointCount = zdc.pointCapacity = ima::kPointLimit;
  const float triangle[6] = {-5, 2, 8, 2, 5, 8};
  EXPECT_EQ(ima::ClipPolygon(&zdc, triangle, 3), 0);
  for (ima::ClipNode *n = zdc.clip; n; n = n->next) EXPECT_EQ(reinterpret_cast<ima::ClipEdge *>(n)->started, 0);
  // The list goes back to empty before the next clip, which then allocates its own, and before the
  // destructor, which would otherwise free a local variable.
  zdc.points = nullptr;
  zdc.pointCount = zdc.pointCapacity = 0;
  // The next clip starts afresh.
  EXPECT_EQ(ima::ClipPolygon(&zdc, triangle, 3), 1);
  // The left side cuts the triangle at (0, 2) and (0, 5). With (8, 2), (5, 8) and the closing
  // point that makes five.
  EXPECT_EQ(zdc.pointCount, 5);
}

TEST(ClipPolygon, RingsFollowOneAnotherInTheList) {
  const float square[4] = {0, 10, 10, 0};
  ClipContext context(square);
  context.Clip({{2, 2}, {4, 2}, {4, 4}});
  const float second[6] = {-2, 6, 6, 6, 6, 8};
  ASSERT_EQ(ima::ClipPolygon(&context.zdc, second, 3), 1);
  // The first ring lies inside and takes 3 + 1 points. The second is cut at x = 0 into (0, 6), (6,
  // 6), (6, 8), (0, 6.5) and its closing point.
  EXPECT_EQ(context.zdc.pointCount, 4 + 5);
  const float *out = ima::ZdcFloatPoints(&context.zdc);
  // The second ring starts at point 4, floats 8 and 9, and closes at point 8, floats 16 and 17.
  // Equal ends show that it closed on its own first point and not on the first ring's.
  EXPECT_EQ(Pairs({{out[8], out[9]}, {out[16], out[17]}}), Pairs({{0, 6}, {0, 6}}));
}

// ---- The clip rectangle's slots -------------------------------------------------------------------------

TEST_F(Internals, TheClipRectangleIsSetReadAndSwitchedOff) {
  // The sevens are a marker: a getter that answers 0 must not write to the caller's array.
  float out[4] = {7, 7, 7, 7};
  EXPECT_EQ(ImaGetClipRect(zdcHandle, out), 0);
  EXPECT_EQ(out[0], 7);  // untouched
  const float rect[4] = {0, 10, 10, 0};
  ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
  ASSERT_EQ(ImaGetClipRect(zdcHandle, out), 1);
  EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(rect, rect + 4));
  int edges = 0;
  for (ima::ClipNode *n = zdc->clip; n; n = n->next) ++edges;
  EXPECT_EQ(edges, 4);
  // A push keeps it, a new one in between goes with the pop.
  ASSERT_EQ(ImaPushZDC(zdcHandle), 1);
  const float other[4] = {1, 2, 3, 1};
  ASSERT_EQ(ImaSetClipRect(zdcHandle, other), 1);
  ASSERT_EQ(ImaPopZDC(zdcHandle), 1);
  ASSERT_EQ(ImaGetClipRect(zdcHandle, out), 1);
  // Index 1 is the top: 10 belongs to the rectangle set before the push, while the one set after
  // it had 2.
  EXPECT_EQ(out[1], 10);
  const float notANumber[4] = {0, NAN, 10, 0};
  host.Clear();
  EXPECT_EQ(ImaSetClipRect(zdcHandle, notANumber), 0);
  EXPECT_EQ(Reports(10803), 1);
  EXPECT_EQ(zdc->clipRect[1], 10);  // the rectangle in force stays
  EXPECT_EQ(ImaSetClipRect(zdcHandle, nullptr), 1);
  EXPECT_EQ(zdc->clip, nullptr);
  EXPECT_EQ(ImaGetClipRect(zdcHandle, out), 0);
  host.Clear();
  EXPECT_EQ(ImaSetClipRect(reinterpret_cast<IMA_ZDC>(0x77), rect), 0);
  EXPECT_EQ(Reports(10803), 1);
}

TEST_F(Internals, AFailedEdgeKeepsTheClipInForce) {
  const float rect[4] = {0, 10, 10, 0}, other[4] = {5, 6, 7, 5};
  ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
  ima::ClipNode *chain = zdc->clip;
  // Setting a rectangle takes one heap block for each of its four edges. Each round lets that many
  // allocations succeed and fails the next, so the failure falls on every edge in turn.
  for (int skip = 0; skip < 4; ++skip) {
    SCOPED_TRACE(skip);
    host.Clear();
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, skip, 1);
    EXPECT_EQ(ImaSetClipRect(zdcHandle, other), 0);
    ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
    EXPECT_EQ(Reports(10801), 1);
    // The same pointer, not merely an equal chain: the old edges may be released only once the new
    // chain is complete.
    EXPECT_EQ(zdc->clip, chain);
    EXPECT_EQ(zdc->clipRect[0], 0);
  }
}

// ---- Bezier subdivision ------------------------------------------------------------------------------------

TEST(SplitBezier, Table) {
  struct Case {
    const char *name;
    POINT control[4];
    int depth;
    // The points written, 2 to the power of depth of them; the curve's start is not among them.
    // Each midpoint is halved in integers and rounded down at every level. In "arch" the first
    // point comes from 6 and 24 in x and from 43 and 68 in y, giving (15, 55), though the exact
    // curve has (15.625, 56.25) there. In the last row INT32_MAX is averaged with itself, a sum
    // that doesn't fit in 32 bits.
    IntPairs points;
  } cases[] = {
      {"straight",
       {{0, 0}, {0, 0}, {16, 0}, {16, 0}},
       4,
       {{0, 0},
        {0, 0},
        {0, 0},
        {2, 0},
        {2, 0},
        {5, 0},
        {5, 0},
        {8, 0},
        {8, 0},
        {10, 0},
        {10, 0},
        {13, 0},
        {13, 0},
        {14, 0},
        {14, 0},
        {16, 0}}},
      {"one level", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 1, {{50, 75}, {100, 0}}},
      {"arch", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 2, {{15, 55}, {50, 75}, {83, 55}, {100, 0}}},
      {"negative: halves round down",
       {{-1, -1}, {-2, 3}, {-5, -7}, {-3, 0}},
       2,
       {{-4, -1}, {-4, -2}, {-4, -4}, {-3, 0}}},
      {"at the ends of the range",
       {{INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN}},
       1,
       {{INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN}}},
      {"across the whole range",
       {{INT32_MIN, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}, {INT32_MAX, 0}},
       1,
       {{-1, 0}, {INT32_MAX, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly as many places as the depth calls for, filled with a value that shows up in the
    // comparison if one is left unwritten.
    std::vector<POINT> out(size_t{1} << c.depth, POINT{7, 7});
    POINT *cursor = out.data();
    // The cursor is passed by address and is left just past the last point, so several curves can
    // be written one after another into one array.
    ima::SplitBezier(c.control, c.depth, &cursor);
    EXPECT_EQ(cursor - out.data(), 1 << c.depth);
    EXPECT_EQ(AsPairs(out), c.points);
  }
}

// ---- The Bezier constructions --------------------------------------------------------------------------------

std::map<std::string, IntPairs> Constructions() {
  // Each line of the fixture holds a name, a count and then that many x y pairs, separated by
  // blanks. If the file can't be opened, the check below fails and the map stays empty.
  std::map<std::string, IntPairs> out;
  std::ifstream in(IMA_FIXTURES "/constructions.txt");
  EXPECT_TRUE(in.good());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    int n = 0;
    fields >> name >> n;
    IntPairs points(n);
    for (auto &[x, y] : points) fields >> x >> y;
    out[name] = points;
  }
  return out;
}

class Constructions : public Internals {
 protected:
  // The ASSERT leaves only this helper when it fails; the test that called it goes on.
  void Matrix(std::initializer_list<float> m6) {
    const std::vector<float> m(m6);
    ASSERT_EQ(ImaCombineMatrix2D(zdcHandle, m.data(), 3), 1);
  }
  // The one polygon the construction drew.
  IntPairs Polygon() {
    // Slots 44, 46 and 48 of the recording processor take polylines, polygons and polypolygons.
    // They are not positions in kImaTable, where 46 is the markers' entry.
    auto drawn = Drawn(46);
    EXPECT_EQ(drawn.size(), 1u);
    return drawn.empty() ? IntPairs{} : AsPairs(drawn[0]);
  }
  // Inside the class the plain name means the class itself, so the :: is needed to reach the
  // function. GoogleTest makes a new fixture object for each test, so the file is read once per
  // test.
  const std::map<std::string, IntPairs> expected = ::Constructions();
};

TEST_F(Constructions, PointListsOfTheReference) {
  // Copying an initializer_list doesn't copy its numbers, so the rows share the arrays of these
  // two variables, which outlive the loop. The second matrix turns x into 2x + 300 and y into 400
  // - 2y, which flips the vertical direction.
  const std::initializer_list<float> identity = {1, 0, 0, 1, 0, 0}, yUp = {2, 0, 0, -2, 300, 400};
  struct Case {
    const char *name;
    std::initializer_list<float> matrix;
    std::function<int(ima::Zdc *)> draw;
    // The counts fit 16 points for a quarter of the curve. An ellipse has 4 x 16 and its start,
    // 65, and a rounded rectangle four more for its straight sides, 69. A pie adds the centre and
    // the closing point to its arc: 16 + 1 + 2 = 19 for a quarter, 51 for three and 67 for the
    // full turn.
    size_t count;
  } cases[] = {
      {"ellipse", identity,
       [](ima::Zdc *z) {
         const float b[4] = {0, 0, 100, 50};
         return ima::BezierEllipse(z, b);
       },
       65},
      {"ellipse-unordered", identity,
       [](ima::Zdc *z) {
         const float b[4] = {10, 40, -30, -20};
         return ima::BezierEllipse(z, b);
       },
       65},
      {"ellipse-yup", yUp,
       [](ima::Zdc *z) {
         const float b[4] = {-50, -25, 50, 25};
         return ima::BezierEllipse(z, b);
       },
       65},
      {"roundrect", identity,
       [](ima::Zdc *z) {
         const float b[4] = {0, 0, 100, 60};
         return ima::BezierRoundRect(z, b, 20, 10);
       },
       69},
      {"roundrect-clamped", identity,
       [](ima::Zdc *z) {
         const float b[4] = {0, 0, 100, 60};
         return ima::BezierRoundRect(z, b, 100, 100);
       },
       69},
      {"roundrect-yup", yUp,
       [](ima::Zdc *z) {
         const float b[4] = {-50, -30, 50, 30};
         return ima::BezierRoundRect(z, b, 20, 10);
       },
       69},
      {"pie-three-quarters", identity,
       [](ima::Zdc *z) {
         // The arc runs counterclockwise as seen on the device, where y grows downwards under the
         // identity. From the right over the top and the left to the bottom is three quarters;
         // with the points exchanged, as in the next row, one quarter remains.
         const float b[4] = {-100, -100, 100, 100}, p[2] = {100, 0}, q[2] = {0, 100};
         return ima::BezierPie(z, b, p, q);
       },
       51},
      {"pie-quarter", identity,
       [](ima::Zdc *z) {
         const float b[4] = {-100, -100, 100, 100}, p[2] = {0, 100}, q[2] = {100, 0};
         return ima::BezierPie(z, b, p, q);
       },
       19},
      {"pie-full", identity,
       [](ima::Zdc *z) {
         // Both points lie on the same ray from the centre, which gives the full turn and not an
         // empty arc.
         const float b[4] = {-100, -100, 100, 100}, p[2] = {50, 50}, q[2] = {100, 100};
         return ima::BezierPie(z, b, p, q);
       },
       67},
      {"pie-yup", yUp,
       [](ima::Zdc *z) {
         // The same points as in "pie-three-quarters", but the matrix puts (0, 100) at the top, so
         // only a quarter is left: the direction is fixed on the device, not in the world.
         const float b[4] = {-100, -100, 100, 100}, p[2] = {100, 0}, q[2] = {0, 100};
         return ima::BezierPie(z, b, p, q);
       },
       19},
      {"pie-elliptic", identity,
       [](ima::Zdc *z) {
         // Both points lie outside the ellipse, whose centre is (100, 50). They only give
         // directions, here to the right and straight up.
         const float b[4] = {0, 0, 200, 100}, p[2] = {300, 50}, q[2] = {100, -50};
         return ima::BezierPie(z, b, p, q);
       },
       19},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // One context serves all rows, so each row sets its matrix anew, the identity included.
    Matrix(c.matrix);
    Forget();
    ASSERT_EQ(c.draw(zdc), 1);
    IntPairs got = Polygon();
    EXPECT_EQ(got.size(), c.count);
    // Stops here if the fixture lacks the name, because at() below would throw.
    ASSERT_TRUE(expected.count(c.name));
    EXPECT_EQ(got, expected.at(c.name));
    EXPECT_EQ(got.front(), got.back());
  }
}

TEST_F(Constructions, TheRoundedRectangleOrdersItsBoxAndTakesTheRadiiMagnitudes) {
  const float box[4] = {100, 60, 0, 0};
  ASSERT_EQ(ima::BezierRoundRect(zdc, box, -20, -10), 1);
  EXPECT_EQ(Polygon(), expected.at("roundrect"));
}

TEST_F(Constructions, APiePointAtTheCentreIsRefused) {
  const float unit[4] = {-1, -1, 1, 1}, small[4] = {0, 0, 0.01f, 0.01f};
  // The second point is off the centre by a thousandth of the unit box's half width, which still
  // counts as being at the centre.
  const float centre[2] = {0, 0}, near[2] = {0.001f, 0}, right[2] = {1, 0};
  const float smallCentre[2] = {0.005f, 0.005f}, smallRight[2] = {0.01f, 0.005f};
  EXPECT_EQ(ima::BezierPie(zdc, unit, centre, right), 0);
  EXPECT_EQ(ima::BezierPie(zdc, unit, right, near), 0);
  EXPECT_EQ(Reports(10803), 2);
  EXPECT_EQ(Calls(46), 0);
  // The test is relative to the box: a small pie is no error.
  EXPECT_EQ(ima::BezierPie(zdc, small, smallRight, smallCentre), 0);
  const float smallTop[2] = {0.005f, 0.01f};
  EXPECT_EQ(ima::BezierPie(zdc, small, smallRight, smallTop), 1);
  EXPECT_EQ(Calls(46), 1);
}

// ---- World drawing without clipping ---------------------------------------------------------------------

TEST_F(Internals, WorldDrawingTransformsOnTheStackAndInABlock) {
  const float m[6] = {2, 0, 0, -1, 10, 20};
  ASSERT_EQ(ImaCombineMatrix2D(zdcHandle, m, 3), 1);
  // 100 and 101 lie on either side of the number of points kept on the stack, so both ways of
  // holding the transformed points are taken.
  for (int n : {1, 100, 101, 1000}) {
    SCOPED_TRACE(n);
    std::vector<float> world;
    for (int i = 0; i < n; ++i) world.push_back(static_cast<float>(i)), world.push_back(0.5f * i);
    Forget();
    ASSERT_EQ(ima::DrawWorldPolyline(zdc, world.data(), n), 1);
    ASSERT_EQ(ima::DrawWorldPolygon(zdc, world.data(), n), 1);
    for (int slot : {44, 46}) {
      auto drawn = Drawn(slot);
      ASSERT_EQ(drawn.size(), 1u);
      ASSERT_EQ(drawn[0].size(), static_cast<size_t>(n));
      EXPECT_EQ(drawn[0][n - 1].x, 10 + 2 * (n - 1));
      // For n = 100 the exact y is 20 - 49.5 = -29.5, and -30 is expected.
      EXPECT_EQ(drawn[0][n - 1].y, static_cast<LONG>(20 - lround(0.5 * (n - 1) + 1e-9)));
    }
  }
  // Two rings of 8 and 6 points: more than the 12 on the stack.
  std::vector<float> rings;
  for (int i = 0; i < 14; ++i) rings.push_back(static_cast<float>(i)), rings.push_back(1);
  const INT counts[2] = {8, 6};
  Forget();
  ASSERT_EQ(ima::DrawWorldPolyPolygon(zdc, rings.data(), counts, 2), 1);
  auto drawn = Drawn(48);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].size(), 14u);
  EXPECT_EQ(drawn[0][13].x, 36);
  EXPECT_EQ(rec->calls[0].ringCount, 2);
  // The ring sizes of a call lie one after another from firstRing, so this is the second ring's.
  EXPECT_EQ(rec->rings[rec->calls[0].firstRing + 1], 6);
}

// Room kept from one drawing to the next, as a text's glyphs keep it,
// gives each drawing the points and rings it gives alone: counts on
// either side of the stack's, growing past the room and shrinking back.
TEST_F(Internals, WorldDrawingInKeptRoomGivesEachDrawingsPoints) {
  const float m[6] = {2, 0, 0, -1, 10, 20};
  ASSERT_EQ(ImaCombineMatrix2D(zdcHandle, m, 3), 1);
  // Declared outside the loop so that the room is carried from each count to the next.
  ima::PointRoom room;
  for (int n : {3, 150, 101, 400, 30, 100, 401, 7}) {
    SCOPED_TRACE(n);
    std::vector<float> world;
    for (int i = 0; i < n; ++i) world.push_back(static_cast<float>((i * 7) % 37)), world.push_back(0.5f * i);
    // An odd count puts the extra point in the second ring: 3 becomes 1 and 2.
    const INT counts[2] = {n / 2, n - n / 2};
    std::vector<LONG> drawn[2];  // x and y of each point of each call
    std::vector<int> rings[2];
    // The first pass draws without the room and is the reference; the second draws the same points
    // with it.
    for (int kept = 0; kept < 2; ++kept) {
      Forget();
      ASSERT_EQ(kept ? ima::DrawWorldPolygon(zdc, world.data(), n, room) : ima::DrawWorldPolygon(zdc, world.data(), n),
                1);
      ASSERT_EQ(kept ? ima::DrawWorldPolyPolygon(zdc, world.data(), counts, 2, room)
                     : ima::DrawWorldPolyPolygon(zdc, world.data(), counts, 2),
                1);
      // Also fixes the order of the calls, on which reading calls[1] as the polypolygon depends.
      ASSERT_EQ(Slots(), (std::vector<int>{46, 48}));
      for (int slot : {46, 48})
        for (const auto &points : Drawn(slot))
          for (const POINT &p : points) drawn[kept].insert(drawn[kept].end(), {p.x, p.y});
      ASSERT_EQ(rec->calls[1].ringCount, 2);
      rings[kept] = {rec->rings[rec->calls[1].firstRing], rec->rings[rec->calls[1].firstRing + 1]};
    }
    EXPECT_EQ(drawn[1], drawn[0]);
    EXPECT_EQ(rings[1], rings[0]);
  }
}

TEST_F(Internals, WorldDrawingRefusesBadCountsAndMissingPoints) {
  // A single point stands behind all the counts, so each refusal has to come before the points are
  // read.
  const float one[2] = {1, 1};
  // The two large counts add up to 0xFFFFFFFE, which is -2 in a signed 32-bit sum and would slip
  // under an upper limit. The total has to be formed in a wider type or checked ring by ring.
  const INT negative[2] = {3, -1}, huge[2] = {0x7FFFFFFF, 0x7FFFFFFF};
  ExpectRefused({
      {"negative polyline count", [&] { return ima::DrawWorldPolyline(zdc, one, -1); }, 10803},
      {"polyline without points", [&] { return ima::DrawWorldPolyline(zdc, nullptr, 2); }, 10803},
      {"negative polygon count", [&] { return ima::DrawWorldPolygon(zdc, one, -5); }, 10803},
      {"too many polygon points", [&] { return ima::DrawWorldPolygon(zdc, one, ima::kMaxPoints2D + 1); }, 10804},
      {"negative ring count", [&] { return ima::DrawWorldPolyPolygon(zdc, one, negative, 2); }, 10803},
      {"negative number of rings", [&] { return ima::DrawWorldPolyPolygon(zdc, one, negative, -1); }, 10803},
      {"rings without counts", [&] { return ima::DrawWorldPolyPolygon(zdc, one, nullptr, 1); }, 10803},
      {"rings whose sum overflows 32 bits", [&] { return ima::DrawWorldPolyPolygon(zdc, one, huge, 2); }, 10804},
  });
}

}  // namespace
