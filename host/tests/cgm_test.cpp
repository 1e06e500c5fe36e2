// zrhost cgm draws its test picture into a binary CGM that the tests'
// decoder reads whole, and says so when it cannot.

#include <gtest/gtest.h>
#include <stdlib.h>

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

TEST(ZrhostCgm, AFolderThatIsNotThereIsAnErrorAndUsageIsOnRequest) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost("cgm " + (dir / "none/pic.cgm"), &out), 1);
  EXPECT_NE(out.find("Error opening the export file"), std::string::npos) << out;
  EXPECT_EQ(zrtest::RunZrhost("cgm", &out), 2);
  EXPECT_EQ(zrtest::RunZrhost("cgm --help", &out), 0);
  EXPECT_NE(out.find("usage: zrhost cgm [--options TEXT] FILE.cgm"), std::string::npos) << out;
}

}  // namespace
