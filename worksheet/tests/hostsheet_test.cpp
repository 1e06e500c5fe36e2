// zrhost sheet: the trying host fills a document and prints it.

#include <stdio.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include "zrtest.h"

namespace {

struct Result {
  int status;
  std::string out;
};

// Runs zrhost sheet on `input` (from a file, or on standard input).
Result Sheet(const std::string &input, bool fromFile) {
  zrtest::TempDir dir;
  std::string file = dir.Write("cells.txt", input);
  std::string command = "XDG_CONFIG_HOME='" + dir.path() + "' " ZRTEST_BIN_DIR "/zrhost sheet " +
                        (fromFile ? "'" + file + "'" : "< '" + file + "'") + " 2>/dev/null";
  FILE *p = popen(command.c_str(), "r");
  Result run{-1, ""};
  if (p == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
  int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(HostSheet, PrintsTheUsedRangeByTheColumnFormats) {
  const std::string input =
      "# cells\n"
      "A1=\"Name\"\n"
      "B1=\"Value\"\n"
      "A2=\"pi\"\n"
      "B2=3.14159265\n"
      "B3=1234567890\n"
      "C3=0.05\n"
      "\n"
      "B4=\"say \"\"hi\"\"\"\n"
      "C1=7\n"
      "C1=\n"
      "A1000000=-1.5\n";
  const std::string expected =
      "A1:C1000000\n"
      "\tA\tB\tC\n"
      "1\tName\tValue\t\n"
      "2\tpi\t3.141593\t\n"
      "3\t\t1.234568E+9\t0.05\n"
      "4\t\tsay \"hi\"\t\n"
      "1000000\t-1.5\t\t\n";
  for (bool fromFile : {true, false}) {
    Result run = Sheet(input, fromFile);
    EXPECT_EQ(run.status, 0) << fromFile;
    EXPECT_EQ(run.out, expected) << fromFile;
  }
}

TEST(HostSheet, BadLinesAreReportedAndTheRestStored) {
  Result run = Sheet("X=1\nIW3=2\nB0=1\nB9=1e39\nA1=\"open\nA2=nine\nA3=3\n", true);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "A3:A3\n\tA\n3\t3\n");
  EXPECT_EQ(Sheet("", true).out, "(empty)\n");
}

}  // namespace
