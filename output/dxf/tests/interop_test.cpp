// Independent readers of the DXF processor's files: ezdxf reads one test
// drawing written in both encodings, audits it and finds the entities
// drawn; LibreOffice Draw converts the ASCII file.

#include <math.h>
#include <stdlib.h>

#include <sstream>

#include "dxfdriver.h"

namespace dxftest {
namespace {

using ::testing::ElementsAre;

const std::string kReader = std::string(ZRTEST_SOURCE_DIR) + "/output/dxf/tests/ezdxf_read.py";

struct Shape {
  bool closed;
  std::string linetype;
  int color;
  double width;
  std::vector<POINT> points;  // device points as written (a polygon's repeated point left out)
};

class DxfInterop : public DxfTest {
 protected:
  // The drawing points through the page transform, as the processor builds it.
  std::vector<double> Drawn(const std::vector<POINT> &points) {
    float m[16];
    ima.identity3D(m);
    ima.translate3D(m, 0, -800, 0, 0);
    ima.scale3D(m, 0.01f, -0.01f, 0, 1);
    ima.translate3D(m, 0, 0, 0, 1);
    std::vector<float> out(points.size() * 2);
    ima.matrixTransform(m, points.data(), out.data(), static_cast<int>(points.size()), 8);
    return std::vector<double>(out.begin(), out.end());
  }

  // Draws the test drawing into `name` with the options.
  void Draw(const char *options, const std::string &name) {
    FixtureIma::styles = {LineStyleDef{2, {30, 10}}};
    HODC odc = Export(options, name);
    ASSERT_NE(odc, nullptr);
    T().setPenStyle(odc, ZROLS_DASH);
    T().setPenColor(odc, RGB(255, 0, 0));
    T().setPenWidth(odc, 10);
    POINT line[3] = {{0, 800}, {123, 456}, {999, 1}};
    ASSERT_EQ(T().polyline(odc, line, 3), 1);
    T().setPenStyle(odc, ZROLS_USER);
    T().setPenColor(odc, RGB(0, 200, 0));
    POINT triangle[4] = {{100, 100}, {200, 100}, {150, 50}, {100, 100}};
    ASSERT_EQ(T().polygon(odc, triangle, 4), 1);
    T().setPenStyle(odc, ZROLS_SOLID);
    T().setPenColor(odc, RGB(0, 0, 0));
    T().setPenWidth(odc, 0);
    RECT r{10, 20, 310, 420};
    ASSERT_EQ(T().rectangle(odc, &r), 1);
    INT ax[5] = {60, 60, 60, 60, 60}, ay[5] = {0, 0, 0, 0, 0};
    ASSERT_EQ(T().exportText(odc, 100, 700, ax, ay, "Hello", 5, nullptr, 100, 0, 0, RGB(0, 0, 255)), 1);
    ASSERT_EQ(T().deleteODC(odc), 1);
    EXPECT_TRUE(Heard().empty());
  }

  std::vector<std::string> Read(const std::string &file, const char *encoding) {
    std::string out;
    EXPECT_EQ(zrtest::RunCommand("timeout 120 /usr/bin/python3 " + kReader + " " + file + " " + encoding, &out), 0)
        << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  void Check(const std::string &file, const char *encoding) {
    std::vector<std::string> lines = Read(Path(file), encoding);
    std::vector<Shape> shapes = {
        {false, "ZRDASHED", 1, 0.1, {{0, 800}, {123, 456}, {999, 1}}},
        {true, "ZRCUSTOM0", 3, 0.1, {{100, 100}, {200, 100}, {150, 50}}},
        {true, "CONTINUOUS", 0, 0, {{10, 420}, {10, 20}, {310, 20}, {310, 420}}},
    };
    size_t shape = 0;
    bool audited = false, text = false;
    std::vector<std::string> ltypes;
    for (const std::string &line : lines) {
      std::istringstream f(line);
      std::string kind;
      f >> kind;
      if (kind == "audit") {
        int errors = -1;
        f >> errors;
        EXPECT_EQ(errors, 0) << line;
        audited = true;
      } else if (kind == "recover") {
        int fixes = -1, errors = -1;
        f >> fixes >> errors;
        EXPECT_EQ(fixes, 0) << line;
        EXPECT_EQ(errors, 0) << line;
      } else if (kind == "ltype") {
        std::string name;
        f >> name;
        // ezdxf adds its own BYBLOCK and BYLAYER.
        if (name.rfind("ZR", 0) == 0 || name == "CONTINUOUS") ltypes.push_back(line);
      } else if (kind == "polyline") {
        ASSERT_LT(shape, shapes.size()) << line;
        const Shape &s = shapes[shape++];
        int closed, color;
        std::string linetype;
        double width;
        size_t n;
        f >> closed >> linetype >> color >> width >> n;
        EXPECT_EQ(closed != 0, s.closed) << line;
        EXPECT_EQ(linetype, s.linetype) << line;
        EXPECT_EQ(color, s.color) << line;
        EXPECT_NEAR(width, s.width, 1e-6) << line;
        ASSERT_EQ(n, s.points.size()) << line;
        std::vector<double> expected = Drawn(s.points);
        for (double e : expected) {
          double v = NAN;
          f >> v;
          EXPECT_NEAR(v, e, 1e-6) << line;
        }
      } else if (kind == "text") {
        int color, halign;
        double height, factor, x, y, x2, y2, rotation;
        std::string value;
        f >> color >> height >> factor >> halign >> x >> y >> x2 >> y2 >> rotation >> value;
        EXPECT_EQ(color, 5);
        EXPECT_NEAR(height, 1.0, 1e-6);
        // "Hello": H e l l o = 1 + 1 + 0.5022 + 0.5022 + 1 times the height over 3 units.
        EXPECT_NEAR(factor, 3.0 / 4.0044, 1e-6);
        EXPECT_EQ(halign, 5);  // fit between the two points
        EXPECT_NEAR(x, 1.0, 1e-6);
        EXPECT_NEAR(y, 1.0, 1e-6);
        EXPECT_NEAR(x2, 4.0, 1e-6);
        EXPECT_NEAR(y2, 1.0, 1e-6);
        EXPECT_EQ(value, "Hello");
        text = true;
      } else {
        ADD_FAILURE() << line;
      }
    }
    EXPECT_TRUE(audited);
    EXPECT_TRUE(text);
    EXPECT_EQ(shape, shapes.size());
    EXPECT_THAT(ltypes, ElementsAre("ltype CONTINUOUS 0", "ltype ZRDASHED 0.75 0.5 -0.25",
                                    "ltype ZRDOTTED 0.25 0 -0.25", "ltype ZRDASHDOT 1 0.5 -0.25 0 -0.25",
                                    "ltype ZRDASHDOTDOT 1 0.25 -0.25 0 -0.25 0 -0.25", "ltype ZRCUSTOM0 0.4 0.3 -0.1"));
  }
};

TEST_F(DxfInterop, EzdxfReadsTheAsciiFile) {
  Draw("Defaults=1,AllStylesSame=0,AllTextToLines=0", "ascii.dxf");
  Check("ascii.dxf", "ascii");
}

TEST_F(DxfInterop, EzdxfReadsTheBinaryFile) {
  Draw("Defaults=1,AllStylesSame=0,AllTextToLines=0,FormatASCII=0", "binary.dxf");
  Check("binary.dxf", "binary");
}

TEST_F(DxfInterop, LibreOfficeDrawConvertsTheAsciiFile) {
  Draw("Defaults=1,AllStylesSame=0,AllTextToLines=0", "ascii.dxf");
  zrtest::TempDir profile;
  std::string out;
  ASSERT_EQ(zrtest::RunCommand("cd " + dir.path() + " && timeout 180 soffice -env:UserInstallation=file://" +
                                   profile.path() + " --headless --convert-to svg --outdir svg ascii.dxf",
                               &out),
            0)
      << out;
  std::string svg = zrtest::ReadFile(dir / "svg/ascii.svg");
  ASSERT_NE(svg.find("<svg"), std::string::npos) << out;
  // The text and the lines are there.
  EXPECT_NE(svg.find("Hello"), std::string::npos);
  EXPECT_NE(svg.find("<path"), std::string::npos);
}

}  // namespace
}  // namespace dxftest
