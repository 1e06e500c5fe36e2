// zrhost sheet: the trying host fills a document and prints it.

#include <stdio.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include "zrtest.h"

namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs zrhost sheet on `input` (from a file, or on standard input), with
// a Windows directory of its own; or the job and arguments given.
Result Sheet(const std::string &input, bool fromFile, const std::string &job = "sheet") {
  zrtest::TempDir dir;
  std::string file = dir.Write("cells.txt", input), errors = dir / "stderr.txt";
  std::string command = "env -u ZRWIN_PATH ZRWIN_WINDIR='" + dir.path() + "' " ZRTEST_BIN_DIR "/zrhost " + job + " " +
                        (fromFile ? "'" + file + "'" : "< '" + file + "'") + " 2>'" + errors + "'";
  FILE *p = popen(command.c_str(), "r");
  Result run{-1, "", ""};
  if (p == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
  int status = pclose(p);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = zrtest::ReadFile(errors);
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
  EXPECT_NE(run.err.find("cells.txt:1: not a cell: X\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cells.txt:4: too large for a cell: 1e39\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cells.txt:5: a text ends with its closing quote\n"), std::string::npos) << run.err;
}

// A byte that has no place in a line is reported with the line's number,
// and neither that line nor the next is stored or merged into another.
TEST(HostSheet, AControlByteIsReportedWithItsLine) {
  struct {
    std::string input;
    const char *says;
  } cases[] = {
      {std::string("A1=1\nA2=2\0\nA3=3\n", 16), ":2: a NUL byte in column 5\n"},
      {std::string("A1=1\nA2=\"a\0b\"\nA3=3\n", 19), ":2: a NUL byte in column 6\n"},
      {"A1=1\nA2=2\rA9=9\nA3=3\n", ":2: a carriage return in column 5 (lines end with LF or CR LF)\n"},
      {"A1=1\nA2=\"a\x01\"\nA3=3\n", ":2: a control byte 0x01 in column 6\n"},
      {"A1=1\nA2=" + std::string(70000, '7') + "\nA3=3\n", ":2: a line longer than 65536 bytes\n"},
  };
  for (const auto &c : cases) {
    Result run = Sheet(c.input, true);
    EXPECT_EQ(run.status, 1) << c.says;
    EXPECT_EQ(run.out, "A1:A3\n\tA\n1\t1\n3\t3\n") << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(":3:"), std::string::npos) << run.err;
  }
  // CR LF line ends, and a last line without one, are whole lines.
  Result run = Sheet("A1=1\r\nA2=\"x\"\r\nA3=3", false);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "A1:A3\n\tA\n1\t1\n2\tx\n3\t3\n");
}

// zrhost grid: the worksheet window's commands with their dialogs answered.
TEST(HostGrid, ScriptsRunTheCommands) {
  const std::string input = "A1=3\nA2=1\nA3=2\nB1=10\nB2=20\nB3=\"x\"\n";
  struct Case {
    const char *script;
    int status;
    std::string out;
    const char *err;  // a part of standard error, or ""
  } cases[] = {
      {"transform:C=A*B@1-3", 0, "A1:C3\n\tA\tB\tC\n1\t3\t10\t30\n2\t1\t20\t20\n3\t2\tx\t\n", ""},
      {"transform:C=A_+_1", 0, "A1:C3\n\tA\tB\tC\n1\t3\t10\t4\n2\t1\t20\t\n3\t2\tx\t\n", ""},
      {"sort:A", 0, "A1:B3\n\tA\tB\n1\t1\t20\n2\t2\tx\n3\t3\t10\n", ""},
      {"sort:-A@2-3", 0, "A1:B3\n\tA\tB\n1\t3\t10\n2\t2\tx\n3\t1\t20\n", ""},
      {"sort:A undo", 0, "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n", ""},
      {"sort:A undo undo", 0, "A1:B3\n\tA\tB\n1\t1\t20\n2\t2\tx\n3\t3\t10\n", ""},
      {"hold:A1-B3 stats", 0,  // numpy: std([3, 1, 2, 10, 20], ddof=1) = 7.981227975693966
       "count = 5\nsum = 36\nmean = 7.2\ndeviation = 7.98122798\nminimum = 1\nmaximum = 20\n"
       "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n",
       ""},
      // A cell far down the sheet, or past its last row, is a drag far past
      // the window's bottom: the mark takes every row shown.
      {"hold:A1-IV1073741824 stats", 0,
       "count = 5\nsum = 36\nmean = 7.2\ndeviation = 7.98122798\nminimum = 1\nmaximum = 20\n"
       "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n",
       ""},
      {"hold:A1-B99999999999999999999 stats", 0,
       "count = 5\nsum = 36\nmean = 7.2\ndeviation = 7.98122798\nminimum = 1\nmaximum = 20\n"
       "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n",
       ""},
      {"sort:Q", 1, "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n", "Bad or missing sort column!"},
      {"transform:1=A", 1, "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n", "Invalid or missing destination!"},
      {"sort:A@x-2", 1, "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n", "cannot play"},
  };
  for (const Case &c : cases) {
    Result run = Sheet(input, false, std::string("grid - --script '") + c.script + "'");
    EXPECT_EQ(run.status, c.status) << c.script << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.script;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.script << "\n" << run.err;
  }
}

// zrhost grid plays a script into a worksheet window: a mark dragged past
// the bottom edge for five steps of the clock scrolls five rows, so the
// top-left cell clicked then is A6; past the right edge three columns, D6.
TEST(HostGrid, DragsPastTheEdgesScrollOneStepAtATime) {
  Result run = Sheet("B1=1\n", false,
                     "grid - --script 'past:A2-down5 click:A1 type:7 Enter past:B1-right3 click:A1 type:8 Enter'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "A1:D6\n"
            "\tA\tB\tC\tD\n"
            "1\t\t1\t\t\n"
            "6\t7\t\t\t8\n");
}

}  // namespace
