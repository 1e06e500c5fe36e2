// zrhost info lists the modules of a folder with their handshake answers.

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "zrtest.h"

namespace {

std::string RunInfo(const std::string &args) {
  std::string out;
  EXPECT_EQ(zrtest::RunZrhost(args, &out), 0) << out;
  return out;
}

TEST(ZrhostInfo, ListsTheTestPluginsOfEveryKind) {
  zrtest::TempDir windows;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out = RunInfo(std::string("info ") + ZRTEST_TESTBIN_DIR);
  const char *lines[] = {
      "wsitest32.so   Test Data Import             WSITEST  worksheet import v4  903/7  128 bytes",
      "zfetest32.so   Test Font Engine             ZFETEST  font engine      v2  904/4  152 bytes",
      "zritest32.so   Test Graphics Import         ZRITEST  graphics import  v2  901/6  168 bytes",
      "zrotest32.so   Test Output                  ZROTEST  output processor v3  902/5  512 bytes",
  };
  for (const char *line : lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
}

TEST(ZrhostInfo, SkipsWhatIsNotAPluginWithAWordWhy) {
  zrtest::TempDir windows;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  std::string out = RunInfo("info");
  EXPECT_NE(out.find("libzrwin.so    skipped: the platform stand-in"), std::string::npos) << out;
}

}  // namespace
