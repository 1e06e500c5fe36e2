// The tests' decoder refuses what is not a whole, well-formed metafile, so
// that its reading of every file the tests write means something.

#include <gtest/gtest.h>

#include <string>

#include "zrtest.h"

namespace {

int DecodeBytes(const zrtest::TempDir &dir, const std::string &bytes, std::string *out) {
  std::string file = dir.Write("x.cgm", bytes);
  return zrtest::RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/cgm/tests/cgmdecode.py '" + file + "'", out);
}

std::string S(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(CgmDecoder, ReadsAWholeMetafileAndRefusesEveryFault) {
  const std::string begin = S({0x00, 0x22, 1, 'x'}), end = S({0x00, 0x40});
  const std::string line = S({0x40, 0x28, 0, 1, 0, 2, 0, 3, 0xFF, 0xFC});
  struct Case {
    const char *what;
    std::string bytes;
    bool good;
    const char *says;
  } cases[] = {
      {"whole", begin + line + end, true, "4/1 POLYLINE 1 2 3 -4"},
      {"partitioned", begin + S({0x40, 0x3F, 0x80, 4, 0, 1, 0, 2, 0, 4, 0, 3, 0xFF, 0xFC}) + end, true,
       "4/1 POLYLINE 1 2 3 -4"},
      {"a byte after the end", begin + line + end + S({0}), false, "after END_METAFILE"},
      {"no end", begin + line, false, "not a whole metafile"},
      {"a header cut short", begin + line + S({0x00}), false, "cut short"},
      {"parameters past the end", begin + S({0x40, 0x28, 0, 1}), false, "past the end"},
      {"a partition past the end", begin + S({0x40, 0x3F, 0x00, 40, 0, 1}), false, "past the end"},
      {"an odd partition that is not the last", begin + S({0x40, 0x3F, 0x80, 3, 0, 1, 0, 0, 4, 0, 2, 0, 3}) + end,
       false, "odd partition"},
      {"a missing pad byte", S({0x00, 0x21, 0}) + S({0x10, 0x22, 0, 1}) + end, false, "pad byte"},
      {"a string longer than its element", S({0x00, 0x22, 5, 'x'}) + end, false, "shorter than its count"},
      {"a fixed element of the wrong size", begin + S({0x52, 0xE4, 0, 1, 0, 2}) + end, false, "FILL_COLOUR of 4"},
      {"points of odd length", begin + S({0x40, 0x26, 0, 1, 0, 2, 0, 3}) + end, false, "POLYLINE of 6"},
      {"an unknown element", begin + S({0x72, 0x40}) + end, false, "does not know"},
  };
  zrtest::TempDir dir;
  for (const Case &c : cases) {
    std::string out;
    int status = DecodeBytes(dir, c.bytes, &out);
    EXPECT_EQ(status == 0, c.good) << c.what << ": " << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.what << ": " << out;
  }
}

}  // namespace
