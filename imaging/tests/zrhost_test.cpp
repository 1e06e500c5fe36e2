// zrhost draw as a user runs it, on a fresh machine after the setup's
// profile step: the built-in scenes as PNGs a person can look at, their
// metafiles read by wmf2svg, and scripts with their errors.

#include <gtest/gtest.h>

#include <string>

#include "zrtest.h"

using namespace zrtest;

namespace {

class Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(RunCommand("ZRWIN_WINDIR='" + windir.path() + "' bash " + ZRTEST_SOURCE_DIR "/scripts/profile.sh", &out),
              0)
        << out;
  }
  int Zrhost(const std::string &args, std::string *out) {
    return RunCommand("env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost draw " + args,
                      out);
  }
  // The colour of one pixel of a picture, as GraphicsMagick reads it.
  std::string Pixel(const std::string &png, int x, int y) {
    std::string out;
    RunCommand("gm convert '" + png + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " txt:-", &out);
    size_t hash = out.find('#');
    return hash == std::string::npos ? out : out.substr(hash, 7);
  }
  TempDir windir;
  TempDir work;
};

TEST_F(Draw, TheBuiltInSceneAsAPicture) {
  std::string out;
  const std::string png = work / "house.png";
  ASSERT_EQ(Zrhost("house --export " + png, &out), 0) << out;
  EXPECT_EQ(out.find("[error"), std::string::npos) << out;
  std::string size;
  RunCommand("gm identify -format '%w %h' '" + png + "'", &size);
  EXPECT_EQ(size.substr(0, 7), "400 300");
  struct Case {
    int x, y;
    const char *colour;
  } cases[] = {
      {300, 90, "#000000"},   // inside the star
      {110, 230, "#FFFFFF"},  // inside the house
      {10, 150, "#000000"},   // the frame
      {40, 200, "#000000"},   // the house's wall
      {200, 40, "#FFFFFF"},   // the sky
      {280, 190, "#000000"},  // the fan's hub
  };
  for (const Case &c : cases) EXPECT_EQ(Pixel(png, c.x, c.y), c.colour) << c.x << "," << c.y;
  ASSERT_EQ(Zrhost("house --size 200x100 --export " + png, &out), 0) << out;
  RunCommand("gm identify -format '%w %h' '" + png + "'", &size);
  EXPECT_EQ(size.substr(0, 7), "200 100");
}

TEST_F(Draw, MetafilesReadByAnIndependentReader) {
  for (const char *kind : {"", "--kind metafile"}) {
    SCOPED_TRACE(kind);
    std::string out;
    const std::string wmf = work / "house.wmf", svg = work / "house.svg";
    ASSERT_EQ(Zrhost(std::string("house ") + kind + " --export " + wmf, &out), 0) << out;
    ASSERT_EQ(RunCommand("wmf2svg -o '" + svg + "' '" + wmf + "'", &out), 0) << out;
    std::string text = ReadFile(svg);
    size_t lines = 0;
    for (size_t at = text.find("<polyline"); at != std::string::npos; at = text.find("<polyline", at + 1)) ++lines;
    EXPECT_EQ(lines, 15u);  // the frame, four house parts and ten fan lines
    EXPECT_NE(text.find("<polygon"), std::string::npos);
  }
}

// Counts the elements <name of an SVG text.
size_t Elements(const std::string &svg, const std::string &name) {
  size_t n = 0;
  for (size_t at = svg.find("<" + name); at != std::string::npos; at = svg.find("<" + name, at + 1))
    n += svg[at + 1 + name.size()] == ' ';
  return n;
}

TEST_F(Draw, TheLinesScene) {
  std::string out;
  const std::string png = work / "lines.png";
  ASSERT_EQ(Zrhost("lines --export " + png, &out), 0) << out;
  EXPECT_EQ(out.find("[error"), std::string::npos) << out;
  struct Case {
    int x, y;
    const char *colour;
  } cases[] = {
      {30, 26, "#000000"},   // the solid line at y = 5 of the first panel, at 11 + 1.1 x, 20 + 1.1 y
      {30, 176, "#FFFFFF"},  // the same line clipped away in the panel below
      {20, 66, "#FF0000"},   // the user style {6, 3, 1, 3} at y = 42: its first dash from x = 17
      {24, 66, "#FFFFFF"},   // the first gap
      {26, 66, "#FF0000"},   // the dot
      {28, 66, "#FFFFFF"},  {20, 216, "#FFFFFF"},  // clipped at x = 15 in the panel below, its pattern from x = 28
      {29, 216, "#FF0000"},
  };
  for (const Case &c : cases) EXPECT_EQ(Pixel(png, c.x, c.y), c.colour) << c.x << "," << c.y;
  // The metafile: dashes, clipped runs and arrowheads are polylines and polygons of their own.
  const std::string wmf = work / "lines.wmf", svg = work / "lines.svg";
  ASSERT_EQ(Zrhost("lines --export " + wmf, &out), 0) << out;
  ASSERT_EQ(RunCommand("wmf2svg -o '" + svg + "' '" + wmf + "'", &out), 0) << out;
  const std::string text = ReadFile(svg);
  EXPECT_GT(Elements(text, "polyline"), 6u * 25);
  EXPECT_EQ(Elements(text, "polygon"), 6u * 4);  // two arrowheads of shape 2 and 3, on the line and the path
}

TEST_F(Draw, TheShapesScene) {
  std::string out;
  const std::string png = work / "shapes.png";
  ASSERT_EQ(Zrhost("shapes --export " + png, &out), 0) << out;
  EXPECT_EQ(out.find("[error"), std::string::npos) << out;
  struct Case {
    int x, y;
    const char *colour;
  } cases[] = {
      {30, 38, "#C0C0C0"},                         // the rectangle at (4, 4, 30, 30), at 11 + 1.1 x, 20 + 1.1 y
      {66, 38, "#C0C0FF"},                         // the ellipse
      {30, 120, "#808080"},                        // the square with a hole: its ring
      {30, 111, "#FFFFFF"},                        // and its hole
      {22, 258, "#FFFFFF"},                        // the ring clipped to (15, 85, 85, 15) in the panel below
      {41, 252, "#808080"}, {32, 259, "#FFFFFF"},  // the hole, clipped as well
  };
  for (const Case &c : cases) EXPECT_EQ(Pixel(png, c.x, c.y), c.colour) << c.x << "," << c.y;
  const std::string wmf = work / "shapes.wmf", svg = work / "shapes.svg";
  ASSERT_EQ(Zrhost("shapes --export " + wmf, &out), 0) << out;
  ASSERT_EQ(RunCommand("wmf2svg -o '" + svg + "' '" + wmf + "'", &out), 0) << out;
  const std::string text = ReadFile(svg);
  // The processor's own ellipses and rounded rectangles where the
  // transform lets it (the identity and y-up panels, both rows); the
  // rotated panels and the user-styled ellipse are polygons.
  size_t ellipses = 0;
  for (size_t at = text.find("<ellipse"); at != std::string::npos; at = text.find("<ellipse", at + 1))
    ellipses += text.substr(at, text.find("/>", at) - at).find("fill:lightblue") != std::string::npos;
  EXPECT_EQ(ellipses, 4u);
  EXPECT_EQ(Elements(text, "rect"), 4u);
  EXPECT_GE(Elements(text, "polygon"), 6u * 3);
}

TEST_F(Draw, AScriptOfImagingCalls) {
  const std::string script = work.Write("cross.txt",
                                        "# a cross, then the same through a scale of 2\n"
                                        "ImaPolylineDev [0 0 20 20]   # with the prefix\n"
                                        "polylinedev [20 0 0 20]\n"
                                        "CombineMatrix2D [2 0 0 2 0 0] 3\n"
                                        "TransformPolygon [20 20 30 20 30 30 20 30]\n");
  std::string out;
  const std::string png = work / "cross.png";
  ASSERT_EQ(Zrhost("'" + script + "' --size 80x80 --export " + png, &out), 0) << out;
  EXPECT_EQ(Pixel(png, 10, 10), "#000000");
  EXPECT_EQ(Pixel(png, 50, 50), "#000000");  // (25, 25) scaled by 2
  EXPECT_EQ(Pixel(png, 35, 35), "#FFFFFF");
}

TEST_F(Draw, ScriptErrorsNameTheLine) {
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
      {"PolylineDev [0 0 1 1]\nNoSuchCall 1\n", ":2: NoSuchCall is not an imaging call"},
      {"\n\nPolylineDev [0 0 1\n", ":3: a list without its closing bracket"},
      {"PolylineDev [0 0 1 1] 7\n", ":1: PolylineDev takes 1 argument(s)"},
      {"PolylineDev [0 0 1]\n", ":1: argument 1 of PolylineDev must be a list of two or more x y points"},
      {"SetMapMode x\n", ":1: not a number, a quoted text or a bracketed list: x"},
      {"SetMapMode \"8\n", ":1: a text without its closing quote"},
      {"CombineMatrix2D [1 0 0 1 0] 1\n", ":1: argument 1 of CombineMatrix2D must be a list of 6 numbers"},
      {"PopMatrix\n", ":1: PopMatrix failed"},
      {"[1 2]\n", ":1: a call starts with the name"},
      {"PolylineDev [0 0 nan 1]\n", ":1: a list holds numbers only"},
      {"PolylineDev [0 0 1e400 1]\n", ":1: a list holds numbers only"},
      {"PolylineDev [0 0 3e9 1]\n", ":1: argument 1 of PolylineDev holds a value beyond its range"},
      {"SetMapMode 1e12\n", ":1: argument 1 of SetMapMode holds a value beyond its range"},
      {"CombineMatrix2D [1e39 0 0 1 0 0] 1\n", ":1: argument 1 of CombineMatrix2D holds a value beyond its range"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const std::string script = work.Write("bad.txt", c.text);
    std::string out;
    EXPECT_NE(Zrhost("'" + script + "'", &out), 0);
    EXPECT_NE(out.find("zrhost draw: " + script + c.message), std::string::npos) << out;
  }
}

TEST_F(Draw, CommandLineErrors) {
  struct Case {
    const char *args;
    const char *message;
  } cases[] = {
      {"", "zrhost draw: "},
      {"nosuchscene", "neither a built-in scene"},
      {"lines --export x.dxf", "no output for the extension \"dxf\""},
      {"shapes --size 0x10", "--size takes WxH"},
      {"shapes --size 10", "--size takes WxH"},
      {"shapes --kind plotter", "--kind is bitmap, metafile or window"},
      {"shapes --kind bitmap --export x.wmf", "a bitmap is saved as .png"},
      {"shapes --export", "--export"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    std::string out;
    EXPECT_NE(Zrhost(c.args, &out), 0);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  std::string out;
  EXPECT_EQ(Zrhost("--help", &out), 0);
  EXPECT_NE(out.find("--kind bitmap|metafile|window"), std::string::npos);
  EXPECT_NE(out.find("TransformPolyline"), std::string::npos);
}

}  // namespace
