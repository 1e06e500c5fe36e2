// zrhost sheet: the trying host fills a document and prints it.

#include <stdio.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "zrtest.h"

namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs zrhost sheet on `input` (from a file, or on standard input), with
// a Windows directory of its own (holding `profile` as zrhost.ini); or the
// job and arguments given.
Result Sheet(const std::string &input, bool fromFile, const std::string &job = "sheet",
             const std::string &profile = "") {
  zrtest::TempDir dir;
  if (!profile.empty()) dir.Write("zrhost.ini", profile);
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

// A number is a cell's when its nearest float, as strtof reads it, is
// finite: FLT_MAX up to the halfway point between it and 2^128, also for a
// decimal just below that point whose double rounds up onto it.
TEST(HostSheet, NumbersThatRoundToTheLargestFloatAreStored) {
  Result run = Sheet(
      "A1=3.4028235E+38\nA2=-3.4028235677973365e38\nA3=340282356779733661637539395458142568448\n"
      "A4=3.4028235677973362e38\nA5=-3.4028235677973370e38\n",
      true);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "A1:A4\n\tA\n1\t3.402823E+38\n2\t-3.402823E+38\n4\t3.402823E+38\n") << run.err;
  EXPECT_NE(run.err.find("cells.txt:3: too large for a cell: 340282356779733661637539395458142568448\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("cells.txt:5: too large for a cell: -3.4028235677973370e38\n"), std::string::npos) << run.err;
}

// The largest floats come back from a saved file as they went in, through
// either filter: a file of them converted with --load and --save, and the
// file it wrote converted once more, give the same bytes, and only the
// first load finds numbers too large (those from the halfway point between
// FLT_MAX and 2^128 on), which it keeps as the text OVERFLOW.
TEST(HostSheet, TheLargestFloatsComeBackFromASavedFile) {
  const struct Case {
    const char *number, *saved;
  } cases[] = {
      {"3.4028234663852886e38", "3.4028235E+38"},
      {"-3.4028234663852886e38", "-3.4028235E+38"},
      {"3.4028235E+38", "3.4028235E+38"},
      {"3.4028232635611926e38", "3.4028233E+38"},                    // the float below FLT_MAX
      {"-3.4028230607370965e38", "-3.402823E+38"},                   // and the one below that
      {"340282336497324057985868971510891282432", "3.4028233E+38"},  // FLT_MAX's tie with the float below: to it
      {"3.4028233649732410e38", "3.4028235E+38"},                    // the double above that tie: FLT_MAX
      {"3.4028235677973362e38", "3.4028235E+38"},                    // the double just below the halfway point
      {"3.4028235677973365e38", "3.4028235E+38"},                    // a decimal below it whose double is the point
      {"340282356779733661637539395458142568448", "\"OVERFLOW\""},   // the point itself
      {"-3.4028235677973370e38", "\"OVERFLOW\""},                    // the double above it
  };
  for (const char *extension : {"csv", "txt"}) {
    SCOPED_TRACE(extension);
    zrtest::TempDir dir;
    dir.Write("zrhost.ini",
              "[ZR Worksheet Import Filters]\r\nASCII Data=ZRWTXT32.DLL;TXT;Text\r\n"
              "Comma Separated Variable=ZRWCSV32.DLL;CSV;Csv\r\n");
    std::string in, saved;
    for (const Case &c : cases) {
      in += std::string(c.number) + "\r\n";
      saved += std::string(c.saved) + "\r\n";
    }
    const std::string ext = extension;
    dir.Write("in." + ext, in);
    auto convert = [&](const std::string &from, const std::string &to, std::string *output) {
      return zrtest::RunCommand("cd '" + dir.path() + "' && env -u ZRWIN_PATH ZRWIN_WINDIR='" + dir.path() +
                                    "' " ZRTEST_BIN_DIR "/zrhost sheet --load " + from + " --save " + to + " --ascii",
                                output);
    };
    std::string first, second;
    ASSERT_EQ(convert("in." + ext, "out." + ext, &first), 0) << first;
    EXPECT_EQ(zrtest::ReadFile(dir / ("out." + ext)), saved);
    EXPECT_NE(first.find("Numbers in file too large for worksheet"), std::string::npos) << first;
    ASSERT_EQ(convert("out." + ext, "back." + ext, &second), 0) << second;
    EXPECT_EQ(zrtest::ReadFile(dir / ("back." + ext)), saved);
    EXPECT_EQ(second.find("too large"), std::string::npos) << second;
  }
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
      // A cell far down the sheet, or past its last row, lies outside the
      // view: the hold is refused and nothing is marked (past: drags past
      // the window's edge).
      {"hold:A1-IV1073741824 stats", 1, "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n",
       "\"hold:A1-IV1073741824\" names a cell the window does not show"},
      {"hold:A1-B99999999999999999999 stats", 1, "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n",
       "\"hold:A1-B99999999999999999999\" names a cell the window does not show"},
      // Keys after a command with a dialog go to the window.
      {"transform:C=A*B@1-3 Right Right type:9 Enter", 0, "A1:C3\n\tA\tB\tC\n1\t3\t10\t9\n2\t1\t20\t20\n3\t2\tx\t\n",
       ""},
      {"sort:A Down type:7 Enter", 0, "A1:B3\n\tA\tB\n1\t1\t20\n2\t7\tx\n3\t3\t10\n", ""},
      {"hold:A1-B3 stats Right type:9 Enter", 0,
       "count = 5\nsum = 36\nmean = 7.2\ndeviation = 7.98122798\nminimum = 1\nmaximum = 20\n"
       "A1:B3\n\tA\tB\n1\t3\t9\n2\t1\t20\n3\t2\tx\n",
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

// zrhost grid reaches the clipboard, Delete and Insert, the column
// attribute commands and New, each on the marks or the active cell.
TEST(HostGrid, ScriptsReachTheEditAndFileCommands) {
  const std::string input = "A1=3\nA2=1\nA3=2\nB1=10\nB2=20\nB3=\"x\"\n";
  const std::string filters =
      "[ZR Worksheet Import Filters]\r\nASCII Data=ZRWTXT32.DLL;TXT;Text\r\n"
      "Comma Separated Variable=ZRWCSV32.DLL;CSV;Csv\r\n";
  const std::string same = "A1:B3\n\tA\tB\n1\t3\t10\n2\t1\t20\n3\t2\tx\n";
  const std::string copied = "A1:E3\n\tA\tB\tC\tD\tE\n1\t3\t10\t\t3\t10\n2\t1\t20\t\t1\t20\n3\t2\tx\t\t\t\n";
  struct Case {
    const char *script;
    int status;
    std::string out;
    const char *err;  // a part of standard error, or ""
  } cases[] = {
      {"hold:A1-B2 copy click:D1 paste", 0, copied, ""},
      {"hold:A1-B2 copy click:D1 paste-special:Text", 0, copied, ""},
      {"hold:A1-B2 copy click:D1 paste-special:Nope", 1, same, "Paste Special lists no format \"Nope\""},
      {"hold:A1-A3 cut", 0, "B1:B3\n\tB\n1\t10\n2\t20\n3\tx\n", ""},
      {"hold:A1-A2 delete", 0, "A1:B3\n\tA\tB\n1\t2\t10\n2\t\t20\n3\t\tx\n", ""},
      {"hold:A1-A2 delete:left", 0, "A1:B3\n\tA\tB\n1\t10\t\n2\t20\t\n3\t2\tx\n", ""},
      {"click:A2 S-Space delete", 0, "A1:B2\n\tA\tB\n1\t3\t10\n2\t2\tx\n", ""},
      {"click:A1 C-Space delete", 0, "A1:A3\n\tA\n1\t10\n2\t20\n3\tx\n", ""},
      {"hold:A1-A2 insert", 0, "A1:B5\n\tA\tB\n1\t\t10\n2\t\t20\n3\t3\tx\n4\t1\t\n5\t2\t\n", ""},
      {"hold:A1-A2 insert:right", 0, "A1:C3\n\tA\tB\tC\n1\t\t3\t10\n2\t\t1\t20\n3\t2\tx\t\n", ""},
      {"click:A1 C-Space insert", 0, "B1:C3\n\tB\tC\n1\t3\t10\n2\t1\t20\n3\t2\tx\n", ""},
      {"hold:A1-A2 delete:sideways", 1, same, "cannot play"},
      {"format:F2", 0, "A1:B3\n\tA\tB\n1\t3.00\t10\n2\t1.00\t20\n3\t2.00\tx\n", ""},
      {"format:$2, type:1234 Enter", 0, "A1:B3\n\tA\tB\n1\t$1,234.00\t10\n2\t$1.00\t20\n3\t$2.00\tx\n", ""},
      {"format:E3", 0, "A1:B3\n\tA\tB\n1\t3.000E+0\t10\n2\t1.000E+0\t20\n3\t2.000E+0\tx\n", ""},
      {"format:X2", 1, same, "cannot play"},
      {"align:right align:center align:left", 0, same, ""},
      {"align:up", 1, same, "cannot play"},
      {"width:0", 1, same, "refused its fields"},
      {"new", 0, "(empty)\n", ""},
      {"new type:5 Enter", 0, "A1:A1\n\tA\n1\t5\n", ""},
      {"open:/nonexistent/x.csv", 1, same,
       "\"open:/nonexistent/x.csv\": /nonexistent/x.csv cannot be opened: No such file or directory"},
  };
  for (const Case &c : cases) {
    Result run = Sheet(input, false, std::string("grid - --script '") + c.script + "'", filters);
    EXPECT_EQ(run.status, c.status) << c.script << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.script;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.script << "\n" << run.err;
  }
  // Open reads a data file into the window's document in place of its cells.
  zrtest::TempDir dir;
  const std::string csv = dir.Write("in.csv", "7,8\n9,10\n");
  Result run = Sheet(input, false, "grid - --script 'open:" + csv + " click:C1 type:1 Enter'", filters);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "A1:C2\n\tA\tB\tC\n1\t7\t8\t1\n2\t9\t10\t\n");
}

// The widths of the columns in a picture of a worksheet window, in pixels
// between the grid's vertical lines (the pattern most rows of it share).
std::vector<int> ColumnSpans(const std::string &png) {
  const std::string script =
      "from PIL import Image\n"
      "from collections import Counter\n"
      "im = Image.open('" +
      png +
      "').convert('L')\n"
      "w, h = im.size\n"
      "rows = Counter(tuple(x for x in range(w) if im.getpixel((x, y)) < 64) for y in range(h // 2, h - 30))\n"
      "xs = rows.most_common(1)[0][0]\n"
      "print(' '.join(str(b - a) for a, b in zip(xs, xs[1:])))\n";
  zrtest::TempDir dir;
  std::string output;
  if (zrtest::RunCommand("/usr/bin/python3 '" + dir.Write("spans.py", script) + "'", &output) != 0) return {};
  std::vector<int> spans;
  for (std::istringstream in(output); !in.eof();) {
    int span = 0;
    if (in >> span) spans.push_back(span);
  }
  return spans;
}

// edge:A=N leaves column A N characters wide (a column of width 9 spans ten);
// N = 0 hides it, and the next column starts where it began. The Column
// Width dialog's words do the same.
TEST(HostGrid, EdgeAndWidthSetTheWidthNamed) {
  for (int n : {0, 1, 4, 12}) {
    SCOPED_TRACE(n);
    zrtest::TempDir dir;
    const std::string png = dir / "grid.png";
    Result run = Sheet("A1=1\n", false, "grid - --script 'edge:A=" + std::to_string(n) + "' --png '" + png + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int> spans = ColumnSpans(png);
    ASSERT_GE(spans.size(), 3u);
    const int character = spans[1] / 10;  // column B keeps its default width
    ASSERT_GT(character, 0);
    EXPECT_EQ(spans[0], n == 0 ? spans[1] : (n + 1) * character);
  }
  // The Column Width dialog: a width, hidden, and shown again.
  const struct {
    const char *script;
    int characters;  // of column A; 0: hidden
  } widths[] = {{"width:4", 5}, {"width:15", 16}, {"hide", 0}, {"hold:A1-B1 hide unhide", 10}};
  for (const auto &w : widths) {
    SCOPED_TRACE(w.script);
    zrtest::TempDir dir;
    const std::string png = dir / "grid.png";
    Result run = Sheet("A1=1\n", false, std::string("grid - --script '") + w.script + "' --png '" + png + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int> spans = ColumnSpans(png);
    ASSERT_GE(spans.size(), 3u);
    EXPECT_EQ(spans[0], w.characters ? w.characters * (spans[1] / 10) : spans[1]);
  }
  Result run = Sheet("A1=1\n", false, "grid - --script 'edge:A=x'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot play \"edge:A=x\""), std::string::npos) << run.err;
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
