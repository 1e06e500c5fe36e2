// The differential check against Python's csv module.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "wsitest.h"

namespace wsitest {

void CheckAgainstPython(Filter &filter, const char *mode, int seed, int rows) {
  zrtest::TempDir dir;
  std::string data = dir / "data.txt", expectedPath = dir / "expected.txt";
  std::ostringstream command;
  command << "/usr/bin/python3 " << ZRTEST_SOURCE_DIR << "/dataimport/tests/csvdiff.py " << seed << " " << mode << " "
          << rows << " " << data << " " << expectedPath;
  std::string output;
  ASSERT_EQ(zrtest::RunCommand(command.str(), &output), 0) << output;

  ASSERT_EQ(filter.ImportFile(data, WSIF_PRECHECK | WSIF_IMPORT), WSIR_DONE);
  std::vector<Expected> got = filter.Cells();
  std::ifstream in(expectedPath);
  std::string line;
  size_t i = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    char kind;
    Expected want{};
    fields >> kind >> want.row >> want.column;
    if (kind == 'N') {
      std::string hex;
      fields >> hex;
      want.kind = WSIC_NUMBER;
      want.number = strtod(hex.c_str(), nullptr);
    } else if (kind == 'T') {
      want.kind = WSIC_TEXT;
      want.text = line.substr(static_cast<size_t>(fields.tellg()) + 1);
    } else {
      want.kind = WSIC_EMPTY;
    }
    ASSERT_LT(i, got.size()) << "the filter sent fewer cells; next expected: " << line;
    const Expected &g = got[i];
    ASSERT_EQ(Describe({g}), Describe({want})) << "cell " << i << " of " << data;
    ++i;
  }
  EXPECT_EQ(i, got.size()) << "the filter sent more cells";
  EXPECT_GT(i, static_cast<size_t>(rows)) << "too few cells to tell";
  ASSERT_FALSE(filter.records.empty());
  EXPECT_EQ(filter.records.back().kind, static_cast<DWORD>(WSIC_END));
  EXPECT_EQ(filter.records.back().position, zrtest::ReadFile(data).size());
}

}  // namespace wsitest
