// zrhost draw as a user runs it, on a fresh machine after the setup's
// profile step: the built-in scenes as PNGs a person can look at, their
// metafiles read by wmf2svg, and scripts with their errors.

#include <stdio.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zrtest.h"

using namespace zrtest;

namespace {

class Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(WriteProfile(windir.path(), &out), 0) << out;
  }
  int Zrhost(const std::string &args, std::string *out) { return Host("draw " + args, out); }
  int Host(const std::string &args, std::string *out) {
    return RunCommand("env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost " + args, out);
  }
  // Standard output alone.
  int HostOut(const std::string &args, std::string *out) {
    return RunCommand("{ env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost " + args +
                          " 2>/dev/null; }",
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

// Every slot of the imaging system's entry table has a script word, or is
// one that zrhost makes itself, as draw --help lists them.
TEST_F(Draw, EverySlotOfTheEntryTableIsReached) {
  std::string help;
  ASSERT_EQ(HostOut("draw --help", &help), 0) << help;
  std::set<std::string> listed;
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line))
    if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && isupper(static_cast<unsigned char>(line[2])))
      listed.insert(line.substr(2, line.find(' ', 2) - 2));
  const std::string table = ReadFile(ZRTEST_SOURCE_DIR "/include/ima.h");
  std::set<int> slots;
  for (size_t at = table.find("/* "); at != std::string::npos; at = table.find("/* ", at + 3)) {
    int slot = -1;
    char name[64] = {};
    if (sscanf(table.c_str() + at, "/* %d Ima%63[A-Za-z0-9] */", &slot, name) != 2) continue;
    slots.insert(slot);
    EXPECT_EQ(listed.count(name), 1u) << "slot " << slot << " Ima" << name;
  }
  for (int slot = 0; slot <= 128; ++slot) EXPECT_EQ(slots.count(slot), 1u) << slot;
  EXPECT_NE(help.find("SetClipRect [left top right bottom]|[]\n"), std::string::npos) << help;
  EXPECT_NE(help.find("y up in a y-up world"), std::string::npos) << help;
}

// The calls a script could not make before: the pitch and family that
// make a mono face the one drawn, 3D primitives, hatches and patterns,
// getters and the matrix words.
TEST_F(Draw, ScriptsReachFacesIn3DHatchesPatternsAndTheMatrixWords) {
  const std::string script = work.Write("reach.txt",
                                        "SetFaceName \"DejaVu Sans Mono\"\n"
                                        "SetTextHeight 20\n"
                                        "TextOut [10 10] \"before\"\n"
                                        "SetPitchFamily 49\n"
                                        "GetPitchFamily\n"
                                        "GetTextSize \"iiii\"\n"
                                        "GetTextSize \"WWWW\"\n"
                                        "SetFillStyle 1\n"
                                        "SetFillColor 255\n"
                                        "Polygon3D [10 100 0 50 100 0 50 140 0 10 140 0]\n"
                                        "SetFillStyle 2\n"
                                        "SetFillColor 0\n"
                                        "SetFillBkMode 2\n"
                                        "SetFillBkColor 65280\n"
                                        "Rectangle [60 100 100 140]\n"
                                        "SetFillPattern [255 0 255 0 255 0 255 0]\n"
                                        "SetFillStyle 8\n"
                                        "Rectangle [110 100 150 140]\n"
                                        "GetFillStyle\n"
                                        "Identity3D\n"
                                        "Translate3D [100 0 0] 0\n"
                                        "CombineMatrix3D [] 1\n"
                                        "SetFillStyle 1\n"
                                        "SetFillColor 16711680\n"
                                        "Polygon3D [60 150 0 90 150 0 90 180 0 60 180 0]\n");
  std::string out;
  const std::string png = work / "reach.png";
  ASSERT_EQ(Zrhost("'" + script + "' --size 200x200 --export " + png, &out), 0) << out;
  // The name alone draws another face, and says so and which.
  EXPECT_NE(out.find("zrhost draw: DejaVu Sans Mono has pitch and family 0x31, not 0x22: drawing DejaVu Sans:Regular "
                     "instead (SetPitchFamily 49 draws it)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("GetPitchFamily: 49\n"), std::string::npos) << out;
  size_t i = out.find("GetTextSize: "), w = out.find("GetTextSize: ", i + 1);
  ASSERT_NE(w, std::string::npos) << out;
  EXPECT_EQ(out.substr(i + 13, out.find(' ', i + 13) - i - 13), out.substr(w + 13, out.find(' ', w + 13) - w - 13))
      << out;
  EXPECT_NE(out.find("GetFillStyle: 8\n"), std::string::npos) << out;
  EXPECT_EQ(Pixel(png, 30, 120), "#FF0000");  // red polygon in 3D
  // The hatch's lines on its green background; the pattern's rows.
  std::set<std::string> hatch, pattern;
  for (int y = 104; y < 136; ++y) hatch.insert(Pixel(png, 80, y)), pattern.insert(Pixel(png, 130, y));
  EXPECT_EQ(hatch, (std::set<std::string>{"#000000", "#00FF00"}));
  EXPECT_EQ(pattern, (std::set<std::string>{"#000000", "#FFFFFF"}));
  EXPECT_EQ(Pixel(png, 175, 165), "#0000FF");  // moved 100 by the script's matrix
}

TEST_F(Draw, TheTextMarkerAndBitmapScenes) {
  std::string out;
  const std::string bitmap = work / "bitmap.png", markers = work / "markers.png", text = work / "text.png";
  ASSERT_EQ(Zrhost("bitmap --export " + bitmap, &out), 0) << out;
  struct Case {
    int x, y;
    const char *colour;
  } cases[] = {
      {25, 25, "#000000"},   {50, 30, "#FF0000"},   {80, 30, "#00FF00"},
      {30, 80, "#0000FF"},   {80, 80, "#FFFF00"},                          // stretched
      {130, 30, "#00FF00"},  {165, 30, "#FF0000"},  {195, 25, "#000000"},  // mirrored
      {240, 30, "#FFFFFF"},  {240, 80, "#0000FF"},  {280, 80, "#FFFF00"},  // clipped to y 60 to 100
      {330, 150, "#FF0000"}, {370, 170, "#FFFF00"},                        // 80 by 40 upright under a rotation
  };
  for (const Case &c : cases) EXPECT_EQ(Pixel(bitmap, c.x, c.y), c.colour) << c.x << "," << c.y;
  // Every cell of the marker sheet holds ink.
  ASSERT_EQ(Zrhost("markers --export " + markers, &out), 0) << out;
  std::string pixels;
  ASSERT_EQ(RunCommand("gm convert '" + markers + "' -threshold 50% txt:- | grep ' #000000'", &pixels), 0);
  std::vector<std::vector<bool>> ink(300, std::vector<bool>(400));
  std::istringstream lines(pixels);
  for (std::string line; std::getline(lines, line);) {
    int x, y;
    if (sscanf(line.c_str(), "%d,%d:", &x, &y) == 2 && x >= 0 && y >= 0 && x < 400 && y < 300) ink[y][x] = true;
  }
  for (int shape = 0; shape < 112; ++shape) {
    const int cx = 20 + 26 * (shape % 14), cy = 20 + 30 * (shape / 14);
    int n = 0;
    for (int y = cy - 10; y <= cy + 10; ++y)
      for (int x = cx - 10; x <= cx + 10; ++x) n += ink[y][x];
    EXPECT_GT(n, 5) << "shape " << shape;
  }
  ASSERT_EQ(Zrhost("text --kind window --export " + text, &out), 0) << out;
  EXPECT_EQ(out.find("[error"), std::string::npos) << out;
  ASSERT_EQ(Zrhost("text --export " + work / "text.wmf", &out), 0) << out;
}

// A window's picture is its client area at the size asked, without the
// caption: the same pixels as a bitmap's of that size.
TEST_F(Draw, AWindowPaintingOrPrinterPictureIsTheDrawingAtTheSizeAsked) {
  for (const char *size : {"400x300", "230x170"}) {
    SCOPED_TRACE(size);
    std::string out;
    const std::string bitmap = work / "bitmap.png";
    ASSERT_EQ(Zrhost(std::string("house --size ") + size + " --export " + bitmap, &out), 0) << out;
    // A window's painting (the paint device context) and a printer's page
    // of the same size draw the same picture too.
    for (const char *kind : {"window", "paint", "printer"}) {
      SCOPED_TRACE(kind);
      const std::string picture = work / (std::string(kind) + ".png");
      ASSERT_EQ(Zrhost(std::string("house --kind ") + kind + " --size " + size + " --export " + picture, &out), 0)
          << out;
      RunCommand("gm identify -format '%wx%h' '" + picture + "'", &out);
      EXPECT_EQ(out.substr(0, out.find('\n')), size);
      EXPECT_EQ(RunCommand("gm compare -metric PAE '" + picture + "' '" + bitmap + "' 2>&1", &out), 0) << out;
      EXPECT_NE(out.find("Total: 0.0000000000 "), std::string::npos) << out;
    }
  }
}

// The raster processor saves the screen's size whatever the page, as its
// options dialog alone can change it: --size with a raster file is said in
// a warning (the file still written, the job not failed), a .png takes it.
TEST_F(Draw, ARasterFileIsTheScreensSizeAndSaysSoWhenSizeIsGiven) {
  struct Case {
    const char *file;
    const char *size;  // --size, or ""
    const char *written;
    bool warned;
  } cases[] = {
      {"s.jpg", "300x200", "1024x768", true}, {"s.tif", "300x200", "1024x768", true}, {"s.bmp", "", "1024x768", false},
      {"s.png", "300x200", "300x200", false}, {"s.dxf", "300x200", "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file + std::string(" ") + c.size);
    std::string out;
    const std::string file = work / c.file;
    ASSERT_EQ(Zrhost("shapes --export " + file + (*c.size ? std::string(" --size ") + c.size : ""), &out), 0) << out;
    const std::string warning = std::string("writes the screen's 1024x768 pixels, not --size ") + c.size +
                                ": the drawing lies at their top left";
    EXPECT_EQ(out.find(warning) != std::string::npos, c.warned) << out;
    EXPECT_EQ(out.find("[error"), std::string::npos) << out;
    if (*c.written == '\0') continue;
    RunCommand("gm identify -format '%wx%h' '" + file + "'", &out);
    EXPECT_EQ(out.substr(0, out.find('\n')), c.written);
  }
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
      {"shapes --export /tmp/x.xyz", "zrhost draw: /tmp/x.xyz: no output processor of [Output Processors]"},
      {"shapes --export /tmp/noextension", "no output processor"},
      {"shapes --options FormatASCII=0", "--options goes to an output processor's --export FILE"},
      {"shapes --size 0x10", "--size takes WxH"},
      {"shapes --size 10", "--size takes WxH"},
      {"shapes --kind plotter", "--kind is bitmap, metafile, window, paint, printer or file"},
      {"shapes --kind file", "--kind file needs --export FILE"},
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
  EXPECT_NE(out.find("--kind bitmap|metafile|window|paint|printer|file"), std::string::npos);
  EXPECT_NE(out.find("TransformPolyline"), std::string::npos);
}

// ---- Exports through the output processor an extension chooses -----------------------------------

TEST_F(Draw, TheSceneAsADxfDrawingReadByEzdxf) {
  for (const char *options : {"", " --options FormatASCII=0"}) {
    SCOPED_TRACE(options);
    std::string out;
    const std::string dxf = work / "shapes.DXF";  // the extension in any letter case
    ASSERT_EQ(Zrhost("house --export " + dxf + options, &out), 0) << out;
    EXPECT_EQ(out, dxf + "\n");
    std::string head = ReadFile(dxf).substr(0, 18);
    EXPECT_EQ(head == "AutoCAD Binary DXF", *options != '\0') << head;
    ASSERT_EQ(RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/dxf/tests/ezdxf_read.py '" + dxf + "' " +
                             (*options ? "binary" : "ascii"),
                         &out),
              0)
        << out;
    EXPECT_NE(out.find("audit 0\n"), std::string::npos) << out;
    size_t polylines = 0, closed = 0;
    for (size_t at = out.find("polyline "); at != std::string::npos; at = out.find("polyline ", at + 1)) {
      ++polylines;
      if (out.compare(at, 11, "polyline 1 ") == 0) ++closed;
    }
    EXPECT_EQ(polylines, 17u) << out;  // 15 lines, the star and the hub
    EXPECT_EQ(closed, 2u) << out;
    // The frame's corners on the page of 400 x 300 pixels at 96 a page inch, y upward.
    // (10, 10) is 10/96 inch right, 290/96 up; the ASCII file has six decimals.
    EXPECT_NE(out.find("polyline 0 BYLAYER 0 0 5 0.10416"), std::string::npos) << out;
    EXPECT_NE(out.find(" 3.02083"), std::string::npos) << out;
    EXPECT_NE(out.find(" 4.0625 3.02083"), std::string::npos) << out;
  }
}

TEST_F(Draw, TheSceneAsAComputerGraphicsMetafile) {
  std::string out;
  const std::string cgm = work / "shapes.cgm";
  ASSERT_EQ(Zrhost("house --export " + cgm, &out), 0) << out;
  std::string bytes = ReadFile(cgm);
  ASSERT_GE(bytes.size(), 4u);
  // BEGIN METAFILE (class 0, id 1) first, END METAFILE (class 0, id 2) last.
  EXPECT_EQ((static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1])) & 0xFFE0, 0x0020);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x00\x40", 2));
  // The elements as the tests' decoder reads them: the page, 15 lines, the star and the hub.
  ASSERT_EQ(RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/cgm/tests/cgmdecode.py '" + cgm + "'", &out), 0)
      << out;
  auto count = [](const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_NE(out.find("2/6 VDC_EXTENT 0 -300 400 0\n"), std::string::npos) << out;
  EXPECT_EQ(count(out, "\n4/1 POLYLINE "), 15u) << out;
  EXPECT_EQ(count(out, "\n4/7 POLYGON "), 2u) << out;
  EXPECT_NE(out.find("4/1 POLYLINE 10 -10 390 -10 390 -290 10 -290 10 -10\n"), std::string::npos) << out;
  // LibreOffice Impress reads the same shapes.
  ASSERT_EQ(RunCommand("cd '" + work.path() + "' && timeout 180 soffice -env:UserInstallation=file://" + windir.path() +
                           "/lo --headless --convert-to svg --outdir '" + work.path() + "' shapes.cgm",
                       &out),
            0)
      << out;
  std::string svg = ReadFile(work / "shapes.svg");
  EXPECT_EQ(count(svg, "class=\"com.sun.star.drawing.LineShape\"") +
                count(svg, "class=\"com.sun.star.drawing.PolyLineShape\""),
            15u);
  EXPECT_EQ(count(svg, "class=\"com.sun.star.drawing.PolyPolygonShape\""), 2u);
}

// A fixed script drawn through the imaging system into a metafile gives
// the committed file byte for byte, which the tests' decoder and
// LibreOffice Impress read whole.
TEST_F(Draw, AFixedScriptGivesTheSameMetafileByteForByte) {
  const std::string fixtures = ZRTEST_SOURCE_DIR "/imaging/tests/fixtures/";
  const std::string cgm = work / "drawing.cgm";
  std::string out;
  ASSERT_EQ(Zrhost(fixtures + "cgm-drawing.txt --export " + cgm, &out), 0) << out;
  const std::string bytes = ReadFile(cgm), expected = ReadFile(fixtures + "cgm-drawing.cgm");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(bytes.size(), expected.size());
  const auto differ = std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end());
  EXPECT_TRUE(bytes == expected) << "the first difference at byte " << (differ.first - bytes.begin());
  ASSERT_EQ(RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/cgm/tests/cgmdecode.py '" + cgm + "'", &out), 0)
      << out;
  ASSERT_EQ(RunCommand("cd '" + work.path() + "' && timeout 180 soffice -env:UserInstallation=file://" + windir.path() +
                           "/lo --headless --convert-to svg --outdir '" + work.path() + "' drawing.cgm",
                       &out),
            0)
      << out;
  const std::string svg = ReadFile(work / "drawing.svg");
  auto count = [&svg](const std::string &what) {
    size_t n = 0;
    for (size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  // 217 polylines, 31 polygons and 4 ellipses.
  EXPECT_EQ(count("class=\"com.sun.star.drawing.LineShape\"") + count("class=\"com.sun.star.drawing.PolyLineShape\""),
            217u);
  EXPECT_EQ(count("class=\"com.sun.star.drawing.PolyPolygonShape\""), 31u);
  EXPECT_EQ(count("class=\"com.sun.star.drawing.EllipseShape\""), 4u);
}

TEST_F(Draw, OnlyWarningsAndErrorsReachStandardErrorWithoutVerbose) {
  std::string out;
  const std::string png = work / "shapes.png";
  ASSERT_EQ(Host("draw shapes --export " + png, &out), 0) << out;
  EXPECT_EQ(out, png + "\n");  // no version reports
  ASSERT_EQ(Host("--verbose draw shapes --export " + png, &out), 0) << out;
  EXPECT_NE(out.find("[info 0 ZRIMAGE/"), std::string::npos) << out;
  ASSERT_EQ(Host("draw shapes --verbose --export " + png, &out), 0) << out;
  EXPECT_NE(out.find("Version: "), std::string::npos) << out;
  ASSERT_EQ(HostOut("--verbose draw shapes --export " + png, &out), 0);
  EXPECT_EQ(out, png + "\n");  // the reports go to standard error
  // After "--" it is an operand like any other.
  EXPECT_EQ(Host("draw -- --verbose", &out), 2);
  EXPECT_NE(out.find("--verbose is neither a built-in scene"), std::string::npos) << out;
}

TEST_F(Draw, TheExportDialogsWithAScriptedUser) {
  const std::string out1 = work / "out.dxf";
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> lines;
  } cases[] = {
      {"/tmp/x.DXF --choose " + out1 + " --selected",
       0,
       {"processor 1: AutoCAD DXF (.DXF)", "export dialog: result 1 path \"" + out1 + "\" selected-only 1"}},
      {"/tmp/x.wmf --choose " + out1,
       0,
       {"processor 0: Windows GDI (.WMF)", "export dialog: result 1 path \"" + out1 + "\" selected-only 0"}},
      {"/tmp/x.xyz --pick 2",
       0,
       {"processor 2: Computer Graphics Metafile (.CGM), chosen by the user",
        "export dialog: result 2 path \"\" selected-only 0"}},
      {"/tmp/.dxf --selected",
       0,
       {"processor: none chosen (result 2)", "export dialog: result 2 path \"\" selected-only 1"}},
      {"/tmp/x --pick x", 2, {}},
      {"/tmp/x --selected=1", 2, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    std::string out;
    EXPECT_EQ(HostOut("export " + c.args, &out), c.status) << out;
    std::string expected;
    for (const std::string &line : c.lines) expected += line + "\n";
    EXPECT_EQ(out, expected);
  }
}

TEST_F(Draw, PicturesOfBothExportDialogs) {
  const std::string folder = work / "pictures";
  std::string out;
  ASSERT_EQ(HostOut("export /tmp/drawing.xyz --pick 1 --selected --pictures " + folder, &out), 0) << out;
  EXPECT_NE(out.find(folder + "/exptypedlg.png\n" + folder + "/imaexportdlg.png\n"), std::string::npos) << out;
  for (const char *name : {"exptypedlg.png", "imaexportdlg.png"}) {
    SCOPED_TRACE(name);
    std::string size;
    ASSERT_EQ(RunCommand("gm identify -format '%w %h' '" + folder + "/" + name + "'", &size), 0) << size;
    int w = 0, h = 0;
    ASSERT_EQ(sscanf(size.c_str(), "%d %d", &w, &h), 2) << size;
    EXPECT_GT(w, 300);
    EXPECT_GT(h, 150);
  }
  // The type choice's list shows its selection in the highlight colour.
  EXPECT_EQ(Pixel(folder + "/exptypedlg.png", 2, 2).substr(0, 1), "#");
}

// ---- Imported drawings exported through the imaging system --------------------------------------

TEST_F(Draw, AnImportedMetafileBecomesADxfDrawingACgmAndAMetafile) {
  // Outlines of every kind (DXF has no fills), then filled shapes without outlines.
  const std::string outlines = ZRTEST_SOURCE_DIR "/graphimport/metafile/tests/fixtures/shapes.wmf";
  const std::string source = ZRTEST_SOURCE_DIR "/graphimport/metafile/tests/fixtures/libreoffice/lo-shapes.wmf";
  std::string records;
  ASSERT_EQ(Host("import " + outlines, &records), 0) << records;
  size_t shapes = 0;
  std::istringstream recordLines(records);
  for (std::string record; std::getline(recordLines, record);)
    for (const char *kind :
         {"polyline ", "polygons ", "rectangle ", "roundrect ", "ellipse ", "arc ", "pie ", "chord "})
      if (record.rfind(kind, 0) == 0 && record.find(" style=5 ") == std::string::npos) ++shapes;
  ASSERT_EQ(shapes, 6u) << records;

  std::string out;
  const std::string dxf = work / "shapes.dxf";
  ASSERT_EQ(HostOut("import " + outlines + " --export " + dxf, &out), 0) << out;
  EXPECT_NE(out.find(dxf + ": "), std::string::npos) << out;
  EXPECT_NE(out.find(" records drawn through AutoCAD DXF\n"), std::string::npos) << out;
  EXPECT_EQ(out.back(), '\n');
  ASSERT_EQ(
      RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/dxf/tests/ezdxf_read.py '" + dxf + "' ascii", &out), 0)
      << out;
  EXPECT_NE(out.find("audit 0\n"), std::string::npos) << out;
  // Every shape, each point on the page: 800 units on the longer side at 96 an inch.
  size_t polylines = 0;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("polyline ", 0) != 0) continue;
    ++polylines;
    std::istringstream fields(line);
    std::string word, linetype;
    int closed, color, n;
    double width;
    fields >> word >> closed >> linetype >> color >> width >> n;
    for (int i = 0; i < 2 * n; ++i) {
      double v = -1;
      fields >> v;
      EXPECT_GE(v, 0) << line;
      EXPECT_LE(v, 800.0 / 96) << line;
    }
  }
  EXPECT_EQ(polylines, shapes) << out;

  const std::string cgm = work / "shapes.cgm";
  ASSERT_EQ(HostOut("import " + source + " --export " + cgm, &out), 0) << out;
  std::string bytes = ReadFile(cgm);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ((static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1])) & 0xFFE0, 0x0020);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x00\x40", 2));

  const std::string wmf = work / "again.wmf", svg = work / "again.svg";
  ASSERT_EQ(HostOut("import " + source + " --export " + wmf, &out), 0) << out;
  ASSERT_EQ(RunCommand("wmf2svg -o '" + svg + "' '" + wmf + "'", &out), 0) << out;
  std::string text = ReadFile(svg);
  EXPECT_NE(text.find("<poly"), std::string::npos);
}

TEST_F(Draw, APlotFileExportedAndRecordsNotYetDrawnAreSaidOnStandardError) {
  const std::string source = ZRTEST_SOURCE_DIR "/graphimport/vectrine/tests/fixtures/mixed.txt.vct";
  std::string out, all;
  const std::string wmf = work / "plot.wmf";
  ASSERT_EQ(HostOut("import " + source + " --export " + wmf, &out), 0) << out;
  EXPECT_NE(out.find(wmf + ": "), std::string::npos) << out;
  ASSERT_EQ(Host("import " + source + " --export " + wmf, &all), 0) << all;
  // Whatever is not drawn is a warning on standard error, never on standard output.
  EXPECT_EQ(out.find("warning"), std::string::npos) << out;
  ASSERT_EQ(RunCommand("wmf2svg -o '" + (work / "plot.svg") + "' '" + wmf + "'", &all), 0) << all;
  // An extension no processor writes, and an import that fails, write nothing.
  EXPECT_EQ(Host("import " + source + " --export " + (work / "plot.xyz"), &all), 1);
  EXPECT_NE(all.find("no output processor"), std::string::npos) << all;
  EXPECT_EQ(Host("import " + (work / "none.vct") + " --export " + (work / "none.dxf"), &all), 1);
  struct stat st;
  EXPECT_NE(stat((work / "none.dxf").c_str(), &st), 0);
}

// ---- The main job ------------------------------------------------------------------------------

TEST_F(Draw, TheMainJobWritesTheSceneThroughEveryProcessorOfTheProfile) {
  const std::string out = work / "demo";
  std::string listing;
  const std::string errors = work / "demo-stderr.txt";
  ASSERT_EQ(RunCommand("(env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() +
                           "' bash " ZRTEST_SOURCE_DIR "/scripts/demo.sh " ZRTEST_BUILD_DIR " '" + out + "' 2>'" +
                           errors + "')",
                       &listing),
            0)
      << listing << ReadFile(errors);
  // Standard error says only what the DXF drawing of the metafile lost: its
  // fills, which the DXF writer does not draw.
  std::istringstream said(ReadFile(errors));
  for (std::string line; std::getline(said, line);)
    EXPECT_NE(line.find("filled shape(s) without an outline not drawn: AutoCAD DXF draws outlines only"),
              std::string::npos)
        << line;
  std::vector<std::string> names;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string path, unit;
    long size = -1;
    fields >> path >> size >> unit;
    ASSERT_EQ(path.rfind(out + "/", 0), 0u) << line;
    names.push_back(path.substr(out.size() + 1));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << line;
    EXPECT_EQ(size, static_cast<long>(st.st_size)) << line;
    EXPECT_GT(size, 100) << line;
    EXPECT_EQ(unit, "bytes");
  }
  // The default profile's processors: the native one, DXF in both encodings, CGM; the
  // metafile imported back as DXF.
  for (const char *name :
       {"shapes.png", "shapes.wmf", "shapes.dxf", "shapes-binary.dxf", "shapes.cgm", "shapes-wmf.dxf"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << "\n" << listing;
  EXPECT_EQ(ReadFile(out + "/shapes.dxf").substr(0, 5), "  0\r\n");
  EXPECT_EQ(ReadFile(out + "/shapes-binary.dxf").substr(0, 18), "AutoCAD Binary DXF");
  for (const char *dxf : {"shapes.dxf", "shapes-wmf.dxf"}) {
    ASSERT_EQ(RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/dxf/tests/ezdxf_read.py '" + out + "/" + dxf +
                             "' ascii",
                         &line),
              0)
        << line;
    EXPECT_NE(line.find("audit 0\n"), std::string::npos) << dxf << line;
    EXPECT_NE(line.find("polyline "), std::string::npos) << dxf << line;
  }
}

}  // namespace
