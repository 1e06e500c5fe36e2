// zrhost dxf draws its test picture into a DXF file in either encoding,
// and says so when it cannot.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "zrtest.h"

namespace {

TEST(ZrhostDxf, WritesAsciiOrBinaryAsTheOptionsSay) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  ASSERT_EQ(zrtest::RunZrhost("dxf --options AllTextToLines=0 " + (dir / "pic.dxf"), &out), 0) << out;
  std::string ascii = zrtest::ReadFile(dir / "pic.dxf");
  EXPECT_EQ(ascii.substr(0, 14), "  0\r\nSECTION\r\n");
  EXPECT_NE(ascii.find("\r\nTEXT\r\n"), std::string::npos);
  EXPECT_EQ(ascii.substr(ascii.size() - 10), "  0\r\nEOF\r\n");
  ASSERT_EQ(zrtest::RunZrhost("dxf --options Defaults=1,FormatASCII=0 " + (dir / "pic.dxf"), &out), 0) << out;
  std::string binary = zrtest::ReadFile(dir / "pic.dxf");
  EXPECT_EQ(binary.substr(0, 22), std::string("AutoCAD Binary DXF\r\n\x1A\0", 22));
  // Defaults leave text to the imaging system.
  EXPECT_EQ(binary.find(std::string("\0TEXT\0", 6)), std::string::npos);
}

// Where the processor refuses text entities (AllTextToLines, or the
// defaults), the text is the closed outlines of its glyphs, where the text
// entity stands: "Zarnow" from (0.4, 2) inches, its cell 0.3 inches high.
TEST(ZrhostDxf, TextRefusedAsAnEntityIsDrawnAsItsOutlines) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  ASSERT_EQ(zrtest::WriteProfile(windows.path(), &out), 0) << out;
  struct Case {
    const char *options;
    bool text;
  } cases[] = {{"AllTextToLines=0", true}, {"AllTextToLines=1", false}, {"Defaults=1", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    const std::string file = dir / "pic.dxf";
    ASSERT_EQ(zrtest::RunZrhost("dxf --options " + std::string(c.options) + " '" + file + "'", &out), 0) << out;
    ASSERT_EQ(zrtest::RunCommand(
                  "/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/dxf/tests/ezdxf_read.py '" + file + "' ascii", &out),
              0)
        << out;
    EXPECT_EQ(out.find("\ntext ") != std::string::npos, c.text) << out;
    int outlines = 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string kind, type;
      int closed = 0, color = 0, count = 0;
      double width = 0, x = 0, y = 0, left = 1e9, right = -1e9, low = 1e9, high = -1e9;
      if (!(fields >> kind >> closed >> type >> color >> width >> count) || kind != "polyline") continue;
      for (int k = 0; k < count && fields >> x >> y; ++k)
        left = std::min(left, x), right = std::max(right, x), low = std::min(low, y), high = std::max(high, y);
      // The picture's own shapes are wider than a glyph.
      if (right - left > 0.35 || left < 0.35) continue;
      ++outlines;
      EXPECT_LT(right, 1.7) << line;
      EXPECT_GT(low, 1.9) << line;
      EXPECT_LT(high, 2.3) << line;
    }
    // Z, a, r, n, o, w and the hole of a and o.
    EXPECT_EQ(outlines, c.text ? 0 : 8) << out;
  }
}

TEST(ZrhostDxf, AFolderThatIsNotThereIsAnErrorAndUsageIsOnRequest) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost("dxf " + (dir / "none/pic.dxf"), &out), 1);
  // Said before the processor is asked to write.
  EXPECT_EQ(out, "zrhost dxf: " + dir / "none/pic.dxf" + " was not written: the folder " + dir / "none" +
                     " does not exist\n");
  EXPECT_EQ(zrtest::RunZrhost("dxf", &out), 2);
  EXPECT_EQ(zrtest::RunZrhost("dxf --help", &out), 0);
  EXPECT_NE(out.find("usage: zrhost dxf [--options TEXT] OUT.dxf"), std::string::npos) << out;
}

}  // namespace
