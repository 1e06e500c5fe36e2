// zrhost cells on the fixtures: the filter chosen by the host's profile or
// by name, and the cells it prints.

#include <gtest/gtest.h>

#include "zrtest.h"

namespace {

class Cells : public ::testing::Test {
 protected:
  void SetUp() override {
    home.Write("zarnow/windows/zrhost.ini",
               "[ZR Worksheet Import Filters]\r\n"
               "Text=ZRWTXT32.DLL;TXT;Text\r\n"
               "Comma separated=ZRWCSV32.DLL;;CSV;CSV\r\n");
  }
  // Standard output only; the exit status.
  int Run(const std::string &arguments, std::string *out) {
    return zrtest::RunCommand(
        "(XDG_CONFIG_HOME=" + home.path() + " " + ZRTEST_BIN_DIR + "/zrhost cells " + arguments + " 2>/dev/null)", out);
  }
  std::string Fixture(const char *name) {
    return std::string(ZRTEST_SOURCE_DIR) + "/dataimport/tests/fixtures/" + name;
  }

  zrtest::TempDir home;
};

const char kPeople[] =
    "begin component=126 type=1 size=80\n"
    "text 0 0 \"Name\"\ntext 0 1 \"Born\"\ntext 0 2 \"Height\"\n"
    "text 1 0 \"Smith, Anne\"\nnumber 1 1 1962\nnumber 1 2 1.68\n"
    "text 2 0 \"O'Brien\"\nnumber 2 1 1975\n"
    "text 3 0 \"Say \\\"hi\\\"\"\ntext 3 1 \"-\"\nnumber 3 2 1.5\n"
    "end position=80\n";

const char kStock[] =
    "begin component=112 type=2 size=59\n"
    "text 0 0 \"Item\"\ntext 0 1 \"Price\"\ntext 0 2 \"Count\"\n"
    "text 1 0 \"Tea, green\"\nnumber 1 1 1234.5\nnumber 1 2 12\n"
    "text 3 0 \"  Coffee  \"\nempty 3 1\nnumber 3 2 7\n"
    "end position=59\n";

TEST_F(Cells, FilterOfTheExtension) {
  std::string out;
  ASSERT_EQ(Run(Fixture("people.csv"), &out), 0);
  EXPECT_EQ(out, kPeople);
  ASSERT_EQ(Run(Fixture("stock.txt"), &out), 0);
  EXPECT_EQ(out, kStock);
}

TEST_F(Cells, FilterByName) {
  std::string out;
  // A filter name of the profile, or a library.
  ASSERT_EQ(Run(Fixture("people.csv") + " --filter 'comma separated'", &out), 0);
  EXPECT_EQ(out, kPeople);
  ASSERT_EQ(Run(Fixture("stock.txt") + " --filter zrwcsv32", &out), 0);
  EXPECT_EQ(out.substr(0, 35), "begin component=126 type=1 size=59\n");
  ASSERT_EQ(Run("--filter ZRWTXT32.DLL " + Fixture("people.csv"), &out), 0);
  EXPECT_EQ(out.substr(0, 35), "begin component=112 type=2 size=80\n");
}

TEST_F(Cells, Failures) {
  std::string out;
  zrtest::TempDir dir;
  EXPECT_EQ(Run(dir.Write("data.xyz", "1"), &out), 1) << "no filter for the extension";
  EXPECT_EQ(out, "");
  EXPECT_EQ(Run(dir / "missing.csv", &out), 1) << "a file that does not open";
  EXPECT_EQ(Run(Fixture("people.csv") + " --filter nosuch", &out), 1);
  EXPECT_EQ(Run("", &out), 2);
}

}  // namespace
