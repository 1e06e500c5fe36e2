// What the DXF processor writes for the drawing: the line-type table,
// POLYLINE entities with their line type, colour and width, TEXT entities.

#include "dxfdriver.h"

namespace dxftest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The groups of the LTYPE record `name`.
std::vector<Group> LineType(const std::vector<Group> &groups, const std::string &name) {
  for (size_t at : Find(groups, "LTYPE")) {
    std::vector<Group> e = EntityAt(groups, at);
    if (e.size() > 1 && e[1] == (Group{2, name})) return e;
  }
  return {};
}

std::vector<Group> Ltype(const char *name, const char *description, std::vector<const char *> values) {
  std::vector<Group> out = {{0, "LTYPE"}, {2, name}, {70, "64"}, {3, description}, {72, "65"}};
  out.push_back({73, std::to_string(values.size() - 1)});
  out.push_back({40, values[0]});
  for (size_t i = 1; i < values.size(); ++i) out.push_back({49, values[i]});
  return out;
}

TEST_F(DxfTest, BuiltinLineTypesAtAKnownResolution) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  std::vector<Group> g = Close(odc);
  // 100 device units an inch, one drawing unit an inch.
  EXPECT_THAT(LineType(g, "CONTINUOUS"), ElementsAreArray(Ltype("CONTINUOUS", "ZR Solid", {"0.000000"})));
  EXPECT_THAT(LineType(g, "ZRDASHED"),
              ElementsAreArray(Ltype("ZRDASHED", "ZR Internal Dash", {"0.750000", "0.500000", "-0.250000"})));
  EXPECT_THAT(LineType(g, "ZRDOTTED"),
              ElementsAreArray(Ltype("ZRDOTTED", "ZR Internal Dot", {"0.250000", "0.000000", "-0.250000"})));
  EXPECT_THAT(LineType(g, "ZRDASHDOT"),
              ElementsAreArray(Ltype("ZRDASHDOT", "ZR Internal Dash-Dot",
                                     {"1.000000", "0.500000", "-0.250000", "0.000000", "-0.250000"})));
  EXPECT_THAT(
      LineType(g, "ZRDASHDOTDOT"),
      ElementsAreArray(Ltype("ZRDASHDOTDOT", "ZR Internal Dash-Dot-Dot",
                             {"1.000000", "0.250000", "-0.250000", "0.000000", "-0.250000", "0.000000", "-0.250000"})));
}

TEST_F(DxfTest, UserLineStylesFollowTheImagingSystemsDashing) {
  FixtureIma::styles = {LineStyleDef{1, {5}}, LineStyleDef{2, {30, 10}}, LineStyleDef{3, {10, 20, 30}}};
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  std::vector<Group> g = Close(odc);
  EXPECT_EQ(g.at(7), (Group{70, "8"}));
  EXPECT_THAT(LineType(g, "ZRCUSTOM0"),
              ElementsAreArray(Ltype("ZRCUSTOM0", "ZRCUSTOM0", {"0.100000", "0.050000", "-0.050000"})));
  EXPECT_THAT(LineType(g, "ZRCUSTOM1"),
              ElementsAreArray(Ltype("ZRCUSTOM1", "ZRCUSTOM1", {"0.400000", "0.300000", "-0.100000"})));
  // An odd count repeats with the phase turned, as the imaging system draws it.
  EXPECT_THAT(
      LineType(g, "ZRCUSTOM2"),
      ElementsAreArray(Ltype("ZRCUSTOM2", "ZRCUSTOM2",
                             {"1.200000", "0.100000", "-0.200000", "0.300000", "-0.100000", "0.200000", "-0.300000"})));
}

TEST_F(DxfTest, LineStyleScaleScalesTheUserStyles) {
  FixtureIma::styles = {LineStyleDef{2, {30, 10}}};
  FixtureIma::styleScale = 2;
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  EXPECT_THAT(LineType(Close(odc), "ZRCUSTOM0"),
              ElementsAreArray(Ltype("ZRCUSTOM0", "ZRCUSTOM0", {"0.800000", "0.600000", "-0.200000"})));
}

// The groups before the first vertex of a line drawn with the options.
struct SameCase {
  const char *name;
  const char *options;
  std::vector<Group> head;
};
class DxfSame : public DxfTest, public ::testing::WithParamInterface<SameCase> {};

TEST_P(DxfSame, PolylineCarriesTheGroupsTheFlagsLeave) {
  HODC odc = Export(GetParam().options);
  ASSERT_NE(odc, nullptr);
  T().setPenStyle(odc, ZROLS_DASH);
  T().setPenColor(odc, RGB(0, 0, 250));
  T().setPenWidth(odc, 20);
  POINT line[2] = {{0, 0}, {100, 100}};
  ASSERT_EQ(T().polyline(odc, line, 2), 1);
  std::vector<Group> g = Close(odc);
  EXPECT_THAT(EntityAt(g, Find(g, "POLYLINE").at(0)), ElementsAreArray(GetParam().head));
}

const SameCase kSameCases[] = {
    {"NoneSame",
     "Defaults=1,AllStylesSame=0",
     {{0, "POLYLINE"},
      {8, "ZRLAYER"},
      {6, "ZRDASHED"},
      {62, "5"},
      {40, "0.200000"},
      {41, "0.200000"},
      {70, "128"},
      {66, "1"}}},
    {"ColorsSame",
     "Defaults=1,AllStylesSame=0,AllColorsSame=1",
     {{0, "POLYLINE"}, {8, "ZRLAYER"}, {6, "ZRDASHED"}, {40, "0.200000"}, {41, "0.200000"}, {70, "128"}, {66, "1"}}},
    {"StylesSame",
     "Defaults=1",
     {{0, "POLYLINE"}, {8, "ZRLAYER"}, {62, "5"}, {40, "0.200000"}, {41, "0.200000"}, {70, "128"}, {66, "1"}}},
    {"WidthsSame",
     "Defaults=1,AllStylesSame=0,AllWidthsSame=1",
     {{0, "POLYLINE"}, {8, "ZRLAYER"}, {6, "ZRDASHED"}, {62, "5"}, {70, "128"}, {66, "1"}}},
    {"AllSame",
     "Defaults=1,AllColorsSame=1,AllWidthsSame=1",
     {{0, "POLYLINE"}, {8, "ZRLAYER"}, {70, "128"}, {66, "1"}}},
};
INSTANTIATE_TEST_SUITE_P(Table, DxfSame, ::testing::ValuesIn(kSameCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ColorCase {
  COLORREF color;
  int dxf;
};
class DxfColor : public DxfTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(DxfColor, NearestTableColourByDistance) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  T().setPenColor(odc, GetParam().color);
  POINT line[2] = {{0, 0}, {100, 100}};
  T().polyline(odc, line, 2);
  std::vector<Group> g = Close(odc);
  EXPECT_EQ(EntityAt(g, Find(g, "POLYLINE").at(0)).at(3), (Group{62, std::to_string(GetParam().dxf)}));
}
INSTANTIATE_TEST_SUITE_P(Table, DxfColor,
                         ::testing::Values(ColorCase{RGB(250, 10, 10), 1}, ColorCase{RGB(128, 128, 128), 7},
                                           ColorCase{RGB(0, 0, 0), 0}, ColorCase{RGB(10, 240, 250), 4},
                                           ColorCase{RGB(255, 255, 0), 2}, ColorCase{RGB(127, 127, 127), 0},
                                           // Only the low three bytes count.
                                           ColorCase{0x81FF00FF, 6}));

// The vertices of each POLYLINE, as (closed, "x y" ...).
std::vector<std::pair<bool, std::vector<std::string>>> Polylines(const std::vector<Group> &g) {
  std::vector<std::pair<bool, std::vector<std::string>>> out;
  for (size_t i = 0; i < g.size(); ++i) {
    if (g[i] == (Group{0, "POLYLINE"})) {
      out.push_back({false, {}});
      for (const Group &x : EntityAt(g, i))
        if (x.code == 70) out.back().first = x.value == "129";
    } else if (g[i] == (Group{0, "VERTEX"})) {
      std::vector<Group> v = EntityAt(g, i);
      out.back().second.push_back(v.at(2).value + " " + v.at(3).value);
    }
  }
  return out;
}

TEST_F(DxfTest, PolygonsCloseAndRectanglesRunFromTheLowerLeft) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  POINT closed[4] = {{0, 800}, {100, 800}, {100, 700}, {0, 800}};
  POINT pair[2] = {{100, 700}, {100, 700}};
  EXPECT_EQ(T().polygon(odc, closed, 4), 1);
  EXPECT_EQ(T().polygon(odc, pair, 2), 1);
  RECT r{0, 700, 200, 800};
  EXPECT_EQ(T().rectangle(odc, &r), 1);
  POINT rings[5] = {{0, 800}, {100, 800}, {100, 700}, {200, 800}, {300, 800}};
  INT counts[3] = {3, 0, 2};
  EXPECT_EQ(T().polyPolygon(odc, rings, counts, 3), 1);
  auto p = Polylines(Close(odc));
  using V = std::vector<std::string>;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0], std::make_pair(true, V{"0.000000 0.000000", "1.000000 0.000000", "1.000000 1.000000"}));
  EXPECT_EQ(p[1], std::make_pair(true, V{"1.000000 1.000000", "1.000000 1.000000"}));
  EXPECT_EQ(p[2], std::make_pair(
                      true, V{"0.000000 0.000000", "0.000000 1.000000", "2.000000 1.000000", "2.000000 0.000000"}));
  EXPECT_EQ(p[3], std::make_pair(true, V{"0.000000 0.000000", "1.000000 0.000000", "1.000000 1.000000"}));
  // The ring with no points writes nothing.
  EXPECT_EQ(p[4], std::make_pair(true, V{"2.000000 0.000000", "3.000000 0.000000"}));
  EXPECT_THAT(Heard(), IsEmpty());
}

TEST_F(DxfTest, NothingDrawnWritesNothing) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  POINT line[2] = {{0, 0}, {100, 100}};
  EXPECT_EQ(T().polyline(odc, line, 1), 1);  // one point is no line
  EXPECT_EQ(T().polygon(odc, line, 0), 1);
  T().setPenStyle(odc, ZROLS_NONE);
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(T().polyline(odc, line, 2), 1);
  EXPECT_EQ(T().rectangle(odc, &r), 1);
  EXPECT_THAT(Heard(), IsEmpty());
  T().setPenStyle(odc, ZROLS_SOLID);
  EXPECT_EQ(T().polyline(odc, line, -1), 0);
  INT counts[2] = {2, -2};
  EXPECT_EQ(T().polyPolygon(odc, line, counts, 2), 0);
  EXPECT_EQ(T().exportText(odc, 0, 0, nullptr, nullptr, "A", -1, nullptr, 10, 0, 0, 0), 0);
  EXPECT_EQ(T().exportText(odc, 0, 0, nullptr, nullptr, "", 0, nullptr, 10, 0, 0, 0), 1);
  EXPECT_THAT(Heard(), ElementsAre("13604:32769", "13604:32769", "13604:32769"));
  std::vector<Group> g = Close(odc);
  EXPECT_THAT(Find(g, "POLYLINE"), IsEmpty());
  EXPECT_THAT(Find(g, "TEXT"), IsEmpty());
}

TEST_F(DxfTest, UndefinedUserStyleIsRefusedAndWritesNothing) {
  FixtureIma::styles = {LineStyleDef{1, {5}}};
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  // A style defined after the file's line-type table has no name in it.
  FixtureIma::styles.push_back(LineStyleDef{1, {7}});
  POINT line[2] = {{0, 0}, {100, 100}};
  T().setPenStyle(odc, ZROLS_USER + 1);
  EXPECT_EQ(T().polyline(odc, line, 2), 0);
  EXPECT_THAT(Heard(), ElementsAre("15001:32769"));
  T().setPenStyle(odc, ZROLS_USER);
  EXPECT_EQ(T().polyline(odc, line, 2), 1);
  std::vector<Group> g = Close(odc);
  ASSERT_EQ(Find(g, "POLYLINE").size(), 1u);
  EXPECT_EQ(EntityAt(g, Find(g, "POLYLINE")[0]).at(2), (Group{6, "ZRCUSTOM0"}));
}

TEST_F(DxfTest, OutOfMemoryForThePointsIsReported) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  std::vector<POINT> many(200000, POINT{1, 1});
  many[1] = POINT{2, 2};
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 1000);
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 1000);
  EXPECT_EQ(T().polyline(odc, many.data(), static_cast<int>(many.size())), 0);
  ZrTestFailCalls(ZRTEST_FAIL_HEAP, 0, 0);
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
  EXPECT_THAT(Heard(), ElementsAre("13603:32769"));
  Close(odc);
}

TEST_F(DxfTest, TextFitsBetweenItsEnds) {
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  FixtureIma::metricsOk = true;
  FixtureIma::metrics.ascent = 0.8f;
  FixtureIma::metrics.descent = 0.2f;
  // Height 200 device units is 2 drawing units; the advances span 3.
  INT ax[2] = {150, 150}, ay[2] = {0, 0};
  EXPECT_EQ(T().exportText(odc, 100, 700, ax, ay, "AB", 2, nullptr, 200, 0, 900, RGB(255, 0, 0)), 1);
  std::vector<Group> g = Close(odc);
  EXPECT_THAT(EntityAt(g, Find(g, "TEXT").at(0)),
              ElementsAre(Group{0, "TEXT"}, Group{8, "ZRLAYER"}, Group{62, "1"}, Group{10, "1.000000"},
                          Group{20, "1.000000"}, Group{30, "0.000000"}, Group{40, "1.600000"}, Group{1, "AB"},
                          Group{50, "90.000000"}, Group{41, "0.937500"}, Group{72, "5"}, Group{11, "4.000000"},
                          Group{21, "1.000000"}, Group{31, "0.000000"}));
}

struct TextCase {
  const char *name;
  std::string text;
  int height;
  bool metrics;  // ascent 1, the rest 0 unless `zeroSum`
  bool zeroSum;
  const char *written;
  const char *h;
  const char *factor;
};
class DxfText : public DxfTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DxfText, TextValueHeightAndWidthFactor) {
  const TextCase &c = GetParam();
  HODC odc = Export(kAllGroups);
  ASSERT_NE(odc, nullptr);
  FixtureIma::metricsOk = c.metrics;
  FixtureIma::metrics.ascent = c.zeroSum ? 1.0f : 1.0f;
  FixtureIma::metrics.descent = c.zeroSum ? -1.0f : 0.0f;
  std::vector<INT> ax(c.text.size(), 100), ay(c.text.size(), 0);
  EXPECT_EQ(T().exportText(odc, 0, 800, ax.data(), ay.data(), c.text.data(), static_cast<int>(c.text.size()), nullptr,
                           c.height, 0, 0, 0),
            1);
  std::vector<Group> g = Close(odc);
  std::vector<Group> e = EntityAt(g, Find(g, "TEXT").at(0));
  ASSERT_EQ(e.size(), 14u);
  EXPECT_EQ(e[7], (Group{1, c.written}));
  EXPECT_EQ(e[6], (Group{40, c.h}));
  EXPECT_EQ(e[9], (Group{41, c.factor}));
  EXPECT_THAT(Heard(), IsEmpty());
}

const TextCase kTextCases[] = {
    // 100 device units a character is 1 drawing unit; the height 1.
    {"WideLetters", "WW", 100, false, false, "WW", "1.000000", "0.748279"},
    {"NarrowLetter", "i", 100, false, false, "i", "1.000000", "2.973536"},
    {"HighCodeIsBlank",
     "a\xE9"
     "b",
     100, false, false, "a b", "1.000000", "1.000000"},
    {"ControlCodesAreBlanks", "a\r\nb\t", 100, false, false, "a  b ", "1.000000", "1.000000"},
    {"NulIsBlank", std::string("a\0b", 3), 100, false, false, "a b", "1.000000", "1.000000"},
    {"NoHeightFactorOne", "AB", 0, false, false, "AB", "0.000000", "1.000000"},
    {"MetricsSumZeroLeavesTheHeight", "AB", 100, true, true, "AB", "1.000000", "1.000000"},
    {"MetricsAllAscent", "AB", 200, true, false, "AB", "2.000000", "0.500000"},
};
INSTANTIATE_TEST_SUITE_P(Table, DxfText, ::testing::ValuesIn(kTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DxfTest, LongTextKeepsItsFirst255Characters) {
  HODC odc = Export("Defaults=1,AllTextToLines=0,FormatASCII=0");
  ASSERT_NE(odc, nullptr);
  std::string text(300, 'x');
  std::vector<INT> ax(text.size(), 10), ay(text.size(), 0);
  EXPECT_EQ(T().exportText(odc, 0, 800, ax.data(), ay.data(), text.data(), 300, nullptr, 100, 0, 0, 0), 1);
  std::vector<Group> g = Close(odc);
  std::vector<Group> e = EntityAt(g, Find(g, "TEXT").at(0));
  EXPECT_EQ(e.at(7), (Group{1, std::string(255, 'x')}));
  // The end point is where the 255th character ends.
  EXPECT_EQ(e.at(11), (Group{11, "25.500000"}));
}

}  // namespace
}  // namespace dxftest
