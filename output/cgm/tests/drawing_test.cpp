// The CGM processor's primitives with their attribute bundles, as golden
// bytes and as the decoder reads them: lines and their limits, polygons
// and poly-polygons, rectangles, ellipses and text.

#include <math.h>

#include <numeric>

#include "cgmdriver.h"

namespace cgmtest {
namespace {

using Lines = std::vector<std::string>;

class CgmDrawing : public CgmTest {
 protected:
  void SetUp() override {
    CgmTest::SetUp();
    odc = Export("d.cgm");
    ASSERT_NE(odc, nullptr);
  }
  // Closes the export; the decoder's body lines.
  Lines Close() {
    EXPECT_EQ(T().deleteODC(odc), 1);
    odc = nullptr;
    return Body(Decode(Path("d.cgm")));
  }
  Bytes CloseBytes() {
    EXPECT_EQ(T().deleteODC(odc), 1);
    odc = nullptr;
    Decode(Path("d.cgm"));
    return BodyBytes(Path("d.cgm"));
  }
  void TearDown() override {
    if (odc) T().deleteODC(odc);
    CgmTest::TearDown();
  }
  HODC odc = nullptr;
};

std::vector<POINT> Zigzag(int n, int step = 3) {
  std::vector<POINT> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p[static_cast<size_t>(i)] = POINT{i % 2000, (i * step) % 1500};
  return p;
}

std::string PointsOf(const std::vector<POINT> &p, size_t from, size_t count) {
  std::string out;
  for (size_t i = from; i < from + count; ++i) out += " " + std::to_string(p[i].x) + " " + std::to_string(-p[i].y);
  return out;
}

TEST_F(CgmDrawing, ALineWithItsBundleAsGoldenBytes) {
  T().setPenColor(odc, 0x00FF8001);  // red 1, green 0x80, blue 0xFF
  T().setPenWidth(odc, 3);
  T().setPenStyle(odc, ZROLS_DASH);
  POINT line[] = {{10, 20}, {30, 40}};
  ASSERT_EQ(T().polyline(odc, line, 2), 1);
  EXPECT_EQ(CloseBytes(), Words({0x5086, 1, 0x80, 0xFF, 0x5062, 3, 0x5042, 2, 0x4028, 10, 0xFFEC, 30, 0xFFD8}));
}

TEST_F(CgmDrawing, AFillWithItsBundleAsGoldenBytes) {
  // Brush style 5, backward diagonal: INTERIOR STYLE 3 and HATCH INDEX 3;
  // FILL COLOUR is class 5, id 23.
  T().setBrushStyle(odc, ZROFS_BDIAGONAL);
  T().setBrushColor(odc, 0x00030201);
  T().setBrushBkMode(odc, 1);
  T().setPenColor(odc, 0x000000FF);
  T().setPenWidth(odc, 2);
  RECT r{10, 20, 110, 220};
  ASSERT_EQ(T().rectangle(odc, &r), 1);
  EXPECT_EQ(CloseBytes(), Words({0x52C2, 3, 0x5302, 3, 0x3082, 1, 0x5362, 1,  0x5382, 2,   0x53A6, 0xFF, 0, 0,
                                 0x53C2, 1, 0x52E6, 1, 2,      3, 0x4168, 10, 0xFF24, 110, 0xFFEC}));
}

TEST_F(CgmDrawing, PolygonHeadersAtTheShortLongBoundary) {
  std::vector<POINT> p = Zigzag(8);
  T().setBrushStyle(odc, ZROFS_HOLLOW);
  ASSERT_EQ(T().polygon(odc, p.data(), 7), 1);
  ASSERT_EQ(T().polygon(odc, p.data(), 8), 1);
  Bytes body = CloseBytes();
  // Each fill bundle of a hollow brush: 7 elements, 36 bytes.
  const size_t bundle = 4 + 4 + 4 + 4 + 8 + 4 + 8;
  ASSERT_GE(body.size(), bundle + 2 + 28 + bundle + 4 + 32);
  EXPECT_EQ(Bytes(body.begin() + bundle, body.begin() + bundle + 2), Words({0x40FC}));
  size_t second = bundle + 2 + 28 + bundle;
  EXPECT_EQ(Bytes(body.begin() + static_cast<long>(second), body.begin() + static_cast<long>(second) + 4),
            Words({0x40FF, 32}));
}

TEST_F(CgmDrawing, PenAndBrushStylesMapAsTheReadersExpect) {
  struct Case {
    int pen, brush;
    Lines expected;  // the elements of style of one rectangle
  } cases[] = {
      {1000, 1, {"5/22 INTERIOR_STYLE 1", "5/27 EDGE_TYPE 1", "5/30 EDGE_VISIBILITY 1"}},
      {ZROLS_DOT,
       ZROFS_CROSS,
       {"5/22 INTERIOR_STYLE 3", "5/24 HATCH_INDEX 5", "5/27 EDGE_TYPE 3", "5/30 EDGE_VISIBILITY 1"}},
      {ZROLS_NONE,
       ZROFS_PATTERN,
       {"5/22 INTERIOR_STYLE 2", "5/25 PATTERN_INDEX 1", "5/27 EDGE_TYPE 1", "5/30 EDGE_VISIBILITY 0"}},
      {ZROLS_DASHDOTDOT, ZROFS_HOLLOW, {"5/22 INTERIOR_STYLE 0", "5/27 EDGE_TYPE 5", "5/30 EDGE_VISIBILITY 1"}},
  };
  RECT r{0, 0, 10, 10};
  for (const Case &c : cases) {
    T().setPenStyle(odc, c.pen);
    T().setBrushStyle(odc, c.brush);
    ASSERT_EQ(T().rectangle(odc, &r), 1);
  }
  T().setPenStyle(odc, 1000);
  POINT line[] = {{0, 0}, {5, 5}};
  ASSERT_EQ(T().polyline(odc, line, 2), 1);
  Lines body = Close();
  Lines styles;
  for (const std::string &l : body)
    if (l.find("INTERIOR") != std::string::npos || l.find("HATCH") != std::string::npos ||
        l.find("PATTERN") != std::string::npos || l.find("EDGE_TYPE") != std::string::npos ||
        l.find("EDGE_VIS") != std::string::npos)
      styles.push_back(l);
  Lines expected;
  for (const Case &c : cases) expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  EXPECT_EQ(styles, expected);
  EXPECT_EQ(Only(body, "LINE_TYPE"), (Lines{"5/2 LINE_TYPE 1"}));  // pen 1000: a user style is solid
}

TEST_F(CgmDrawing, NothingVisibleWritesNothing) {
  POINT p[] = {{0, 0}, {5, 5}, {9, 0}};
  INT counts[] = {3};
  RECT r{0, 0, 5, 5};
  T().setPenStyle(odc, ZROLS_NONE);
  EXPECT_EQ(T().polyline(odc, p, 3), 1);
  T().setBrushStyle(odc, ZROFS_HOLLOW);
  EXPECT_EQ(T().polygon(odc, p, 3), 1);
  EXPECT_EQ(T().polyPolygon(odc, p, counts, 1), 1);
  EXPECT_EQ(T().rectangle(odc, &r), 1);
  EXPECT_EQ(T().ellipse(odc, &r), 1);
  T().setPenStyle(odc, ZROLS_SOLID);
  EXPECT_EQ(T().polyline(odc, p, 1), 1);  // one point is no line
  EXPECT_EQ(Close(), Lines{});
  EXPECT_TRUE(Heard().empty());
}

TEST_F(CgmDrawing, RingsOfFiveAndFourPointsFillAsOneAndOutlineEach) {
  // Two closed rings: a square and a triangle inside it.
  POINT p[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {20, 20}, {60, 20}, {40, 60}, {20, 20}};
  INT counts[] = {5, 4};
  T().setBrushStyle(odc, ZROFS_SOLID);
  ASSERT_EQ(T().polyPolygon(odc, p, counts, 2), 1);
  EXPECT_EQ(T().getPenStyle(odc), ZROLS_SOLID);
  Lines body = Close();
  EXPECT_EQ(Only(body, "EDGE_VISIBILITY"), (Lines{"5/30 EDGE_VISIBILITY 0"}));
  EXPECT_EQ(Only(body, "EDGE_TYPE"), (Lines{"5/27 EDGE_TYPE 1"}));
  EXPECT_EQ(Only(body, "POLYGON"),
            (Lines{"4/7 POLYGON 0 0 100 0 100 -100 0 -100 0 0 20 -20 60 -20 40 -60 20 -20 0 0"}));
  EXPECT_EQ(Only(body, "POLYLINE"),
            (Lines{"4/1 POLYLINE 0 0 100 0 100 -100 0 -100 0 0", "4/1 POLYLINE 20 -20 60 -20 40 -60 20 -20"}));
  EXPECT_EQ(Only(body, "LINE_COLOUR").size(), 2u);  // a line bundle before each outline
}

TEST_F(CgmDrawing, OpenRingsAreClosedEmptyRingsSkippedAndBadCountsRefused) {
  POINT p[] = {{0, 0}, {100, 0}, {100, 100}, {20, 20}, {60, 20}, {40, 60}};
  INT counts[] = {3, 0, 3};
  ASSERT_EQ(T().polyPolygon(odc, p, counts, 3), 1);
  INT bad[] = {3, -1};
  EXPECT_EQ(T().polyPolygon(odc, p, bad, 2), 0);
  EXPECT_EQ(T().polyPolygon(odc, p, counts, -1), 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13604:32769", "13604:32769"}));
  T().setPenStyle(odc, ZROLS_NONE);
  ASSERT_EQ(T().polyPolygon(odc, p, counts, 3), 1);
  EXPECT_EQ(T().getPenStyle(odc), ZROLS_NONE);
  Lines body = Close();
  Lines joined = {"4/7 POLYGON 0 0 100 0 100 -100 0 0 20 -20 60 -20 40 -60 20 -20 0 0"};
  Lines polygons = Only(body, "POLYGON");
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0], joined[0]);
  EXPECT_EQ(polygons[1], joined[0]);
  // The outlines only for the first: each ring closed.
  EXPECT_EQ(Only(body, "POLYLINE"),
            (Lines{"4/1 POLYLINE 0 0 100 0 100 -100 0 0", "4/1 POLYLINE 20 -20 60 -20 40 -60 20 -20"}));
}

TEST_F(CgmDrawing, LongLinesGoAsPolylinesSharingTheirJoints) {
  std::vector<POINT> p = Zigzag(20000);
  ASSERT_EQ(T().polyline(odc, p.data(), 10000), 1);
  EXPECT_TRUE(Heard().empty());
  ASSERT_EQ(T().polyline(odc, p.data(), 20000), 1);  // cut to 16383 points
  EXPECT_EQ(Heard(), (std::vector<std::string>{"16802:32769"}));
  Lines lines = Only(Close(), "POLYLINE");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "4/1 POLYLINE" + PointsOf(p, 0, 8191));
  EXPECT_EQ(lines[1], "4/1 POLYLINE" + PointsOf(p, 8190, 1810));
  EXPECT_EQ(lines[2], "4/1 POLYLINE" + PointsOf(p, 0, 8191));
  EXPECT_EQ(lines[3], "4/1 POLYLINE" + PointsOf(p, 8190, 8191));
  EXPECT_EQ(lines[4], "4/1 POLYLINE" + PointsOf(p, 16380, 3));
}

TEST_F(CgmDrawing, LongPolygonsArePartitionedAndTooLongOnesDropped) {
  std::vector<POINT> p = Zigzag(16384);
  ASSERT_EQ(T().polygon(odc, p.data(), 16383), 1);
  EXPECT_TRUE(Heard().empty());
  ASSERT_EQ(T().polygon(odc, p.data(), 16384), 1);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"16802:32769"}));
  host.Clear();
  INT counts[] = {16384, 3};
  ASSERT_EQ(T().polyPolygon(odc, p.data(), counts, 2), 1);  // the first ring alone is too long
  EXPECT_EQ(Heard(), (std::vector<std::string>{"16802:32769"}));
  host.Clear();
  // A second ring that would pass the limit is left out; the first is drawn.
  INT two[] = {3, 16381};  // the second closes to 16382 points
  std::vector<POINT> q = p;
  q[2] = q[0];
  ASSERT_EQ(T().polyPolygon(odc, q.data(), two, 2), 1);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"16802:32769"}));
  Lines body = Close();
  Lines polygons = Only(body, "POLYGON");
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0], "4/7 POLYGON" + PointsOf(p, 0, 16383));
  EXPECT_EQ(polygons[1], "4/7 POLYGON" + PointsOf(q, 0, 3));
}

TEST_F(CgmDrawing, RectanglesAndEllipsesAsReadersTakeThem) {
  RECT r{100, 200, 300, 500};
  ASSERT_EQ(T().rectangle(odc, &r), 1);
  ASSERT_EQ(T().ellipse(odc, &r), 1);
  RECT odd{-3, -3, 0, 0};
  ASSERT_EQ(T().ellipse(odc, &odd), 1);
  Lines body = Close();
  EXPECT_EQ(Only(body, "RECTANGLE"), (Lines{"4/11 RECTANGLE 100 -500 300 -200"}));
  // The centre, then (right, cy), then (cx, -top), truncated toward zero.
  EXPECT_EQ(Only(body, "ELLIPSE"), (Lines{"4/17 ELLIPSE 200 -350 300 -350 200 -200", "4/17 ELLIPSE -1 1 0 1 -1 3"}));
}

TEST_F(CgmDrawing, PointsWidthsAndHeightsSaturate) {
  POINT line[] = {{40000, -40000}, {-40000, 32768}};
  T().setPenWidth(odc, 100000);
  ASSERT_EQ(T().polyline(odc, line, 2), 1);
  RECT huge{-70000, -70000, 70000, 70000};
  ASSERT_EQ(T().ellipse(odc, &huge), 1);
  Lines body = Close();
  EXPECT_EQ(Only(body, "POLYLINE"), (Lines{"4/1 POLYLINE 32767 32767 -32768 -32768"}));
  EXPECT_EQ(Only(body, "LINE_WIDTH"), (Lines{"5/3 LINE_WIDTH 32767"}));
  EXPECT_EQ(Only(body, "ELLIPSE"), (Lines{"4/17 ELLIPSE 0 0 32767 0 0 32767"}));
}

TEST_F(CgmDrawing, TextWithItsHeightOrientationFontAndColour) {
  gMetricsOk = true;
  gMetrics = ImaFontMetrics{};
  gMetrics.ascent = 8;
  gMetrics.descent = 1.5f;
  gMetrics.internalLeading = 0.5f;
  TypefaceRecord face{};
  face.index = 4;
  ASSERT_EQ(T().exportText(odc, 100, 200, nullptr, nullptr, "Hello", 5, &face, 100, 0, 450, 0x00FF0000), 1);
  EXPECT_GT(gMetricsCalls, 0);
  // A metrics sum of 0 leaves the height; a tiny height still has vectors.
  gMetrics = ImaFontMetrics{};
  ASSERT_EQ(T().exportText(odc, 0, 0, nullptr, nullptr, "A", 1, &face, -60, 0, 0, 0), 1);
  gMetricsOk = false;
  ASSERT_EQ(T().exportText(odc, 0, 0, nullptr, nullptr, "B", 1, nullptr, 1, 0, 0, 0), 1);
  EXPECT_EQ(T().exportText(odc, 0, 0, nullptr, nullptr, "", 0, nullptr, 10, 0, 0, 0), 1);
  Lines body = Close();
  Lines expected = {
      "5/13 CHARACTER_SPACING 0.0",
      "5/11 TEXT_PRECISION 2",
      "5/15 CHARACTER_HEIGHT 80",
      "5/12 CHARACTER_EXPANSION_FACTOR 1.0",
      "5/16 CHARACTER_ORIENTATION -56 56 56 56",
      "5/10 TEXT_FONT_INDEX 5",
      "5/18 TEXT_ALIGNMENT 1 0 0.0 0.0",
      "5/14 TEXT_COLOUR 0 0 255",
      "4/4 TEXT 100 -200 1 \"Hello\"",
  };
  ASSERT_GE(body.size(), expected.size());
  EXPECT_EQ(Lines(body.begin(), body.begin() + 9), expected);
  EXPECT_EQ(Only(body, "CHARACTER_HEIGHT"),
            (Lines{"5/15 CHARACTER_HEIGHT 80", "5/15 CHARACTER_HEIGHT 60", "5/15 CHARACTER_HEIGHT 1"}));
  EXPECT_EQ(Only(body, "CHARACTER_ORIENTATION")[2], "5/16 CHARACTER_ORIENTATION 0 99 100 0");
  EXPECT_EQ(Only(body, "TEXT_FONT_INDEX")[2], "5/10 TEXT_FONT_INDEX 1");
  EXPECT_EQ(Only(body, "TEXT").size(), 3u);
}

TEST_F(CgmDrawing, TextsOfUpTo255CharactersStayWhole) {
  std::string text(300, 'w');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(T().exportText(odc, 0, 0, nullptr, nullptr, text.c_str(), 254, nullptr, 10, 0, 0, 0), 1);
  ASSERT_EQ(T().exportText(odc, 0, 0, nullptr, nullptr, text.c_str(), 255, nullptr, 10, 0, 0, 0), 1);
  ASSERT_EQ(T().exportText(odc, 0, 0, nullptr, nullptr, text.c_str(), 300, nullptr, 10, 0, 0, 0), 1);
  Lines texts = Only(Close(), "TEXT");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "4/4 TEXT 0 0 1 \"" + text.substr(0, 254) + "\"");
  EXPECT_EQ(texts[1], "4/4 TEXT 0 0 1 \"" + text.substr(0, 255) + "\"");
  EXPECT_EQ(texts[2], texts[1]);
}

}  // namespace
}  // namespace cgmtest
