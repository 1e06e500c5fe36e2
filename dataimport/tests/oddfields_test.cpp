// Fields the cells cannot show as they stand, for each filter loaded by
// name, from a file and from memory: a number field longer than the field
// buffer is a text of its first 79 characters, never the number they
// make; a zero byte in a field and cells past the worksheet's last column
// are each reported once an import, with their row, as warnings, and the
// cells still come.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wsitest.h"

namespace {

using wsitest::Filter;
using wsitest::Num;
using wsitest::Text;

struct Case {
  const char *filter;
  char delimiter;
};

class OddFields : public ::testing::TestWithParam<Case> {
 protected:
  Filter filter{GetParam().filter};
  zrtest::TempDir dir;

  std::string Line(const std::vector<std::string> &fields) const {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? std::string(1, GetParam().delimiter) : "") + fields[i];
    return line + "\n";
  }
  // The cells of the text read from a file, and the same from memory when
  // the text holds no zero byte; "report FLAGS TEXT" lines after them.
  std::string Read(const std::string &text) {
    std::string seen;
    for (bool memory : {false, true}) {
      if (memory && text.find('\0') != std::string::npos) break;
      filter.host.Clear();
      int result = memory ? filter.ImportMemory(text) : filter.ImportFile(dir.Write("data.txt", text));
      std::string one = "result " + std::to_string(result) + "\n" + wsitest::Describe(filter.Cells());
      for (const zrtest::Report &r : filter.host.Texts())
        one += "report " + std::to_string(r.id) + " " + std::to_string(r.flags & ~ZRMSG_TEXT) + " " + r.text + "\n";
      if (memory) {
        EXPECT_EQ(one, seen) << "a memory text reads as the file";
      }
      seen = one;
    }
    return seen;
  }
};

const std::string kDigits79 = std::string(1, '1') + std::string(78, '0');

TEST_P(OddFields, ACutNumberFieldIsTheTextOfItsFirst79Characters) {
  const std::string one = "1" + std::string(400, '0') + "e-400";  // the number 1
  struct Row {
    std::string field;
    wsitest::Expected cell;
  } rows[] = {
      {one, Text(0, 0, one.substr(0, 79))},
      {kDigits79, Num(0, 0, 1e78)},  // 79 characters are kept whole
      {kDigits79 + "0", Text(0, 0, kDigits79)},
      {kDigits79 + "e5", Text(0, 0, kDigits79)},
      {"  " + kDigits79 + "0", Text(0, 0, "  " + kDigits79.substr(0, 77))},  // a blank first: the character loop
      {"-1." + std::string(200, '5'), Text(0, 0, "-1." + std::string(76, '5'))},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.field.substr(0, 90));
    // The field alone, then after others on its line (another reading path).
    for (bool after : {false, true}) {
      std::vector<std::string> fields =
          after ? std::vector<std::string>{"7", "8", r.field} : std::vector<std::string>{r.field};
      std::vector<wsitest::Expected> want;
      if (after) want = {Num(0, 0, 7), Num(0, 1, 8)};
      want.push_back(r.cell);
      want.back().column = after ? 2 : 0;
      // The blank first is a leading blank the comma filter skips.
      if (std::string(GetParam().filter) == "ZRWCSV32.DLL" && r.field[0] == ' ') want.back().text = kDigits79;
      want.push_back(Num(1, 0, 5));
      EXPECT_EQ(Read(Line(fields) + Line({"5"})), "result 1\n" + wsitest::Describe(want));
    }
  }
}

TEST_P(OddFields, AZeroByteInAFieldIsReportedOnceWithItsRow) {
  const std::string zero(1, '\0');
  const std::string text = Line({"a", "b"}) + Line({"x", "1" + zero + "2", "c"}) + Line({"4" + zero}) + Line({"5"});
  EXPECT_EQ(Read(text), "result 1\n" +
                            wsitest::Describe({Text(0, 0, "a"), Text(0, 1, "b"), Text(1, 0, "x"), Text(1, 1, "1"),
                                               Text(1, 2, "c"), Text(2, 0, "4"), Num(3, 0, 5)}) +
                            "report 13909 3 Worksheet file is of incorrect format or type\r\n"
                            "Row 2: a zero byte ends a field's text\n");
}

TEST_P(OddFields, CellsPastTheLastColumnAreSentAndReportedOnceWithTheirRow) {
  std::vector<std::string> wide;
  std::vector<wsitest::Expected> want{Num(0, 0, 1)};
  for (int row = 1; row <= 2; ++row)
    for (int column = 0; column < 300; ++column) want.push_back(Num(row, column, column));
  for (int column = 0; column < 300; ++column) wide.push_back(std::to_string(column));
  const std::string text = Line({"1"}) + Line(wide) + Line(wide);
  EXPECT_EQ(Read(text), "result 1\n" + wsitest::Describe(want) +
                            "report 13909 3 Worksheet file is of incorrect format or type\r\n"
                            "Row 2: cells past the last column (IV)\n");
  // Up to the last column, nothing to report.
  wide.resize(256);
  EXPECT_EQ(Read(Line(wide)).find("report"), std::string::npos);
}

// A zero byte read ahead with a wide row before it: the row's cells reach
// the last column or one past it, and only a cell past it is reported.
TEST_P(OddFields, AZeroByteAfterARowUpToTheLastColumnReportsOnlyTheZero) {
  const std::string zero(1, '\0');
  const std::string kFormat = "report 13909 3 Worksheet file is of incorrect format or type\r\nRow ";
  for (int fields : {255, 256, 257}) {
    SCOPED_TRACE(fields);
    std::vector<std::string> wide;
    std::vector<wsitest::Expected> want;
    for (int column = 0; column < fields; ++column) {
      wide.push_back(std::to_string(column));
      want.push_back(Num(0, column, column));
    }
    want.push_back(Text(1, 0, "a"));
    want.push_back(Text(1, 1, "c"));
    std::string reports;
    if (fields > 256) reports += kFormat + "1: cells past the last column (IV)\n";
    reports += kFormat + "2: a zero byte ends a field's text\n";
    EXPECT_EQ(Read(Line(wide) + Line({"a" + zero + "b", "c"})), "result 1\n" + wsitest::Describe(want) + reports);
  }
}

INSTANTIATE_TEST_SUITE_P(Filters, OddFields, ::testing::Values(Case{"ZRWTXT32.DLL", '\t'}, Case{"ZRWCSV32.DLL", ','}),
                         [](const auto &info) { return std::string(info.param.filter).substr(0, 6); });

}  // namespace
