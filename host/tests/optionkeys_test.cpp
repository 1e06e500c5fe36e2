// The helps that describe an options string (zrhost draw, import, dxf and
// cgm) list every key that the libraries read, as each library's string
// table names them, and no key that none of them reads.

#include <gtest/gtest.h>

#include <ctype.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "zrtest.h"

namespace {

// The option keys of a library: the strings of its table from 2000 on
// that are words of letters alone (the Vectrine filter's "Pen" is the stem
// of Pen1 to Pen16; its other strings there are messages and a file name).
std::set<std::string> KeysOf(const char *module) {
  zrtest::RecordingHost host;
  std::set<std::string> keys;
  HMODULE library = LoadLibrary((std::string(ZRTEST_BIN_DIR "/") + module).c_str());
  EXPECT_NE(library, nullptr) << module;
  if (library == nullptr) return keys;
  for (UINT id = 2000; id < 2100; ++id) {
    char text[100];
    int n = LoadString(library, id, text, sizeof text);
    bool word = n > 0;
    for (int i = 0; i < n; ++i) word = word && isalpha(static_cast<unsigned char>(text[i]));
    if (word) keys.insert(text);
  }
  FreeLibrary(library);
  return keys;
}

std::string Help(const std::string &job) {
  zrtest::TempDir windir;
  std::string out;
  EXPECT_EQ(
      zrtest::RunCommand(
          "env -u ZRWIN_PATH ZRWIN_WINDIR='" + windir.path() + "' " ZRTEST_BIN_DIR "/zrhost " + job + " --help", &out),
      0)
      << out;
  return out;
}

// The keys a help lists: "    KEY=VALUE" at the start of a line, a pen's
// key as its stem.
std::set<std::string> Listed(const std::string &help) {
  std::set<std::string> keys;
  const std::regex line("\n    ([A-Za-z]+?)N?=");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), line); it != std::sregex_iterator(); ++it)
    keys.insert((*it)[1]);
  return keys;
}

TEST(OptionKeys, EachHelpListsTheKeysItsLibrariesRead) {
  const std::set<std::string> dxf = KeysOf("zrodxf32.so"), cgm = KeysOf("zrocgm32.so");
  const std::set<std::string> bitmaps = KeysOf("zribit32.so"), plots = KeysOf("zrivct32.so");
  ASSERT_TRUE(dxf.count("AllStylesSame") && dxf.count("AllTextToLines") && cgm.count("AllTextToPolygons") &&
              bitmaps.count("TIFImageNum") && plots.count("Pen"));
  auto unite = [](std::vector<std::set<std::string>> sets) {
    std::set<std::string> all;
    for (const auto &s : sets) all.insert(s.begin(), s.end());
    return all;
  };
  struct {
    const char *job;
    std::set<std::string> keys;
  } cases[] = {
      {"draw", unite({dxf, cgm})},
      {"import", unite({dxf, cgm, bitmaps, plots})},
      {"dxf", dxf},
      {"cgm", cgm},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.job);
    const std::string help = Help(c.job);
    EXPECT_EQ(Listed(help), c.keys) << help;
  }
}

}  // namespace
