// The delimited-text filter through a real load by name: its fields and
// cells for each delimiter, its settings, and the csv module's reading of
// random files.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <random>

#include "wsitest.h"

using namespace wsitest;

namespace {

struct Case {
  const char *name;
  int delimiter;
  std::string text;
  std::vector<Expected> cells;
};

const std::string kLong(100, 'x');
const std::string kMark = "\xEF\xBB\xBF";  // UTF-8 byte-order mark

const Case kCases[] = {
    {"numbers", ',', "1,2,3", {Num(0, 0, 1), Num(0, 1, 2), Num(0, 2, 3)}},
    {"'$' and ',' are cleaned off for the number test", '\t', "$1,234.50\tUS$", {Num(0, 0, 1234.5), Text(0, 1, "US$")}},
    {"with the comma delimiter the comma splits", ',', "$1,234.50", {Num(0, 0, 1), Num(0, 1, 234.5)}},
    {"quotes protect delimiters", ',', "\"a,b\",\"2\"", {Text(0, 0, "a,b"), Num(0, 1, 2)}},
    {"an inner blank makes text, outer blanks are cleaned", '\t', "12 34\t 12 ", {Text(0, 0, "12 34"), Num(0, 1, 12)}},
    {"number forms",
     '\t',
     "1.5D3\t1e5-\t- 5\t+.5e1",
     {Num(0, 0, 1500), Num(0, 1, 100000), Num(0, 2, -5), Num(0, 3, 5)}},
    {"no digit, no number",
     ',',
     "e5,E1,-,.,$,D2",
     {Text(0, 0, "e5"), Text(0, 1, "E1"), Text(0, 2, "-"), Text(0, 3, "."), Text(0, 4, "$"), Text(0, 5, "D2")}},
    {"a blank field is text", '\t', " \t1", {Text(0, 0, " "), Num(0, 1, 1)}},
    {"an empty line sends nothing and advances the row", ',', "1\n\n2", {Num(0, 0, 1), Num(2, 0, 2)}},
    {"empty fields", ',', "a,,b", {Text(0, 0, "a"), Empty(0, 1), Text(0, 2, "b")}},
    {"nothing after a comma that ends a line", ',', "a,b,\nc", {Text(0, 0, "a"), Text(0, 1, "b"), Text(1, 0, "c")}},
    {"no cell after the last line end", ',', "a,b\n", {Text(0, 0, "a"), Text(0, 1, "b")}},
    {"an empty text is one empty cell", '\t', "", {Empty(0, 0)}},
    {"an empty field at the end of the text", ',', "a,", {Text(0, 0, "a"), Empty(0, 1)}},
    {"fields keep 79 characters",
     '\t',
     kLong + "\t\"" + kLong + "\"",
     {Text(0, 0, kLong.substr(0, 79)), Text(0, 1, kLong.substr(0, 79))}},
    {"two blanks with the blank delimiter", ' ', "1  2", {Num(0, 0, 1), Empty(0, 1), Num(0, 2, 2)}},
    {"no delimiter: a line is a field", 0, "a,b\tc\nd", {Text(0, 0, "a,b\tc"), Text(1, 0, "d")}},
    {"any character may delimit", ';', "1;2,5", {Num(0, 0, 1), Num(0, 1, 25)}},
    {"CR LF lines as LF lines", ',', "1,2\r\n3,4\r\n", {Num(0, 0, 1), Num(0, 1, 2), Num(1, 0, 3), Num(1, 1, 4)}},
    {"a lone CR ends a line", '\t', "1\r2\r\r3", {Num(0, 0, 1), Num(1, 0, 2), Num(3, 0, 3)}},
    {"a line end inside quotes ends the row", ',', "\"a\nb\",c", {Text(0, 0, "a"), Text(1, 0, "b\""), Text(1, 1, "c")}},
    {"a doubled quote is one quote", ',', "\"a\"\"b\",'it''s'", {Text(0, 0, "a\"b"), Text(0, 1, "it's")}},
    {"an apostrophe inside a word", ',', "O'Brien,Smith,3", {Text(0, 0, "O'Brien"), Text(0, 1, "Smith"), Num(0, 2, 3)}},
    {"quotes inside a field are characters", ',', "ab\"cd\"ef,x", {Text(0, 0, "ab\"cd\"ef"), Text(0, 1, "x")}},
    {"a quote after leading blanks opens", ',', "  \"x,y\" z,w", {Text(0, 0, "  x,y z"), Text(0, 1, "w")}},
    {"a byte-order mark at the start is skipped", '\t', kMark + "1\t2\n3", {Num(0, 0, 1), Num(0, 1, 2), Num(1, 0, 3)}},
    {"a byte-order mark alone is an empty text", '\t', kMark, {Empty(0, 0)}},
    {"a byte-order mark elsewhere is kept", ',', "1\n" + kMark + "2", {Num(0, 0, 1), Text(1, 0, kMark + "2")}},
};

class Txt : public ::testing::Test {
 protected:
  void SetDelimiter(int delimiter) {
    filter.host.SetProfile("Options,ZRWTXT", "Delimiter", std::to_string(delimiter).c_str());
  }
  Filter filter{"ZRWTXT32.DLL"};
};

TEST_F(Txt, EdgeCases) {
  ASSERT_TRUE(filter.ok());
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    SetDelimiter(c.delimiter);
    EXPECT_EQ(filter.ImportMemory(c.text), WSIR_DONE);
    EXPECT_EQ(Describe(filter.Cells()), Describe(c.cells));
  }
}

TEST_F(Txt, BeginAndEndRecords) {
  ASSERT_TRUE(filter.ok());
  const std::string text = "1\ta\n2\tb";
  ASSERT_EQ(filter.ImportMemory(text), WSIR_DONE);
  ASSERT_EQ(filter.records.size(), 6u);
  const Cell &begin = filter.records.front();
  EXPECT_EQ(begin.kind, static_cast<DWORD>(WSIC_BEGIN));
  EXPECT_EQ(begin.component, ZR_COMP_TEXTIMPORT);
  EXPECT_EQ(begin.fileType, WSIT_TEXT);
  EXPECT_EQ(begin.sourceSize, text.size());
  EXPECT_EQ(filter.records.back().kind, static_cast<DWORD>(WSIC_END));
  EXPECT_EQ(filter.records.back().position, text.size());
}

// Without a profile the delimiter is the tab; a delimiter that is a line
// end, or no character at all, is refused before anything is read.
TEST_F(Txt, DelimiterSettings) {
  ASSERT_TRUE(filter.ok());
  ASSERT_EQ(filter.ImportMemory("1,2\t3"), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 12), Num(0, 1, 3)}));  // the comma is cleaned off

  for (int bad : {10, 13, -1, 256, 1000}) {
    SCOPED_TRACE(bad);
    SetDelimiter(bad);
    EXPECT_EQ(filter.ImportMemory("1\n2\n"), WSIE_PROFILE);
    EXPECT_TRUE(filter.records.empty());
    auto texts = filter.host.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].id, WSIE_PROFILE);
    EXPECT_EQ(texts[0].flags, ZRMSG_FAILURE | ZRMSG_TEXT);
    EXPECT_EQ(texts[0].text, "Error reading Worksheet Import Filter profile item\r\nDelimiter=" + std::to_string(bad));
  }
  SetDelimiter(255);
  ASSERT_EQ(filter.ImportMemory("1\xFF"
                                "2"),
            WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 1), Num(0, 1, 2)}));
}

TEST_F(Txt, EndOfTextCharacters) {
  ASSERT_TRUE(filter.ok());
  const std::string text = std::string(
      "1\t2\x1A"
      "3\n4",
      7);
  ASSERT_EQ(filter.ImportMemory(text), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 1), Num(0, 1, 2)}));
  zrtest::TempDir dir;
  ASSERT_EQ(filter.ImportFile(dir.Write("eof.txt", text)), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 1), Num(0, 1, 23), Num(1, 0, 4)}));
}

// A file's byte-order mark gives no cell; the end record's position is the
// file's size.
TEST_F(Txt, ByteOrderMarkOfAFile) {
  ASSERT_TRUE(filter.ok());
  zrtest::TempDir dir;
  const std::string text = kMark + "1.5\ta\n2\tb\n";
  ASSERT_EQ(filter.ImportFile(dir.Write("mark.txt", text)), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 1.5), Text(0, 1, "a"), Num(1, 0, 2), Text(1, 1, "b")}));
  EXPECT_EQ(filter.records.back().kind, static_cast<DWORD>(WSIC_END));
  EXPECT_EQ(filter.records.back().position, text.size());
}

TEST_F(Txt, AgreesWithPythonCsv) {
  ASSERT_TRUE(filter.ok());
  SetDelimiter(',');
  CheckAgainstPython(filter, "text44", 11, 20000);
  SetDelimiter('\t');
  CheckAgainstPython(filter, "text9", 12, 20000);
}

// Decimals of every shape (a sign or none, up to 19 digits with the point
// anywhere among them or absent), some with a '$', a ',' or blanks that the
// number test cleans off, in rows long enough to cross the stream's
// blocks: each value is the C library's of the cleaned field, to the bit,
// in memory and in a file.
TEST_F(Txt, DecimalsReadAsTheCLibraryReadsTheirCleanedText) {
  ASSERT_TRUE(filter.ok());
  SetDelimiter('\t');
  std::mt19937 rnd(11);
  std::string text;
  std::vector<Expected> want;
  LONG row = 0, column = 0;
  while (text.size() < 200000) {
    std::string number = rnd() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(rnd() % 19);
    const int point = static_cast<int>(rnd() % (digits + 2));  // digits + 1: none
    for (int i = 0; i < digits; ++i) {
      if (i == point) number += '.';
      number += static_cast<char>('0' + rnd() % 10);
    }
    if (point == digits) number += '.';
    std::string field = number;
    switch (rnd() % 8) {
      case 0:
        field = "$" + field;
        break;
      case 1:
        field = " " + field + "  ";
        break;
      case 2:
        field.insert(field.size() / 2, ",");
        break;
      default:
        break;
    }
    want.push_back(Num(row, column, strtod(number.c_str(), nullptr)));
    text += field;
    if (rnd() % 10 == 0) {
      text += "\r\n";
      ++row;
      column = 0;
    } else {
      text += "\t";
      ++column;
    }
  }
  text += "x\n";
  want.push_back(Text(row, column, "x"));
  zrtest::TempDir dir;
  const std::string path = dir.Write("decimals.txt", text);
  for (bool file : {false, true}) {
    SCOPED_TRACE(file ? "file" : "memory");
    ASSERT_EQ(file ? filter.ImportFile(path) : filter.ImportMemory(text), WSIR_DONE);
    const std::vector<Expected> cells = filter.Cells();
    ASSERT_EQ(cells.size(), want.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      ASSERT_EQ(cells[i].kind, want[i].kind) << i;
      ASSERT_EQ(cells[i].row, want[i].row) << i;
      ASSERT_EQ(cells[i].column, want[i].column) << i;
      if (want[i].kind != WSIC_NUMBER) continue;
      uint64_t got, expected;
      memcpy(&got, &cells[i].number, sizeof got);
      memcpy(&expected, &want[i].number, sizeof expected);
      ASSERT_EQ(got, expected) << i;
    }
  }
}

}  // namespace
