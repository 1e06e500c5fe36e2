// Fills and closed shapes on the recording processor: which of the
// processor's slots or the Bezier constructions draws an ellipse, rounded
// rectangle and pie, what the processor's slots are given, filled Bezier
// paths, polygons and poly-polygons clipped ring by ring, user-styled
// outlines and the fill forwarders.

#include <math.h>

#include <functional>

#include "draw.h"
#include "linked.h"

namespace {

using Ring = std::vector<std::pair<LONG, LONG>>;

class Shapes : public imatest::Internals {
 protected:
  Ring Points(const RecCall &call) const {
    Ring out;
    for (int i = 0; i < call.pointCount; ++i)
      out.emplace_back(rec->points[call.firstPoint + i].x, rec->points[call.firstPoint + i].y);
    return out;
  }
  std::vector<Ring> Drawn(int slot) const {
    std::vector<Ring> out;
    for (int i = 0; i < rec->callCount; ++i)
      if (rec->calls[i].slot == slot) out.push_back(Points(rec->calls[i]));
    return out;
  }
  void Matrix(std::initializer_list<float> m6) {
    const std::vector<float> m(m6);
    ASSERT_EQ(ImaCombineMatrix2D(zdcHandle, m.data(), 3), 1);
  }
  std::vector<float> Flat(std::initializer_list<float> v) { return v; }
};

// ---- The processor's slot or the construction ---------------------------------------------------------------

TEST_F(Shapes, WhoDrawsEachClosedShape) {
  const float box[4] = {-100, -50, 100, 50}, radii[2] = {20, 10}, p1[2] = {100, 0}, p2[2] = {0, 100};
  const int style = [] {
    const float l[2] = {10, 5};
    return ImaDefineLineStyle(l, 2);
  }();
  struct Shape {
    const char *name;
    int slot;
    std::function<int()> draw;
  } shapes[] = {
      {"ellipse", 50, [&] { return ImaEllipse(zdcHandle, box); }},
      {"rounded rectangle", 51, [&] { return ImaRoundRect(zdcHandle, box, radii); }},
      {"pie", 55, [&] { return ImaPie(zdcHandle, box, p1, p2); }},
  };
  struct Transform {
    const char *name;
    float m[16];
    bool bends;
  } transforms[] = {
      {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false},
      {"y up", {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, 1, 0, 300, 200, 0, 1}, false},
      {"rotated", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 300, 200, 0, 1}, true},
      {"sheared", {1, 0, 0, 0, 0.5f, 1, 0, 0, 0, 0, 1, 0, 300, 200, 0, 1}, true},
      {"z into y", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5f, 1, 0, 300, 200, 0, 1}, true},
      {"perspective", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.001f, 300, 200, 0, 1}, true},
  };
  const ZRO_TABLE full = zdc->table;
  for (const Shape &s : shapes)
    for (bool present : {true, false})
      for (bool userStyle : {false, true})
        for (const Transform &t : transforms) {
          SCOPED_TRACE(testing::Message() << s.name << (present ? ", slot present" : ", no slot")
                                          << (userStyle ? ", user style" : "") << ", " << t.name);
          zdc->table = full;
          void **slots = reinterpret_cast<void **>(&zdc->table);
          if (!present) slots[s.slot] = nullptr;
          ASSERT_EQ(ImaSetLineStyle(zdcHandle, userStyle ? style : 0), 1);
          ASSERT_EQ(ImaCombineMatrix3D(zdcHandle, t.m, 3), 1);
          Forget();
          host.Clear();
          EXPECT_EQ(s.draw(), 1);
          const bool processor = present && !userStyle && !t.bends;
          EXPECT_EQ(Calls(s.slot), processor ? 1 : 0);
          if (!userStyle) {
            EXPECT_EQ(Calls(46), processor ? 0 : 1);
          }
          EXPECT_EQ(Calls(49), 0);
          EXPECT_EQ(host.Texts().size(), 0u);
        }
  zdc->table = full;
}

TEST_F(Shapes, WhatTheProcessorsSlotsAreGiven) {
  Matrix({2, 0, 0, -3, 100, 200});
  const float box[4] = {-10, -20, 10, 20}, radii[2] = {10.25f, 4.5f}, p1[2] = {10, 0}, p2[2] = {0, 20};
  ASSERT_EQ(ImaEllipse(zdcHandle, box), 1);
  ASSERT_EQ(ImaRoundRect(zdcHandle, box, radii), 1);
  ASSERT_EQ(ImaPie(zdcHandle, box, p1, p2), 1);
  const Ring logicalBox = {{80, 260}, {120, 140}};
  EXPECT_EQ(Drawn(50), std::vector<Ring>({logicalBox}));
  // Radii: the magnitudes of 2 x 10.25 and -3 x 4.5, halves away from zero.
  EXPECT_EQ(Drawn(51), std::vector<Ring>({{{80, 260}, {120, 140}, {21, 14}}}));
  EXPECT_EQ(Drawn(55), std::vector<Ring>({{{80, 260}, {120, 140}, {120, 200}, {100, 140}}}));
  const float negative[2] = {-10.5f, -1};
  Forget();
  ASSERT_EQ(ImaRoundRect(zdcHandle, box, negative), 1);
  EXPECT_EQ(Drawn(51)[0][2], std::make_pair(21, 3));
}

TEST_F(Shapes, APieWithoutWidthOrHeightDrawsNothing) {
  const float flat[4] = {0, 0, 100, 0}, thin[4] = {5, 0, 5, 50}, p1[2] = {100, 0}, p2[2] = {0, 100};
  const ZRO_TABLE full = zdc->table;
  for (bool present : {true, false}) {
    if (!present) zdc->table.pie = nullptr;
    Forget();
    EXPECT_EQ(ImaPie(zdcHandle, flat, p1, p2), 1);
    EXPECT_EQ(ImaPie(zdcHandle, thin, p1, p2), 1);
    EXPECT_EQ(rec->callCount, 0);
  }
  zdc->table = full;
  host.Clear();
  EXPECT_EQ(ImaPie(zdcHandle, nullptr, p1, p2), 0);
  EXPECT_EQ(ImaEllipse(zdcHandle, nullptr), 0);
  EXPECT_EQ(Reports(10803), 2);
}

TEST_F(Shapes, AMirroredPieTurnsAsTheProcessorsPieOnTheOutput) {
  // y up: the quarter from the positive x axis to the positive y axis of
  // the world is the quarter above and right of the centre on the output,
  // as the processor's counter-clockwise pie draws it.
  Matrix({1, 0, 0, -1, 200, 200});
  const float box[4] = {-100, -100, 100, 100}, p1[2] = {100, 0}, p2[2] = {0, 100};
  zdc->table.pie = nullptr;
  ASSERT_EQ(ImaPie(zdcHandle, box, p1, p2), 1);
  Ring pie = Drawn(46).at(0);
  EXPECT_EQ(pie.size(), 19u);
  for (auto [x, y] : pie) {
    EXPECT_GE(x, 200);
    EXPECT_LE(y, 200);
  }
}

// ---- Filled Bezier paths -------------------------------------------------------------------------------------

TEST_F(Shapes, AFilledBezierPathIsOnePolygon) {
  const POINT path[7] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, -100}, {0, -100}, {0, 0}};
  ASSERT_EQ(ImaFillBezierDev(zdcHandle, path, 7), 1);
  auto drawn = Drawn(46);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].size(), 33u);
  EXPECT_EQ(drawn[0][16], std::make_pair(100, 0));
  EXPECT_EQ(drawn[0][32], std::make_pair(0, 0));
  for (int bad : {0, 2, 3, 5, 6}) {
    SCOPED_TRACE(bad);
    host.Clear();
    Forget();
    EXPECT_EQ(ImaFillBezierDev(zdcHandle, path, bad), 0);
    EXPECT_EQ(Reports(10803), 1);
    EXPECT_EQ(rec->callCount, 0);
  }
  const float world[8] = {0, 0, 0, 10, 10, 10, 10, 0};
  Matrix({10, 0, 0, 10, 0, 0});
  Forget();
  ASSERT_EQ(ImaFillBezier(zdcHandle, world, 4), 1);
  EXPECT_EQ(Drawn(46).at(0)[8], std::make_pair(50, 75));
  host.Clear();
  EXPECT_EQ(ImaFillBezier(zdcHandle, world, ima::kMaxPoints2D + 1), 0);
  EXPECT_EQ(ImaFillBezierDev(zdcHandle, path, 3 * 178956970 + 1), 0);  // 17k + 1 above the limit
  EXPECT_EQ(Reports(10804), 2);
}

// ---- Polygons and clipping ------------------------------------------------------------------------------------

TEST_F(Shapes, PolygonsAreClippedAndWhatIsClippedAwayIsNotSent) {
  const float rect[4] = {0, 10, 10, 0};
  ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
  Matrix({1, 0, 0, -1, 0, 10});
  const float across[6] = {-4, 2, 6, 2, 6, 7}, outside[6] = {20, 20, 30, 20, 25, 30};
  ASSERT_EQ(ImaPolygon(zdcHandle, across, 3), 1);
  EXPECT_EQ(Drawn(46), std::vector<Ring>({{{0, 8}, {6, 8}, {6, 3}, {0, 6}, {0, 8}}}));
  Forget();
  EXPECT_EQ(ImaPolygon(zdcHandle, outside, 3), 1);
  EXPECT_EQ(rec->callCount, 0);
  // Rectangles are not clipped.
  const float big[4] = {-5, -5, 15, 15};
  ASSERT_EQ(ImaRectangle(zdcHandle, big), 1);
  EXPECT_EQ(Drawn(46), std::vector<Ring>({{{-5, 15}, {15, 15}, {15, -5}, {-5, -5}, {-5, 15}}}));
  EXPECT_EQ(zdc->pointCount, 0);
}

TEST_F(Shapes, PolyPolygonsAreClippedRingByRing) {
  const float rect[4] = {0, 10, 10, 0};
  ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
  const float rings[] = {2, 2, 4, 2, 4, 4, /**/ 20, 20, 30, 20, 30, 30, 20, 30, /**/ -2, 6, 6, 6, 6, 8};
  const INT counts[3] = {3, 4, 3};
  ASSERT_EQ(ImaPolyPolygon(zdcHandle, rings, counts, 3), 1);
  ASSERT_EQ(Calls(48), 1);
  const RecCall &call = rec->calls[0];
  EXPECT_EQ(call.ringCount, 2);
  EXPECT_EQ(std::vector<INT>(rec->rings + call.firstRing, rec->rings + call.firstRing + 2), std::vector<INT>({4, 5}));
  EXPECT_EQ(Points(call), Ring({{2, 2}, {4, 2}, {4, 4}, {2, 2}, {0, 6}, {6, 6}, {6, 8}, {0, 7}, {0, 6}}));
  // Every ring clipped away: nothing to draw.
  const INT one[1] = {4};
  Forget();
  EXPECT_EQ(ImaPolyPolygon(zdcHandle, rings + 6, one, 1), 1);
  EXPECT_EQ(rec->callCount, 0);
  // Without clipping the caller's rings go as they are.
  ASSERT_EQ(ImaSetClipRect(zdcHandle, nullptr), 1);
  ASSERT_EQ(ImaPolyPolygon(zdcHandle, rings, counts, 3), 1);
  EXPECT_EQ(rec->calls[0].ringCount, 3);
  EXPECT_EQ(rec->calls[0].pointCount, 10);
  // Twenty rings and more take their counts from a block.
  ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
  std::vector<float> many;
  std::vector<INT> manyCounts(25, 3);
  for (int i = 0; i < 25; ++i) {
    const float ring[6] = {1, 1, 9, 1, 5, 9};
    many.insert(many.end(), ring, ring + 6);
  }
  Forget();
  ASSERT_EQ(ImaPolyPolygon(zdcHandle, many.data(), manyCounts.data(), 25), 1);
  EXPECT_EQ(rec->calls[0].ringCount, 25);
  EXPECT_EQ(rec->calls[0].pointCount, 100);
}

TEST_F(Shapes, APolyPolygonNeedsTheProcessorsSlot) {
  const POINT points[3] = {{0, 0}, {10, 0}, {5, 5}};
  const INT counts[1] = {3};
  zdc->table.polyPolygon = nullptr;
  host.Clear();
  EXPECT_EQ(ImaPolyPolygonDev(zdcHandle, points, counts, 1), 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].id, 10819);
  EXPECT_EQ(host.Texts()[0].flags & ~ZRMSG_TEXT, ZRMSG_INTERNALWARN);
}

TEST_F(Shapes, CountsAndRingsAreCheckedOnEverySlot) {
  const float world[6] = {0, 0, 1, 0, 0, 1};
  const POINT logical[3] = {{0, 0}, {1, 0}, {0, 1}};
  const float nanX[2] = {NAN, 2}, nanY[2] = {2, NAN};
  const INT negative[2] = {3, -3}, overflow[3] = {0x7FFFFFF0, 0x7FFFFFF0, 3}, big3D[2] = {300000000, 100000000};
  ExpectRefused({
      {"polygon, negative", [&] { return ImaPolygon(zdcHandle, world, -1); }, 10803},
      {"polygon, no points", [&] { return ImaPolygon(zdcHandle, nullptr, 3); }, 10803},
      {"polygon, too many", [&] { return ImaPolygon(zdcHandle, world, ima::kMaxPoints2D + 1); }, 10804},
      {"device polygon, negative", [&] { return ImaPolygonDev(zdcHandle, logical, -3); }, 10803},
      {"3D polygon, too many", [&] { return ImaPolygon3D(zdcHandle, world, ima::kMaxPoints3D + 1); }, 10804},
      {"ring count negative", [&] { return ImaPolyPolygon(zdcHandle, world, negative, 2); }, 10803},
      {"rings negative", [&] { return ImaPolyPolygon(zdcHandle, world, negative, -2); }, 10803},
      {"ring sum past 32 bits", [&] { return ImaPolyPolygon(zdcHandle, world, overflow, 3); }, 10804},
      {"device ring sum past 32 bits", [&] { return ImaPolyPolygonDev(zdcHandle, logical, overflow, 3); }, 10804},
      {"3D rings past the limit", [&] { return ImaPolyPolygon3D(zdcHandle, world, big3D, 2); }, 10804},
      {"rectangle without a box", [&] { return ImaRectangle(zdcHandle, nullptr); }, 10803},
      {"rounded rectangle without radii", [&] { return ImaRoundRect(zdcHandle, world, nullptr); }, 10803},
      {"rounded rectangle, x radius not a number", [&] { return ImaRoundRect(zdcHandle, world, nanX); }, 10803},
      {"rounded rectangle, y radius not a number", [&] { return ImaRoundRect(zdcHandle, world, nanY); }, 10803},
  });
  // Drawn by the library as well (a user line style in force), they are refused alike.
  const float dash[2] = {4, 4};
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, ImaDefineLineStyle(dash, 2)), 1);
  ExpectRefused({{"library's rounded rectangle, radii not numbers",
                  [&] { return ImaRoundRect(zdcHandle, world, nanX); }, 10803}});
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, 0), 1);
  // With clipping the checks come first as well.
  const float rect[4] = {0, 10, 10, 0};
  ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
  host.Clear();
  EXPECT_EQ(ImaPolyPolygon(zdcHandle, world, overflow, 3), 0);
  EXPECT_EQ(Reports(10804), 1);
}

TEST_F(Shapes, ThreeDimensionalPolygonsAreNotClipped) {
  const float rect[4] = {0, 10, 10, 0};
  ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
  const float triangle[9] = {-5, 0, 1, 20, 0, 2, 5, 30, 3};
  ASSERT_EQ(ImaPolygon3D(zdcHandle, triangle, 3), 1);
  EXPECT_EQ(Drawn(46), std::vector<Ring>({{{-5, 0}, {20, 0}, {5, 30}}}));
  const INT counts[1] = {3};
  ASSERT_EQ(ImaPolyPolygon3D(zdcHandle, triangle, counts, 1), 1);
  EXPECT_EQ(Drawn(48), std::vector<Ring>({{{-5, 0}, {20, 0}, {5, 30}}}));
}

// ---- User-styled outlines ---------------------------------------------------------------------------------------

TEST_F(Shapes, AUserStyledPolygonIsFilledWithoutOutlineAndDashedAllRound) {
  const float l[2] = {10, 10};
  const int style = ImaDefineLineStyle(l, 2);
  ASSERT_EQ(ImaSetLineStyle(zdcHandle, style), 1);
  const POINT square[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
  const std::vector<Ring> dashes = {{{0, 0}, {10, 0}},    {{20, 0}, {30, 0}},   {{40, 0}, {40, 10}},
                                    {{40, 20}, {40, 30}}, {{40, 40}, {30, 40}}, {{20, 40}, {10, 40}},
                                    {{0, 40}, {0, 30}},   {{0, 20}, {0, 10}}};
  // Fill style 0: the outline alone, its closing segment included.
  ASSERT_EQ(ImaSetFillStyle(zdcHandle, 0), 1);
  Forget();
  ASSERT_EQ(ImaPolygonDev(zdcHandle, square, 4), 1);
  EXPECT_EQ(Calls(46), 0);
  EXPECT_EQ(Drawn(44), dashes);
  EXPECT_EQ(ImaGetLineStyle(zdcHandle), style);
  // A solid fill: the interior with pen style 5, then the same outline.
  ASSERT_EQ(ImaSetFillStyle(zdcHandle, 1), 1);
  zdc->dash.style = 0;
  Forget();
  ASSERT_EQ(ImaPolygonDev(zdcHandle, square, 4), 1);
  ASSERT_EQ(Calls(46), 1);
  int penStyle = -1;
  for (int i = 0; i < rec->callCount && rec->calls[i].slot != 46; ++i)
    if (rec->calls[i].slot == 28) penStyle = static_cast<int>(rec->calls[i].args[1]);
  EXPECT_EQ(penStyle, ZROLS_NONE);
  EXPECT_EQ(rec->values[28], 0);  // restored: the library dashes
  EXPECT_EQ(Drawn(44), dashes);
  EXPECT_EQ(ImaGetLineStyle(zdcHandle), style);
  // A closed ring draws no closing segment of its own.
  const POINT closed[5] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}};
  zdc->dash.style = 0;
  Forget();
  ASSERT_EQ(ImaPolygonDev(zdcHandle, closed, 5), 1);
  EXPECT_EQ(Drawn(44), dashes);
  // The processor's failure is the polygon's.
  rec->failing = 1ull << 46;
  EXPECT_EQ(ImaPolygonDev(zdcHandle, square, 4), 0);
  rec->failing = 0;
}

// ---- The fill forwarders -------------------------------------------------------------------------------------------

TEST_F(Shapes, FillSlotsAreForwarded) {
  const BYTE pattern[4] = {1, 2, 3, 4};
  const POINT origin{3, 4};
  POINT back{};
  BYTE buffer[4];
  EXPECT_EQ(ImaSetFillColor(zdcHandle, 0x010203), 1);
  EXPECT_EQ(ImaGetFillColor(zdcHandle), 0x010203u);
  EXPECT_EQ(ImaSetFillBkColor(zdcHandle, 0x040506), 1);
  EXPECT_EQ(ImaGetFillBkColor(zdcHandle), 0x040506u);
  EXPECT_EQ(ImaSetFillBkMode(zdcHandle, 1), 1);
  EXPECT_EQ(ImaGetFillBkMode(zdcHandle), 1);
  EXPECT_EQ(ImaSetFillStyle(zdcHandle, 6), 1);
  EXPECT_EQ(ImaGetFillStyle(zdcHandle), 6);
  EXPECT_EQ(ImaSetFillPattern(zdcHandle, pattern, 4), 1);
  ImaGetFillPattern(zdcHandle, buffer);
  EXPECT_EQ(ImaSetPatternOrigin(zdcHandle, &origin), 1);
  EXPECT_EQ(ImaGetPatternOrigin(zdcHandle, &back), 1);
  EXPECT_EQ(Slots(), std::vector<int>({32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43}));
  EXPECT_EQ(rec->calls[8].args[1], reinterpret_cast<LONG_PTR>(pattern));
  EXPECT_EQ(rec->calls[8].args[2], 4);
  EXPECT_EQ(rec->calls[10].args[1], reinterpret_cast<LONG_PTR>(&origin));
  // Without the processor's slot: a report, and the failure value.
  zdc->table.getBrushColor = nullptr;
  host.Clear();
  EXPECT_EQ(ImaGetFillColor(zdcHandle), 0u);
  EXPECT_EQ(Reports(10819), 1);
}

}  // namespace
