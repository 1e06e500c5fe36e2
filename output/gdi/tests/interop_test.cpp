// Independent readers of the GDI processor's export files: libwmf's
// wmf2svg and LibreOffice Draw read the test picture of `zrhost gdi` as a
// placeable metafile, and the metafile inside its clipboard file, and show
// its shapes where they were drawn.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "zrtest.h"

namespace {

// The picture's frame in device units (zrhost gdi): 10..390 by 10..290.
constexpr double kFrameLeft = 10, kFrameTop = 10, kFrameWidth = 380, kFrameHeight = 280;

std::vector<double> Numbers(const std::string &text) {
  std::vector<double> out;
  static const std::regex number(R"re(-?\d+(\.\d+)?)re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod(it->str()));
  return out;
}

// Maps a reader's coordinates back to device units through the frame
// rectangle it shows.
struct Frame {
  double x, y, w, h;
  double X(double v) const { return (v - x) / w * kFrameWidth + kFrameLeft; }
  double Y(double v) const { return (v - y) / h * kFrameHeight + kFrameTop; }
};

class GdiProcessorInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
    std::string out;
    ASSERT_EQ(zrtest::RunZrhost("gdi " + (dir / "pic"), &out), 0) << out;
    std::string clp = zrtest::ReadFile(dir / "pic.clp");
    ASSERT_GT(clp.size(), 101u);
    // The metafile bits of the clipboard file follow its 101-byte header.
    std::ofstream(dir / "clpbits.wmf", std::ios::binary) << clp.substr(101);
  }
  zrtest::TempDir windows;
  zrtest::TempDir dir;
};

void CheckWmf2svg(const std::string &svg, const std::string &what) {
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      svg, m, std::regex(R"re(<rect x="([-\d.]+)" y="([-\d.]+)" width="([-\d.]+)" height="([-\d.]+)")re")))
      << what;
  // The frame's pen is one unit wide: its outer edge is half a unit out.
  Frame f{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
  double ux = f.w / (kFrameWidth + 1), uy = f.h / (kFrameHeight + 1);
  f = Frame{f.x + ux / 2, f.y + uy / 2, f.w - ux, f.h - uy};
  ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<ellipse cx="([-\d.]+)" cy="([-\d.]+)")re"))) << what;
  EXPECT_NEAR(f.X(std::stod(m[1])), 90, 1.5) << what;
  EXPECT_NEAR(f.Y(std::stod(m[2])), 70, 1.5) << what;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<polygon points="([^"]*)")re"))) << what;
  std::vector<double> p = Numbers(m[1]);
  ASSERT_GE(p.size(), 6u) << what;
  EXPECT_NEAR(f.X(p[0]), 200, 1.5) << what;
  EXPECT_NEAR(f.Y(p[1]), 30, 1.5) << what;
  EXPECT_NEAR(f.X(p[4]), 140, 1.5) << what;
  EXPECT_NEAR(f.Y(p[5]), 120, 1.5) << what;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<polyline points="([^"]*)")re"))) << what;
  p = Numbers(m[1]);
  ASSERT_EQ(p.size(), 10u) << what;  // the metafile keeps the five points as they were given
  EXPECT_NEAR(f.X(p[0]), 290, 1.5) << what;
  EXPECT_NEAR(f.Y(p[3]), 230, 1.5) << what;
  EXPECT_NEAR(f.X(p[8]), 370, 1.5) << what;
  // The text, a character at a time at the advances given.
  std::string text;
  std::vector<double> xs;
  static const std::regex glyph(R"re(matrix\([^)]* ([-\d.]+) ([-\d.]+)\)"\s*>(.)</text>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), glyph); it != std::sregex_iterator(); ++it) {
    xs.push_back(f.X(std::stod((*it)[1].str())));
    text += (*it)[3].str();
  }
  EXPECT_EQ(text, "Zarnow") << what;
  ASSERT_EQ(xs.size(), 6u) << what;
  EXPECT_NEAR(xs[0], 40, 1.5) << what;
  EXPECT_NEAR(xs[5] - xs[0], 97, 1.5) << what;
}

TEST_F(GdiProcessorInterop, Wmf2svgShowsTheShapesWhereTheyWereDrawn) {
  for (const char *name : {"pic.wmf", "clpbits.wmf"}) {
    std::string out;
    ASSERT_EQ(zrtest::RunCommand("timeout 60 wmf2svg -o " + (dir / "out.svg") + " " + (dir / name), &out), 0) << out;
    CheckWmf2svg(zrtest::ReadFile(dir / "out.svg"), name);
  }
}

// The paths of LibreOffice's picture, in 0.01 mm, and its bounding box.
void CheckLibreOffice(const std::string &svg, double unitsPerDevice, const std::string &what) {
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      svg, m, std::regex(R"re(class="BoundingBox"[^>]*x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)")re")))
      << what;
  double x = std::stod(m[1]), y = std::stod(m[2]), w = std::stod(m[3]), h = std::stod(m[4]);
  EXPECT_NEAR(w / h, 400.0 / 300.0, 0.01) << what;
  if (unitsPerDevice > 0) {
    EXPECT_NEAR(w, 400 * unitsPerDevice, 2) << what;
  }
  double unit = w / 400;
  auto X = [&](double v) { return (v - x) / unit; };
  auto Y = [&](double v) { return (v - y) / unit; };
  std::string graphic = svg.substr(static_cast<size_t>(m.position(0)));
  std::vector<std::vector<double>> paths;
  static const std::regex path(R"re(<path ([^>]*) d="([^"]*)")re");
  for (auto it = std::sregex_iterator(graphic.begin(), graphic.end(), path); it != std::sregex_iterator(); ++it)
    paths.push_back(Numbers((*it)[2].str()));
  ASSERT_GE(paths.size(), 8u) << what;
  // The frame first, then the filled ellipse.
  EXPECT_NEAR(X(paths[0][0]), 10, 1.5) << what;
  EXPECT_NEAR(Y(paths[0][1]), 10, 1.5) << what;
  EXPECT_NEAR(X(paths[0][2]), 390, 1.5) << what;
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (size_t i = 0; i + 1 < paths[1].size(); i += 2) {
    left = std::min(left, X(paths[1][i]));
    right = std::max(right, X(paths[1][i]));
    top = std::min(top, Y(paths[1][i + 1]));
    bottom = std::max(bottom, Y(paths[1][i + 1]));
  }
  EXPECT_NEAR(left, 30, 1.5) << what;
  EXPECT_NEAR(right, 150, 1.5) << what;
  EXPECT_NEAR(top, 30, 1.5) << what;
  EXPECT_NEAR(bottom, 110, 1.5) << what;
  // The triangle.
  bool triangle = false;
  for (const auto &p : paths)
    if (p.size() == 8 && std::abs(X(p[0]) - 200) < 1.5 && std::abs(Y(p[1]) - 30) < 1.5 && std::abs(X(p[2]) - 260) < 1.5)
      triangle = true;
  EXPECT_TRUE(triangle) << what;
}

TEST_F(GdiProcessorInterop, LibreOfficeDrawShowsTheShapesWhereTheyWereDrawn) {
  // One start of LibreOffice for both files, with a profile of its own.
  std::string out;
  std::string command = "timeout 180 soffice -env:UserInstallation=file://" + (dir / "lo-profile") +
                        " --headless --convert-to svg --outdir " + (dir / "lo") + " " + (dir / "pic.wmf") + " " +
                        (dir / "clpbits.wmf");
  ASSERT_EQ(zrtest::RunCommand(command, &out), 0) << out;
  // The placeable header gives 100 units an inch: 25.4 hundredths of a millimetre a unit.
  CheckLibreOffice(zrtest::ReadFile(dir / "lo/pic.svg"), 25.4, "pic.wmf");
  CheckLibreOffice(zrtest::ReadFile(dir / "lo/clpbits.svg"), 0, "clpbits.wmf");
}

}  // namespace
