// zrhost dxf draws its test picture into a DXF file in either encoding,
// and says so when it cannot.

#include <gtest/gtest.h>
#include <stdlib.h>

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

TEST(ZrhostDxf, AFolderThatIsNotThereIsAnErrorAndUsageIsOnRequest) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost("dxf " + (dir / "none/pic.dxf"), &out), 1);
  EXPECT_NE(out.find("Error opening the export file"), std::string::npos) << out;
  EXPECT_NE(out.find("was not written"), std::string::npos) << out;
  EXPECT_EQ(zrtest::RunZrhost("dxf", &out), 2);
  EXPECT_EQ(zrtest::RunZrhost("dxf --help", &out), 0);
  EXPECT_NE(out.find("usage: zrhost dxf [--options TEXT] OUT.dxf"), std::string::npos) << out;
}

}  // namespace
