// zrhost cgm draws its test picture into a binary CGM that the tests'
// decoder reads whole, and says so when it cannot.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>

#include "zrtest.h"

namespace {

TEST(ZrhostCgm, WritesThePictureAsAWholeMetafile) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  ASSERT_EQ(zrtest::RunZrhost("cgm --options AllTextToPolygons=0 " + (dir / "pic.cgm"), &out), 0) << out;
  ASSERT_EQ(zrtest::RunCommand(
                "/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/cgm/tests/cgmdecode.py " + (dir / "pic.cgm"), &out),
            0)
      << out;
  for (const char *element : {"4/1 POLYLINE", "4/7 POLYGON", "4/11 RECTANGLE", "4/17 ELLIPSE", "4/4 TEXT"})
    EXPECT_NE(out.find(element), std::string::npos) << element;
}

// The option that refuses text entities makes the text the glyph outlines
// of its seven characters with ink, filled polygons inside the frame.
TEST(ZrhostCgm, AllTextToPolygonsWritesTheTextAsPolygons) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  ASSERT_EQ(zrtest::WriteProfile(windows.path(), &out), 0) << out;
  struct Case {
    const char *option;
    bool text;
    int polygons;
  } cases[] = {{"AllTextToPolygons=0", true, 2}, {"AllTextToPolygons=1", false, 2 + 7}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.option);
    const std::string file = dir / (std::string(c.option) + ".cgm");
    ASSERT_EQ(zrtest::RunZrhost("cgm --options " + std::string(c.option) + " '" + file + "'", &out), 0) << out;
    EXPECT_EQ(out, file + "\n");
    ASSERT_EQ(
        zrtest::RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/cgm/tests/cgmdecode.py '" + file + "'", &out),
        0)
        << out;
    EXPECT_EQ(out.find("4/4 TEXT") != std::string::npos, c.text) << out;
    int polygons = 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("4/7 POLYGON ", 0) != 0) continue;
      ++polygons;
      std::istringstream values(line.substr(12));
      for (long x, y; values >> x >> y;) {
        EXPECT_TRUE(x > 50 && x < 1950 && y < -50 && y > -1075) << line;
      }
    }
    EXPECT_EQ(polygons, c.polygons) << out;
  }
}

TEST(ZrhostCgm, AFolderThatIsNotThereIsAnErrorAndUsageIsOnRequest) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost("cgm " + (dir / "none/pic.cgm"), &out), 1);
  // Said before the processor is asked to write.
  EXPECT_EQ(out, "zrhost cgm: " + dir / "none/pic.cgm" + " was not written: the folder " + dir / "none" +
                     " does not exist\n");
  EXPECT_EQ(zrtest::RunZrhost("cgm", &out), 2);
  EXPECT_EQ(zrtest::RunZrhost("cgm --help", &out), 0);
  EXPECT_NE(out.find("usage: zrhost cgm [--options TEXT] FILE.cgm"), std::string::npos) << out;
}

}  // namespace
