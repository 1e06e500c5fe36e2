// The clippers and the Bezier constructions checked by independent
// geometry: shapely's intersections give the areas of clipped random
// polygons and the visible length and runs of clipped polylines
// (interop/clip_shapely.py); cairo rasterises the constructions beside its
// own analytic ellipse, rounded rectangle and pie (interop/shapes_cairo.py).

#include <math.h>

#include <functional>
#include <iostream>
#include <random>
#include <sstream>

#include "draw.h"
#include "linked.h"

namespace {

using imatest::Internals;

constexpr double kPi = 3.14159265358979323846;

// A value on a grid of 1/64, so that every input is exact in f32.
float Grid(std::mt19937 &random, double low, double high) {
  std::uniform_real_distribution<double> value(low, high);
  return static_cast<float>(round(value(random) * 64) / 64);
}

int RunPython(const std::string &script, const std::string &arguments, std::string *out) {
  return zrtest::RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/imaging/tests/interop/" + script + " " + arguments,
                            out);
}

TEST_F(Internals, ClippedRandomPolygonsAndPolylinesAgreeWithShapely) {
  std::mt19937 random(1905);
  std::ostringstream cases;
  for (int n = 0; n < 300; ++n) {
    // A rectangle, and a polygon star-shaped about a centre near it, its
    // angles apart: simple, often concave, in or across the rectangle or
    // outside it.
    const float l = Grid(random, -20, 40), b = Grid(random, -20, 40);
    const float rect[4] = {l, b + Grid(random, 10, 90), l + Grid(random, 10, 90), b};
    ASSERT_EQ(ImaSetClipRect(zdcHandle, rect), 1);
    const float cx = Grid(random, -30, 130), cy = Grid(random, -30, 130);
    const int k = 3 + static_cast<int>(random() % 14);
    std::vector<double> angles;
    for (int i = 0; i < k; ++i)
      angles.push_back((i + std::uniform_real_distribution<double>(0, 0.8)(random)) * 2 * kPi / k);
    std::vector<float> polygon;
    for (double a : angles) {
      const double r = Grid(random, 5, 90);
      polygon.push_back(static_cast<float>(round((cx + r * cos(a)) * 64) / 64));
      polygon.push_back(static_cast<float>(round((cy + r * sin(a)) * 64) / 64));
    }
    zdc->pointCount = 0;
    ASSERT_EQ(ima::ClipPolygon(zdc, polygon.data(), k), 1);
    cases << "polygon " << rect[0] << " " << rect[3] << " " << rect[2] << " " << rect[1] << " |";
    for (float v : polygon) cases << " " << v;
    cases << " |";
    const float *out = ima::ZdcFloatPoints(zdc);
    cases.precision(9);
    for (int i = 0; i < 2 * zdc->pointCount; ++i) cases << " " << out[i];
    cases << "\n";
    // A polyline going right, so that it never crosses itself.
    std::vector<float> line;
    float x = Grid(random, -30, 20);
    for (int i = 0; i < 12; ++i) {
      line.push_back(x);
      line.push_back(Grid(random, -20, 120));
      x += Grid(random, 1, 15);
    }
    double visible = 0;
    for (int i = 0; i + 1 < 12; ++i) {
      float p[2] = {line[2 * i], line[2 * i + 1]}, q[2] = {line[2 * i + 2], line[2 * i + 3]};
      if (ima::ClipSegment(p, q, rect))
        visible += hypot(static_cast<double>(q[0]) - p[0], static_cast<double>(q[1]) - p[1]);
    }
    Forget();
    ASSERT_EQ(ImaPolyline(zdcHandle, line.data(), 12), 1);
    cases << "polyline " << rect[0] << " " << rect[3] << " " << rect[2] << " " << rect[1] << " |";
    for (float v : line) cases << " " << v;
    cases << " | " << visible << " " << Calls(44) << "\n";
  }
  zrtest::TempDir work;
  const std::string file = work.Write("clipped.txt", cases.str());
  std::string out;
  EXPECT_EQ(RunPython("clip_shapely.py", "'" + file + "'", &out), 0) << out;
  EXPECT_NE(out.find("600 cases, 0 disagree"), std::string::npos) << out;
}

TEST_F(Internals, TheConstructionsDifferFromCairosShapesOnlyAlongTheirEdges) {
  struct Case {
    std::string outline;
    std::function<int()> draw;
  } cases[] = {
      {"ellipse 160 140 140 110",
       [&] {
         const float box[4] = {20, 30, 300, 250};
         return ima::BezierEllipse(zdc, box);
       }},
      {"ellipse 160 160 30 20",
       [&] {
         const float box[4] = {130, 140, 190, 180};
         return ima::BezierEllipse(zdc, box);
       }},
      {"roundrect 20 40 300 280 60 40",
       [&] {
         const float box[4] = {20, 40, 300, 280};
         return ima::BezierRoundRect(zdc, box, 60, 40);
       }},
      {"pie 160 160 140 140 0 " + std::to_string(-kPi / 2),
       [&] {
         const float box[4] = {20, 20, 300, 300}, p1[2] = {300, 160}, p2[2] = {160, 20};
         return ima::BezierPie(zdc, box, p1, p2);
       }},
      {"pie 160 160 140 100 0 " + std::to_string(-3 * kPi / 2),
       [&] {
         const float box[4] = {20, 60, 300, 260}, p1[2] = {300, 160}, p2[2] = {160, 300};
         return ima::BezierPie(zdc, box, p1, p2);
       }},
  };
  std::ostringstream lines;
  for (const Case &c : cases) {
    Forget();
    ASSERT_EQ(c.draw(), 1) << c.outline;
    ASSERT_EQ(Calls(46), 1);
    const RecCall &call = rec->calls[0];
    lines << c.outline << " |";
    for (int i = 0; i < call.pointCount; ++i)
      lines << " " << rec->points[call.firstPoint + i].x << " " << rec->points[call.firstPoint + i].y;
    lines << "\n";
  }
  zrtest::TempDir work;
  const std::string file = work.Write("shapes.txt", lines.str());
  std::string out;
  // Integer subdivision rounds every midpoint down: the outline moves by up
  // to four pixels, whatever the shape's size.
  EXPECT_EQ(RunPython("shapes_cairo.py", "'" + file + "' 4", &out), 0) << out;
  std::cout << out;
}

}  // namespace
