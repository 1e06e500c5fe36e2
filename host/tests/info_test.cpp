// zrhost info lists the modules of a folder with their handshake answers.

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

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

// A module file that is no whole module is skipped, never waited on or
// crashed on: a FIFO, and a shared object cut short of its headers.
TEST(ZrhostInfo, SkipsFifosAndTruncatedModulesWithoutHangingOrCrashing) {
  zrtest::TempDir windows;
  setenv("ZRWIN_WINDIR", windows.path().c_str(), 1);
  zrtest::TempDir folder;
  const std::string whole = zrtest::ReadFile(std::string(ZRTEST_TESTBIN_DIR) + "/zritest32.so");
  folder.Write("zritest32.so", whole);
  folder.Write("zrotest32.so", whole.substr(0, whole.size() / 2));
  ASSERT_EQ(mkfifo((folder / "zfetest32.so").c_str(), 0600), 0);
  std::string out = RunInfo("info " + folder.path());
  EXPECT_NE(out.find("zritest32.so   Test Graphics Import"), std::string::npos) << out;
  for (const char *name : {"zrotest32.so", "zfetest32.so"}) {
    size_t at = out.find(name);
    ASSERT_NE(at, std::string::npos) << name << "\nin:\n" << out;
    std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find("skipped"), std::string::npos) << line;
  }
}

}  // namespace
