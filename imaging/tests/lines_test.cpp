// Lines on the recording processor: the user-style table, what the
// processor is given for a style with and without its own dashing,
// software dashing and its continuation as exact point tables, the line
// ends, Bezier paths, and polylines clipped into separate runs.

#include <math.h>

#include <functional>

#include "draw.h"
#include "linked.h"

namespace {

using Pieces = std::vector<std::vector<std::pair<LONG, LONG>>>;
// POINT has no operator==, so expected and recorded points are compared as pairs. Naming the pair
// type here keeps both sides of EXPECT_EQ alike, and a call avoids braces inside the macro.
std::pair<LONG, LONG> P(LONG x, LONG y) { return {x, y}; }

// The tests share one cycle: Forget() empties the recording, a draw call goes through the library,
// and Polylines() reads back what reached the processor. Without the Forget(), polylines of
// earlier draws would be part of the comparison. It clears the recording only, so the style, line
// ends and dash state in the context carry on.
class Lines : public imatest::Internals {
 protected:
  // Every polyline the processor drew, in order.
  Pieces Polylines(int slot = 44) const {
    Pieces out;
    for (const auto &points : Drawn(slot)) {
      out.emplace_back();
      for (const POINT &p : points) out.back().emplace_back(p.x, p.y);
    }
    return out;
  }
  // Answers the style's number, or 0 when the lengths are refused. Equal lengths give the same
  // number again, so a test may define a style repeatedly.
  int UserStyle(std::initializer_list<float> lengths) {
    const std::vector<float> l(lengths);
    return ImaDefineLineStyle(l.data(), static_cast<int>(l.size()));
  }
  int Draw(std::initializer_list<POINT> points) {
    const std::vector<POINT> p(points);
    return ImaPolylineDev(zdcHandle, p.data(), static_cast<int>(p.size()));
  }
  // The floats are x, y in turn, so the count passed on is half the list: {5, 5} is a single
  // point.
  int DrawWorld(std::initializer_list<float> points) {
    const std::vector<float> p(points);
    return ImaPolyline(zdcHandle, p.data(), static_cast<int>(p.size() / 2));
  }
};

// ---- The user-style table ------------------------------------------------------------------------------

TEST_F(Lines, AStyleIsFoundAgainByItsLengths) {
  // Clears the reports of the set-up, so that the last check sees those of this test alone.
  host.Clear();
  const int first = UserStyle({10, 5});
  EXPECT_EQ(first, 1000);
  EXPECT_EQ(UserStyle({10, 5}), first);
  EXPECT_EQ(UserStyle({10, 6}), 1001);
  EXPECT_EQ(UserStyle({10, 5, 10}), 1002);
  EXPECT_EQ(UserStyle({10, 5}), first);
  // A null definition just asks for the number of styles; the number passed with it need not
  // exist.
  EXPECT_EQ(ImaGetLineStyleDef(nullptr, 0), 3);
  LineStyleDef def{};
  def.lengths[2] = 77;
  EXPECT_EQ(ImaGetLineStyleDef(&def, 1001), 3);
  EXPECT_EQ(def.count, 2u);
  EXPECT_EQ(def.lengths[1], 6);
  // 1003 is one past the last style and 999 one below the first. Both still answer the table's
  // size, without a report, so a caller learns that the number was unknown only from the
  // definition being left as it was.
  LineStyleDef untouched{};
  EXPECT_EQ(ImaGetLineStyleDef(&untouched, 1003), 3);
  EXPECT_EQ(ImaGetLineStyleDef(&untouched, 999), 3);
  EXPECT_EQ(untouched.count, 0u);
  EXPECT_EQ(host.Texts().size(), 0u);
}

TEST_F(Lines, PatternsThatCannotBeDashedAreRefused) {
  const float eleven[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  struct Case {
    const char *name;
    std::vector<float> lengths;
    int count;
  } cases[] = {
      {"no lengths", {1}, 0},
      {"eleven lengths", std::vector<float>(eleven, eleven + 11), 11},
      {"negative count", {1}, -1},
      {"all zero", {0, 0}, 2},
      {"a negative length", {10, -5}, 2},
      {"not a number", {10, NAN}, 2},
      {"infinite", {INFINITY, 5}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host.Clear();
    EXPECT_EQ(ImaDefineLineStyle(c.lengths.data(), c.count), 0);
    EXPECT_EQ(Reports(10803), 1);
  }
  host.Clear();
  EXPECT_EQ(ImaDefineLineStyle(nullptr, 2), 0);
  EXPECT_EQ(Reports(10803), 1);
  // Refused patterns leave no entry behind: the table is still empty, and the next valid style
  // gets the first number, 1000.
  EXPECT_EQ(ImaGetLineStyleDef(nullptr, 0), 0);
  EXPECT_EQ(UserStyle({0, 5}), 1000);  // a zero length among others draws a dot
}

TEST_F(Lines, TheTableStopsAtItsCapacity) {
  ima::ImaInstance *instance = ima::CurrentInstance();
  for (int i = 0; i < 3; ++i) {
    const float l[1] = {static_cast<float>(i + 1)};
    // The last argument is the cap on entries. Lengths 1, 2 and 3 differ, so each call adds an
    // entry and the third fills the table.
    EXPECT_EQ(ima::DefineLineStyle(instance, l, 1, 3), 1000 + i);
  }
  // Growth goes by twenty entries but is cut at the cap, so the capacity here is 3 and not 20.
  EXPECT_EQ(instance->lineStyleCapacity, 3);
  const float again[1] = {2}, more[1] = {9};
  // The search for equal lengths comes before the check for room, so a full table still finds its
  // own styles.
  EXPECT_EQ(ima::DefineLineStyle(instance, again, 1, 3), 1001);  // found, not added
  EXPECT_EQ(ima::DefineLineStyle(instance, more, 1, 3), 0);
  EXPECT_EQ(Reports(10817), 1);
  // Growth by twenty entries below the cap.
  EXPECT_EQ(ima::DefineLineStyle(instance, more, 1, 100), 1003);
  // 3 entries plus a full step of 20, which fits below the cap of 100.
  EXPECT_EQ(instance->lineStyleCapacity, 23);
}

TEST_F(Lines, TheProcessorIsGivenTheUserStyleOnlyWhenItDashesItself) {
  const int style = UserStyle({10, 5});
  for (int own : {0, 1}) {
    SCOPED_TRACE(own);
    // Set before the style is, because ImaSetLineStyle decides at that moment what to hand the
    // processor: the user number if it dashes itself, otherwise 0, leaving the dashing to the
    // library.
    rec->caps[3] = own;
    Forget();
    ASSERT_EQ(ImaSetLineStyle(zdcHandle, style), 1);
    // -1 matches neither expected value, so a missing or repeated call of slot 28 fails the test
    // as well.
    auto set = Calls(28) == 1 ? rec->values[28] : -1;
    EXPECT_EQ(set, own ? style : 0);
    EXPECT_EQ(ImaGetLineStyle(zdcHandle), style);
    // The user number is answered from the library's own record. Asking the processor would give 0
    // in the first pass.
    EXPECT_EQ(Calls(29), 0);
  }
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, 3), 1);
  EXPECT_EQ(ImaGetLineStyle(zdcHandle), 3);  // the processor's
  // 999 lies just below the first user number and style + 1 just past the only one defined. A
  // refused number leaves the former style 3 in force.
  for (int bad : {-1, 6, 999, style + 1}) {
    SCOPED_TRACE(bad);
    host.Clear();
    EXPECT_EQ(ImaSetLineStyle(zdcHandle, bad), 0);
    EXPECT_EQ(Reports(10818), 1);
  }
  EXPECT_EQ(ImaGetLineStyle(zdcHandle), 3);
}

TEST_F(Lines, TheScaleAndLineEndSettingsAreChecked) {
  EXPECT_EQ(ImaGetLineStyleScale(zdcHandle), 1.0f);
  EXPECT_EQ(ImaSetLineStyleScale(zdcHandle, 2.5f), 1);
  EXPECT_EQ(ImaGetLineStyleScale(zdcHandle), 2.5f);
  for (float bad : {0.0f, -1.0f, NAN, INFINITY}) {
    SCOPED_TRACE(bad);
    host.Clear();
    EXPECT_EQ(ImaSetLineStyleScale(zdcHandle, bad), 0);
    EXPECT_EQ(Reports(10803), 1);
  }
  EXPECT_EQ(ImaGetLineStyleScale(zdcHandle), 2.5f);
  EXPECT_EQ(ImaSetLineEnd(zdcHandle, 1, 3), 1);
  EXPECT_EQ(ImaGetLineEnd(zdcHandle, 1), 3);
  // The two ends are set independently: giving end 1 a shape leaves end 0 at its default of 0.
  EXPECT_EQ(ImaGetLineEnd(zdcHandle, 0), 0);
  host.Clear();
  EXPECT_EQ(ImaSetLineEnd(zdcHandle, 2, 1), 0);
  EXPECT_EQ(ImaSetLineEnd(zdcHandle, 0, 5), 0);
  EXPECT_EQ(ImaSetLineEnd(zdcHandle, 0, -1), 0);
  EXPECT_EQ(ImaGetLineEnd(zdcHandle, -1), 0);
  // Two reports for an end other than 0 or 1, one of them from the getter, and two for the shapes
  // 5 and -1.
  EXPECT_EQ(Reports(10803), 4);
  EXPECT_EQ(ImaSetLineEndSize(zdcHandle, 0.25f), 1);
  EXPECT_EQ(ImaGetLineEndSize(zdcHandle), 0.25f);
  // A stale handle: the getters answer their defaults.
  IMA_ZDC stale = ImaCreateWindowZDC(nullptr, 0, 0);
  ImaDestroyZDC(stale);
  host.Clear();
  EXPECT_EQ(ImaGetLineStyleScale(stale), 1.0f);
  EXPECT_EQ(ImaGetLineEndSize(stale), 1.0f);
  EXPECT_EQ(ImaSetLineStyle(stale, 1), 0);
  // The two getters report the stale handle too; their answer of 1.0 alone could not be told from
  // a real setting.
  EXPECT_EQ(Reports(10803), 3);
}

TEST_F(Lines, PenSlotsAreForwarded) {
  EXPECT_EQ(ImaSetLineColor(zdcHandle, 0x123456), 1);
  EXPECT_EQ(ImaGetLineColor(zdcHandle), 0x123456u);
  EXPECT_EQ(ImaSetLineBkColor(zdcHandle, 0xABCDEF), 1);
  EXPECT_EQ(ImaGetLineBkColor(zdcHandle), 0xABCDEFu);
  EXPECT_EQ(ImaSetLineBkMode(zdcHandle, 2), 1);
  EXPECT_EQ(ImaGetLineBkMode(zdcHandle), 2);
  EXPECT_EQ(ImaSetLineWidth(zdcHandle, 7), 1);
  EXPECT_EQ(ImaGetLineWidth(zdcHandle), 7);
  // Each setter and getter reaches the processor once, in call order, so these values are not
  // answered from a copy. 28 and 29 are absent because they serve the line style, which is not
  // touched here.
  EXPECT_EQ(Slots(), std::vector<int>({22, 23, 24, 25, 26, 27, 30, 31}));
}

// ---- Software dashing ------------------------------------------------------------------------------------

TEST_F(Lines, DashesInLogicalUnitsAsExactPieces) {
  // Lengths are multiplied by the scale and measured along the line. {10, 5} at scale 2 makes
  // dashes of 20 and gaps of 10, the last dash being cut at the end point. The diagonal to (60,
  // 80) is 100 long, so a dash of 10 advances by (6, 8). With {5, 5} towards (-10, -5), the first
  // dash ends at (-4.47, -2.24), which becomes (-4, -2).
  struct Case {
    const char *name;
    std::initializer_list<float> style;
    float scale;
    std::initializer_list<POINT> line;
    // A corner inside a dash stays in its piece as a middle point. A dash ending exactly on a
    // vertex is closed only when the next segment begins, which is why that vertex appears twice.
    // With an odd number of lengths dash and gap swap on every pass: {10, 5, 3} draws 10, skips 5,
    // draws 3, then skips 10, draws 5, skips 3.
    Pieces pieces;
  } cases[] = {
      {"{10, 5} at scale 2",
       {10, 5},
       2,
       {{0, 0}, {100, 0}},
       {{{0, 0}, {20, 0}}, {{30, 0}, {50, 0}}, {{60, 0}, {80, 0}}, {{90, 0}, {100, 0}}}},
      {"a 3-4-5 diagonal",
       {10, 5},
       1,
       {{0, 0}, {60, 80}},
       {{{0, 0}, {6, 8}},
        {{9, 12}, {15, 20}},
        {{18, 24}, {24, 32}},
        {{27, 36}, {33, 44}},
        {{36, 48}, {42, 56}},
        {{45, 60}, {51, 68}},
        {{54, 72}, {60, 80}}}},
      {"truncated toward zero", {5, 5}, 1, {{0, 0}, {-10, -5}}, {{{0, 0}, {-4, -2}}, {{-8, -4}, {-10, -5}}}},
      {"toward negative coordinates",
       {10, 5},
       1,
       {{0, 0}, {-30, -40}},
       {{{0, 0}, {-6, -8}}, {{-9, -12}, {-15, -20}}, {{-18, -24}, {-24, -32}}, {{-27, -36}, {-30, -40}}}},
      {"a boundary on a vertex",
       {20, 10},
       1,
       {{0, 0}, {20, 0}, {20, 30}},
       {{{0, 0}, {20, 0}, {20, 0}}, {{20, 10}, {20, 30}}}},
      {"a dash round a corner",
       {30, 10},
       1,
       {{0, 0}, {20, 0}, {20, 50}},
       {{{0, 0}, {20, 0}, {20, 10}}, {{20, 20}, {20, 50}}}},
      {"odd number of lengths",
       {10, 5, 3},
       1,
       {{0, 0}, {40, 0}},
       {{{0, 0}, {10, 0}}, {{15, 0}, {18, 0}}, {{28, 0}, {33, 0}}, {{36, 0}, {40, 0}}}},
      {"shorter than a logical unit: solid",
       {0.25f, 0.25f},
       1,
       {{0, 0}, {10, 0}, {10, 10}},
       {{{0, 0}, {10, 0}, {10, 10}}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ImaSetLineStyle(zdcHandle, UserStyle(c.style)), 1);
    ASSERT_EQ(ImaSetLineStyleScale(zdcHandle, c.scale), 1);
    zdc->dash.style = 0;  // no continuation between the cases
    Forget();
    ASSERT_EQ(Draw(c.line), 1);
    EXPECT_EQ(Polylines(), c.pieces);
  }
}

TEST_F(Lines, ThePatternContinuesFromTheLastEndPoint) {
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, UserStyle({10, 5})), 1);
  ASSERT_EQ(ImaSetLineStyleScale(zdcHandle, 2), 1);
  ASSERT_EQ(Draw({{0, 0}, {100, 0}}), 1);
  // The last dash began at 90 and is 20 long at this scale; 10 of it were drawn, so 10 remain.
  // Index 0 is the dash, index 1 the gap.
  EXPECT_EQ(zdc->dash.remaining, 10);
  EXPECT_EQ(zdc->dash.index, 0);
  Forget();
  ASSERT_EQ(Draw({{100, 0}, {100, 50}}), 1);  // 10 of the dash left, then a gap of 10
  EXPECT_EQ(Polylines(), Pieces({{{100, 0}, {100, 10}}, {{100, 20}, {100, 40}}}));
  // The gap runs from 40 to 50 and ends exactly on the end point. The step to the next length
  // waits for the next draw, so the index is still that of the gap.
  EXPECT_EQ(zdc->dash.index, 1);
  Forget();
  ASSERT_EQ(Draw({{100, 50}, {100, 80}}), 1);  // the gap ended there: a full dash
  EXPECT_EQ(Polylines(), Pieces({{{100, 50}, {100, 70}}}));
  Forget();
  ASSERT_EQ(Draw({{0, 10}, {50, 10}}), 1);  // elsewhere: a full first dash
  EXPECT_EQ(Polylines(), Pieces({{{0, 10}, {20, 10}}, {{30, 10}, {50, 10}}}));
  // Another style starts afresh, even from the last end point.
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, UserStyle({4, 4})), 1);
  Forget();
  ASSERT_EQ(Draw({{50, 10}, {70, 10}}), 1);
  // The scale is still 2, so {4, 4} gives dashes and gaps of 8: 50 to 58, then from 66 up to the
  // end at 70.
  EXPECT_EQ(Polylines(), Pieces({{{50, 10}, {58, 10}}, {{66, 10}, {70, 10}}}));
}

TEST_F(Lines, ASolidOrProcessorStyleIsDrawnWhole) {
  const int style = UserStyle({10, 5});
  rec->caps[3] = 1;  // the processor dashes it
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, style), 1);
  Forget();
  ASSERT_EQ(Draw({{0, 0}, {100, 0}}), 1);
  EXPECT_EQ(Polylines(), Pieces({{{0, 0}, {100, 0}}}));
  rec->caps[3] = 0;
  // Style 1 is one of the processor's own, so it goes through in one piece even though caps[3] is
  // 0; software dashing concerns the user styles.
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, 1), 1);
  Forget();
  ASSERT_EQ(Draw({{0, 0}, {100, 0}}), 1);
  EXPECT_EQ(Polylines(), Pieces({{{0, 0}, {100, 0}}}));
}

TEST_F(Lines, DashingEndsWithinItsBounds) {
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, UserStyle({1, 1})), 1);
  // Fewer than two points succeed, as they do solid, and draw nothing.
  Forget();
  const POINT one[1] = {{5, 5}};
  EXPECT_EQ(ImaPolylineDev(zdcHandle, one, 1), 1);
  EXPECT_EQ(ImaPolylineDev(zdcHandle, one, 0), 1);
  EXPECT_EQ(Calls(44), 0);
  // Three million dashes: past the bound the rest is drawn solid.
  host.Clear();
  ASSERT_EQ(Draw({{0, 0}, {3000000, 0}, {3000000, 10}}), 1);
  // Reaching the bound is reported once but is no failure: the call above still answers 1.
  EXPECT_EQ(Reports(10804), 1);
  EXPECT_EQ(zdc->dash.style, 0);  // nothing to continue
  // A zero among the lengths still advances.
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, UserStyle({0, 4})), 1);
  Forget();
  ASSERT_EQ(Draw({{0, 0}, {10, 0}}), 1);
  // The dash of length 0 gives two equal points, a dot every 4 units; the gap that starts at 8 is
  // cut off at 10.
  EXPECT_EQ(Polylines(), Pieces({{{0, 0}, {0, 0}}, {{4, 0}, {4, 0}}, {{8, 0}, {8, 0}}}));
  // A failing processor fails the polyline.
  rec->failing = 1ull << 44;
  EXPECT_EQ(Draw({{0, 0}, {10, 0}}), 0);
  rec->failing = 0;
}

// ---- Line ends ----------------------------------------------------------------------------------------------

TEST_F(Lines, TheTriangleEndIsFilledInTheLineColour) {
  ASSERT_EQ(ImaSetFillStyle(zdcHandle, 4), 1);
  ASSERT_EQ(ImaSetFillColor(zdcHandle, 0x123456), 1);
  ASSERT_EQ(ImaSetLineColor(zdcHandle, 0xFF), 1);
  ASSERT_EQ(ImaSetLineEnd(zdcHandle, 1, 3), 1);
  ASSERT_EQ(ImaSetLineEndSize(zdcHandle, 0.1f), 1);
  Forget();
  ASSERT_EQ(Draw({{0, 0}, {100, 0}}), 1);
  // The size is a fraction of the segment's length: 0.1 of 100 puts the base 10 behind the tip,
  // with half of that, 5, to either side. The polygon repeats its first point to close.
  EXPECT_EQ(Polylines(46), Pieces({{{90, -5}, {100, 0}, {90, 5}, {90, -5}}}));
  // After the line (44), the fill style and colour are read (39, 33), the style is set (38), the
  // line colour is read (23) and made the fill colour (32), and the triangle is drawn (46). Then
  // colour and style are put back in reverse order (32, 38).
  EXPECT_EQ(Slots(), std::vector<int>({44, 39, 33, 38, 23, 32, 46, 32, 38}));
  EXPECT_EQ(rec->calls[5].args[1], 0xFF);  // the fill colour while the end is drawn
  EXPECT_EQ(rec->values[38], 4);           // fill style and colour restored
  EXPECT_EQ(rec->values[32], 0x123456);
}

TEST_F(Lines, TheFourShapesAtBothEnds) {
  struct Case {
    const char *name;
    int which, shape;
    std::initializer_list<POINT> line;
    // Size 0.5 of a length of 100 reaches 50 back and 25 to each side. Shape 2 has its notch
    // halfway, at 75. Shape 4 is two open arrows 12.5 apart, and 87.5 and 62.5 are rounded to 88
    // and 63, where dashes would be truncated. A last segment of length zero has no direction, so
    // it gets no end.
    Pieces polylines, polygons;
  } cases[] = {
      {"1 at the end", 1, 1, {{0, 0}, {100, 0}}, {{{50, -25}, {100, 0}}, {{50, 25}, {100, 0}}}, {}},
      {"2 at the end", 1, 2, {{0, 0}, {100, 0}}, {}, {{{50, -25}, {100, 0}, {50, 25}, {75, 0}, {50, -25}}}},
      {"3 at the end", 1, 3, {{0, 0}, {100, 0}}, {}, {{{50, -25}, {100, 0}, {50, 25}, {50, -25}}}},
      {"4 at the end",
       1,
       4,
       {{0, 0}, {100, 0}},
       {{{50, -25}, {88, 0}}, {{50, 25}, {88, 0}}, {{63, -25}, {100, 0}}, {{63, 25}, {100, 0}}},
       {}},
      {"1 at the start", 0, 1, {{0, 0}, {100, 0}}, {{{50, 25}, {0, 0}}, {{50, -25}, {0, 0}}}, {}},
      {"3 pointing down", 1, 3, {{0, 0}, {0, 100}}, {}, {{{25, 50}, {0, 100}, {-25, 50}, {25, 50}}}},
      {"3 after a zero-length segment", 1, 3, {{0, 0}, {100, 0}, {100, 0}}, {}, {}},
  };
  ASSERT_EQ(ImaSetLineEndSize(zdcHandle, 0.5f), 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Both ends are cleared first, because the context keeps the end set by the case before.
    ImaSetLineEnd(zdcHandle, 0, 0);
    ImaSetLineEnd(zdcHandle, 1, 0);
    ASSERT_EQ(ImaSetLineEnd(zdcHandle, c.which, c.shape), 1);
    Forget();
    ASSERT_EQ(Draw(c.line), 1);
    Pieces lines = Polylines();
    lines.erase(lines.begin());  // the line itself
    EXPECT_EQ(lines, c.polylines);
    EXPECT_EQ(Polylines(46), c.polygons);
  }
}

TEST_F(Lines, AHugeLineEndSizeStaysInRange) {
  ASSERT_EQ(ImaSetLineEnd(zdcHandle, 1, 3), 1);
  ASSERT_EQ(ImaSetLineEndSize(zdcHandle, 1e12f), 1);
  Forget();
  ASSERT_EQ(Draw({{0, 0}, {100, 0}}), 1);
  // The base lies 1e14 units behind the tip, far outside a LONG, and converting such a value
  // directly would be undefined. The coordinates are held at the limits instead, while the tip
  // stays exact.
  EXPECT_EQ(Polylines(46),
            Pieces({{{INT32_MIN, INT32_MIN}, {100, 0}, {INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MIN}}}));
}

// ---- Bezier paths -----------------------------------------------------------------------------------------

TEST_F(Lines, EachBezierSegmentIsAPolylineWithItsOwnEnds) {
  // Each segment takes four points and shares its last with the next, so 4 points make one segment
  // and 7 make two, joined at (100, 0).
  const POINT path[7] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, -100}, {200, -100}, {200, 0}};
  ASSERT_EQ(ImaSetLineEnd(zdcHandle, 1, 1), 1);
  Forget();
  ASSERT_EQ(ImaBezierDev(zdcHandle, path, 4), 1);
  auto drawn = Polylines();
  ASSERT_EQ(drawn.size(), 3u);  // the curve and the two strokes of its end
  // Sixteen equal steps give 17 points, and index 8 is the middle of the curve: x = (0 + 3*0 +
  // 3*100 + 100) / 8 = 50 and y = (0 + 3*100 + 3*100 + 0) / 8 = 75.
  EXPECT_EQ(drawn[0].size(), 17u);
  EXPECT_EQ(drawn[0].front(), P(0, 0));
  EXPECT_EQ(drawn[0][8], P(50, 75));
  EXPECT_EQ(drawn[0].back(), P(100, 0));
  Forget();
  ASSERT_EQ(ImaBezierDev(zdcHandle, path, 7), 1);
  drawn = Polylines();
  // Three polylines for each segment, so index 3 is the second curve.
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn[3].size(), 17u);
  EXPECT_EQ(drawn[3].front(), P(100, 0));
  EXPECT_EQ(drawn[3][8], P(150, -75));
  Forget();
  EXPECT_EQ(ImaBezierDev(zdcHandle, path, 0), 1);
  // Too few points for one segment succeed and draw nothing, in contrast to the negative count and
  // the null pointer below, which are refused with a report.
  EXPECT_EQ(ImaBezierDev(zdcHandle, path, 3), 1);
  EXPECT_EQ(rec->callCount, 0);
  // A failed segment fails the path; the others are still drawn.
  ImaSetLineEnd(zdcHandle, 1, 0);
  rec->failing = 1ull << 44;
  Forget();
  EXPECT_EQ(ImaBezierDev(zdcHandle, path, 7), 0);
  EXPECT_EQ(Calls(44), 2);
  rec->failing = 0;
  host.Clear();
  EXPECT_EQ(ImaBezierDev(zdcHandle, path, -4), 0);
  EXPECT_EQ(ImaBezierDev(zdcHandle, nullptr, 4), 0);
  EXPECT_EQ(Reports(10803), 2);
}

TEST_F(Lines, AWorldBezierIsTransformedFirst) {
  // Maps y to 100 - y. The middle of the curve, (50, 75), becomes (50, 25), and its end (100, 0)
  // becomes (100, 100).
  const float m[6] = {1, 0, 0, -1, 0, 100};
  ASSERT_EQ(ImaCombineMatrix2D(zdcHandle, m, 3), 1);
  const float path[8] = {0, 0, 0, 100, 100, 100, 100, 0};
  Forget();
  ASSERT_EQ(ImaBezier(zdcHandle, path, 4), 1);
  auto drawn = Polylines();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0][8], P(50, 25));
  EXPECT_EQ(drawn[0].back(), P(100, 100));
  host.Clear();
  // The array holds only four points, so the count has to be refused before a point is read.
  EXPECT_EQ(ImaBezier(zdcHandle, path, ima::kMaxPoints2D + 1), 0);
  EXPECT_EQ(Reports(10804), 1);
}

// ---- Polylines in world and 3D coordinates, clipped ----------------------------------------------------------

TEST_F(Lines, ClippedPolylinesAreDrawnAsTheirVisibleRuns) {
  // The visible area is 0 to 10 in both directions.
  const float rect[4] = {0, 10, 10, 0};
  ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
  // A run ends where the line leaves the area, and a new one starts where it comes back. In the
  // first case (2, 5) to (15, 5) is cut at x = 10, the segment at x = 15 is dropped, and the way
  // back enters at (10, 8). A line with no visible segment makes no call at all and still
  // succeeds.
  struct Case {
    const char *name;
    std::initializer_list<float> line;
    Pieces runs;
  } cases[] = {
      {"leaves and re-enters", {2, 5, 15, 5, 15, 8, 5, 8}, {{{2, 5}, {10, 5}}, {{10, 8}, {5, 8}}}},
      {"starts outside", {-5, 5, 5, 5, 5, 2}, {{{0, 5}, {5, 5}, {5, 2}}}},
      {"ends outside", {5, 2, 5, 5, 15, 5}, {{{5, 2}, {5, 5}, {10, 5}}}},
      {"the last segments outside", {2, 2, 8, 2, 20, 2, 30, 2}, {{{2, 2}, {8, 2}, {10, 2}}}},
      {"out and back in one segment", {5, 5, 5, 20, 8, 20, 8, 5}, {{{5, 5}, {5, 10}}, {{8, 10}, {8, 5}}}},
      {"crosses", {-5, 5, 15, 5}, {{{0, 5}, {10, 5}}}},
      {"outside", {20, 20, 30, 30, 40, 20}, {}},
      {"one point inside", {5, 5}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    EXPECT_EQ(DrawWorld(c.line), 1);
    EXPECT_EQ(Polylines(), c.runs);
  }
  rec->failing = 1ull << 44;
  EXPECT_EQ(DrawWorld({2, 5, 15, 5, 15, 8, 5, 8}), 0);
  rec->failing = 0;
  // No points are left in the context after the failed draw.
  EXPECT_EQ(zdc->pointCount, 0);
}

TEST_F(Lines, ClippingIsInTheWorldBeforeTheTransform) {
  // Maps (x, y) to (2x, 100 - 2y). The line is first cut to x from 0 to 10 at y = 5 and then
  // becomes (0, 90) to (20, 90). Clipping after the transform would find y = 90 outside the
  // rectangle and draw nothing.
  const float yUp[6] = {2, 0, 0, -2, 0, 100};
  ASSERT_EQ(ImaCombineMatrix2D(zdcHandle, yUp, 3), 1);
  const float rect[4] = {0, 10, 10, 0};
  ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
  Forget();
  ASSERT_EQ(DrawWorld({-5, 5, 15, 5}), 1);
  EXPECT_EQ(Polylines(), Pieces({{{0, 90}, {20, 90}}}));
  // 3D lines are not clipped.
  const float line3[6] = {-5, 5, 0, 15, 5, 0};
  Forget();
  ASSERT_EQ(ImaPolyline3D(zdcHandle, line3, 2), 1);
  EXPECT_EQ(Polylines(), Pieces({{{-10, 90}, {30, 90}}}));
}

TEST_F(Lines, CountsAreCheckedOnEverySlot) {
  // Each array holds a single point or less, so the larger counts must be turned down before any
  // point is read. ExpectRefused also checks that the processor was not called.
  const float world[2] = {1, 1};
  const POINT logical[1] = {{1, 1}};
  ExpectRefused({
      {"device, negative", [&] { return ImaPolylineDev(zdcHandle, logical, -1); }, 10803},
      {"device, no points", [&] { return ImaPolylineDev(zdcHandle, nullptr, 3); }, 10803},
      {"device, too many", [&] { return ImaPolylineDev(zdcHandle, logical, ima::kMaxPoints2D + 1); }, 10804},
      {"world, negative", [&] { return ImaPolyline(zdcHandle, world, -2); }, 10803},
      {"world, too many", [&] { return ImaPolyline(zdcHandle, world, ima::kMaxPoints2D + 1); }, 10804},
      {"3D, too many", [&] { return ImaPolyline3D(zdcHandle, world, ima::kMaxPoints3D + 1); }, 10804},
      {"3D, no points", [&] { return ImaPolyline3D(zdcHandle, nullptr, 2); }, 10803},
      {"bad device context", [&] { return ImaPolyline(reinterpret_cast<IMA_ZDC>(0x99), world, 1); }, 10803},
  });
}

}  // namespace
