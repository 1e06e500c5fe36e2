// zrhost cells on the fixtures: the filter chosen by the host's profile or
// by name, and the cells it prints.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zrtest.h"

namespace {

class Cells : public ::testing::Test {
 protected:
  void SetUp() override {
    home.Write("zrhost.ini",
               "[ZR Worksheet Import Filters]\r\n"
               "Text=ZRWTXT32.DLL;TXT;Text\r\n"
               "Comma separated=ZRWCSV32.DLL;;CSV;CSV\r\n");
  }
  // Standard output only (standard error in *err when given); the exit
  // status. The Windows directory is the test's own, whatever the
  // environment says.
  int Run(const std::string &arguments, std::string *out, std::string *err = nullptr) {
    std::string errors = home / "stderr.txt";
    int status = zrtest::RunCommand("(env -u ZRWIN_PATH ZRWIN_WINDIR='" + home.path() + "' " + ZRTEST_BIN_DIR +
                                        "/zrhost cells " + arguments + " 2>'" + errors + "')",
                                    out);
    if (err) *err = zrtest::ReadFile(errors);
    return status;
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

// What is no regular file is refused at once, never read for good.
TEST_F(Cells, SpecialFilesEndWithAnError) {
  std::string pipe = home / "pipe.csv";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string &file : {std::string("/dev/zero"), pipe, home.path()}) {
    std::string out;
    int status = zrtest::RunCommand("(env -u ZRWIN_PATH ZRWIN_WINDIR='" + home.path() + "' timeout 20 " +
                                        ZRTEST_BIN_DIR + "/zrhost cells '" + file + "' --filter zrwcsv32 2>/dev/null)",
                                    &out);
    EXPECT_NE(status, 0) << file;
    EXPECT_NE(status, 124) << file << ": it did not end";
    EXPECT_EQ(out.find("begin"), std::string::npos) << file;
  }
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

TEST_F(Cells, SaysWhyAFileDoesNotOpen) {
  zrtest::TempDir dir;
  std::string folder = dir / "folder.csv";
  mkdir(folder.c_str(), 0755);
  // Larger than a filter's 32-bit positions reach, and sparse.
  std::string large = dir / "large.csv";
  ASSERT_EQ(truncate(dir.Write("large.csv", "").c_str(), 0x80000000LL), 0);
  std::string unreadable = dir.Write("secret.csv", "1\n");
  chmod(unreadable.c_str(), 0);
  bool asRoot = geteuid() == 0;  // root reads it all the same
  struct {
    std::string file;
    const char *says;
  } cases[] = {
      {dir / "missing.csv", "missing.csv cannot be opened: No such file or directory (result 7)\n"},
      {folder, "folder.csv cannot be opened: it is a folder (result 7)\n"},
      {large,
       "large.csv cannot be opened: it is too large (2147483648 bytes; the filters read files of up to "
       "2,147,483,647 bytes) (result 7)\n"},
      {unreadable, "secret.csv cannot be opened: Permission denied (result 7)\n"},
  };
  for (const auto &c : cases) {
    if (asRoot && c.file == unreadable) continue;
    std::string out, err;
    EXPECT_EQ(Run("'" + c.file + "'", &out, &err), 1) << c.file;
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

}  // namespace
