// zrhost gdi draws its test picture into three files, and says so when it
// cannot.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "zrtest.h"

namespace {

TEST(ZrhostGdi, WritesThePictureThreeWays) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  ASSERT_EQ(zrtest::RunZrhost("gdi " + (dir / "pic"), &out), 0) << out;
  EXPECT_EQ(zrtest::ReadFile(dir / "pic.png").substr(1, 3), "PNG");
  EXPECT_EQ(zrtest::ReadFile(dir / "pic.wmf").substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));
  EXPECT_EQ(zrtest::ReadFile(dir / "pic.clp").substr(0, 2), std::string("\x50\xC3", 2));
}

TEST(ZrhostGdi, AFolderThatIsNotThereIsAnErrorAndUsageIsOnRequest) {
  zrtest::TempDir windows, dir;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost("gdi " + (dir / "none/pic"), &out), 1);
  // Said before the processor is asked to write.
  EXPECT_EQ(out, "zrhost gdi: " + dir / "none/pic.png" + " was not written: the folder " + dir / "none" +
                     " does not exist\n");
  EXPECT_EQ(zrtest::RunZrhost("gdi", &out), 2);
  EXPECT_EQ(zrtest::RunZrhost("gdi --help", &out), 0);
  EXPECT_NE(out.find("usage: zrhost gdi OUT"), std::string::npos) << out;
}

}  // namespace
