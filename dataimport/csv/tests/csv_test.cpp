// The comma-separated filter through a real load by name: its fields and
// cells, the records around them, and the csv module's reading of random
// files.

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include "wsitest.h"

using namespace wsitest;

namespace {

struct Case {
  const char *name;
  std::string text;
  std::vector<Expected> cells;
};

const std::string kLong(100, 'x');
const std::string kMark = "\xEF\xBB\xBF";  // UTF-8 byte-order mark

const Case kCases[] = {
    {"numbers", "1,2,3", {Num(0, 0, 1), Num(0, 1, 2), Num(0, 2, 3)}},
    {"a quoted number is text", "1,\"2\",3", {Num(0, 0, 1), Text(0, 1, "2"), Num(0, 2, 3)}},
    {"a blank after a number makes text", "1 ,2", {Text(0, 0, "1 "), Num(0, 1, 2)}},
    {"blanks before a field are skipped", "  2,\t1", {Num(0, 0, 2), Num(0, 1, 1)}},
    {"an empty line leaves no row", "1\n\n2", {Num(0, 0, 1), Num(1, 0, 2)}},
    {"CR LF lines as LF lines", "1\r\n\r\n2", {Num(0, 0, 1), Num(1, 0, 2)}},
    {"a lone CR ends a line", "1\r2\r3", {Num(0, 0, 1), Num(1, 0, 2), Num(2, 0, 3)}},
    {"an empty last field sends nothing and ends the row",
     "a,b,\nc,d,\r\n,e",
     {Text(0, 0, "a"), Text(0, 1, "b"), Text(1, 0, "c"), Text(1, 1, "d"), Empty(2, 0), Text(2, 1, "e")}},
    {"blanks after the last comma", "a, \t\nb", {Text(0, 0, "a"), Text(1, 0, "b")}},
    {"commas inside quotes are kept, line ends still end rows",
     "\"a,b\",c\n\"x\ny\",z",
     {Text(0, 0, "a,b"), Text(0, 1, "c"), Text(1, 0, "x"), Text(2, 0, "y\""), Text(2, 1, "z")}},
    {"no cleaning", "$1,000", {Text(0, 0, "$1"), Num(0, 1, 0)}},
    {"a doubled quote is one quote", "\"a\"\"b\",c", {Text(0, 0, "a\"b"), Text(0, 1, "c")}},
    {"single quotes too", "'it''s',x", {Text(0, 0, "it's"), Text(0, 1, "x")}},
    {"the other quote inside a quoted part", "\"it's\",'say \"hi\"'", {Text(0, 0, "it's"), Text(0, 1, "say \"hi\"")}},
    {"an apostrophe inside a word", "O'Brien,Smith,3", {Text(0, 0, "O'Brien"), Text(0, 1, "Smith"), Num(0, 2, 3)}},
    {"quotes inside a field are characters", "ab\"cd\"ef,x", {Text(0, 0, "ab\"cd\"ef"), Text(0, 1, "x")}},
    {"blanks after a closed quoted part are dropped",
     "\"a\" x,\"b\"   ,c",
     {Text(0, 0, "ax"), Text(0, 1, "b"), Text(0, 2, "c")}},
    {"no digit, no number",
     "e5,E1,-,.,$,+",
     {Text(0, 0, "e5"), Text(0, 1, "E1"), Text(0, 2, "-"), Text(0, 3, "."), Text(0, 4, "$"), Text(0, 5, "+")}},
    {"number forms",
     "1.5D3,1e5-,+7,-.5,5.,- 5,1E400",
     {Num(0, 0, 1500), Num(0, 1, 100000), Num(0, 2, 7), Num(0, 3, -0.5), Num(0, 4, 5), Num(0, 5, -5),
      Num(0, 6, HUGE_VAL)}},
    {"no cell after the last line end", "1,2\n", {Num(0, 0, 1), Num(0, 1, 2)}},
    {"nor after trailing line ends and blanks", "1\n\r\n  \n", {Num(0, 0, 1)}},
    {"an empty text is one empty cell", "", {Empty(0, 0)}},
    {"empty fields",
     "a,,b\n,\"\",x",
     {Text(0, 0, "a"), Empty(0, 1), Text(0, 2, "b"), Empty(1, 0), Empty(1, 1), Text(1, 2, "x")}},
    {"an empty field at the end of the text", "a,", {Text(0, 0, "a"), Empty(0, 1)}},
    {"fields keep 79 characters",
     kLong + "," + "\"" + kLong + "\",1",
     {Text(0, 0, kLong.substr(0, 79)), Text(0, 1, kLong.substr(0, 79)), Num(0, 2, 1)}},
    {"an open quote runs to the line end", "\"abc,d\ne", {Text(0, 0, "abc,d"), Text(1, 0, "e")}},
    {"tabs inside a field are kept", "a\tb,c", {Text(0, 0, "a\tb"), Text(0, 1, "c")}},
    {"a byte-order mark at the start is skipped", kMark + "1,2\n3", {Num(0, 0, 1), Num(0, 1, 2), Num(1, 0, 3)}},
    {"a byte-order mark alone is an empty text", kMark, {Empty(0, 0)}},
    {"a byte-order mark elsewhere is kept", "1\n" + kMark + "2", {Num(0, 0, 1), Text(1, 0, kMark + "2")}},
    {"a part of a mark is kept", kMark.substr(0, 2) + "1", {Text(0, 0, kMark.substr(0, 2) + "1")}},
};

class Csv : public ::testing::Test {
 protected:
  Filter filter{"ZRWCSV32.DLL"};
};

TEST_F(Csv, EdgeCases) {
  ASSERT_TRUE(filter.ok());
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filter.ImportMemory(c.text), WSIR_DONE);
    EXPECT_EQ(Describe(filter.Cells()), Describe(c.cells));
  }
}

// Numbers of every length around the limits of the fast conversions
// (eight digits on each side of the point, 16 characters, 2^53) read as
// the C library reads them; near-numbers stay texts.
TEST_F(Csv, NumberValues) {
  ASSERT_TRUE(filter.ok());
  const char *numbers[] = {"0",
                           "-0",
                           "7",
                           "-.5",
                           "5.",
                           "12345678",
                           "123456789",
                           "0.12345678",
                           "0.123456789",
                           "12345678.12345678",
                           "99999999.99999999",
                           "9007199254740993",
                           "-1234.5678",
                           "0.1",
                           "0.3",
                           "2.675",
                           "1e22",
                           "1e23",
                           "4.9e-324",
                           "1.7976931348623157e308",
                           "00000000000000000000000000000000001.5",
                           "123456789012345678901234567890",
                           "9007199254740992",
                           "-9007199254740993",
                           "9007199254740995",
                           "-1234.5678901234567",
                           "0.30000000000000004",
                           "1234567890123456.789",
                           "123456789.123456789",
                           "1234567890123456789",
                           "12345678901234567890",
                           "12345678901234567.5",
                           "0.12345678901234567890",
                           "-0.0000000000000001",
                           "99999999999999999.99",
                           "1.7976931348623157",
                           "4503599627370496.5",
                           "4503599627370497.5",
                           "-.12345678901234567",
                           "7.",
                           "0.000000000000000000001"};
  for (const char *number : numbers) {
    SCOPED_TRACE(number);
    ASSERT_EQ(filter.ImportMemory(number), WSIR_DONE);
    EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, strtod(number, nullptr))}));
  }
  // The same numbers in one long text, in memory and in a file, with room
  // behind each: read where they stand in the source.
  std::string text;
  std::vector<Expected> want;
  for (const char *number : numbers) {
    want.push_back(Num(0, static_cast<LONG>(want.size()), strtod(number, nullptr)));
    text += number;
    text += ',';
  }
  text += "\n" + std::string(64, 'x');
  want.push_back(Text(1, 0, std::string(64, 'x')));
  ASSERT_EQ(filter.ImportMemory(text), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe(want));
  zrtest::TempDir dir;
  ASSERT_EQ(filter.ImportFile(dir.Write("numbers.csv", text)), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe(want));
  for (const char *text : {"1.2.3", "1..2", "--1", "1-", "0x10", "inf", "nan", "1e", "1_000", "1 2"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(filter.ImportMemory(text), WSIR_DONE);
    std::vector<Expected> cells = filter.Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].kind, std::string(text) == "1e" ? static_cast<DWORD>(WSIC_NUMBER) : WSIC_TEXT);
  }
}

TEST_F(Csv, BeginAndEndRecords) {
  ASSERT_TRUE(filter.ok());
  const std::string text = "1,a\r\n2,b\r\n";
  // The comma-separated filter has no options: the options flag changes nothing.
  for (WORD flags : {WSIF_IMPORT, WSIF_IMPORT | WSIF_OPTIONS}) {
    ASSERT_EQ(filter.ImportMemory(text, flags), WSIR_DONE);
    ASSERT_EQ(filter.records.size(), 6u);
    const Cell &begin = filter.records.front();
    EXPECT_EQ(begin.kind, static_cast<DWORD>(WSIC_BEGIN));
    EXPECT_EQ(begin.component, ZR_COMP_CSVIMPORT);
    EXPECT_EQ(begin.fileType, WSIT_CSV);
    EXPECT_EQ(begin.sourceSize, text.size());
    EXPECT_NE(begin.context, nullptr);
    EXPECT_EQ(begin.position, 0u);
    // Each cell carries the bytes consumed when it was read.
    EXPECT_EQ(filter.records[1].position, 2u);
    EXPECT_EQ(filter.records[2].position, 4u);
    EXPECT_EQ(filter.records.back().kind, static_cast<DWORD>(WSIC_END));
    EXPECT_EQ(filter.records.back().position, text.size());
    EXPECT_EQ(filter.seenUserValue, filter.userValue);
    EXPECT_TRUE(filter.host.Texts().empty());
  }
}

// 0x1A ends a memory text (a clipboard text ends there) and is dropped in a
// file; a zero byte ends a memory text and is a character of a file.
TEST_F(Csv, EndOfTextCharacters) {
  ASSERT_TRUE(filter.ok());
  const std::string text = std::string(
      "1,2\x1A"
      "3\n4",
      7);
  ASSERT_EQ(filter.ImportMemory(text), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 1), Num(0, 1, 2)}));
  EXPECT_EQ(filter.records.back().position, 3u);

  zrtest::TempDir dir;
  std::string path = dir.Write("eof.csv", text);
  ASSERT_EQ(filter.ImportFile(path), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 1), Num(0, 1, 23), Num(1, 0, 4)}));
  EXPECT_EQ(filter.records.back().position, text.size());

  ASSERT_EQ(filter.ImportMemory(std::string("5,6\0,7", 6)), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 5), Num(0, 1, 6)}));
}

// A file's byte-order mark gives no cell, and the positions count its bytes:
// the end record's is the file's size.
TEST_F(Csv, ByteOrderMarkOfAFile) {
  ASSERT_TRUE(filter.ok());
  zrtest::TempDir dir;
  const std::string text = kMark + "1.5,a\r\n2,b\r\n";
  ASSERT_EQ(filter.ImportFile(dir.Write("mark.csv", text)), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Num(0, 0, 1.5), Text(0, 1, "a"), Num(1, 0, 2), Text(1, 1, "b")}));
  ASSERT_EQ(filter.records.size(), 6u);
  EXPECT_EQ(filter.records[1].position, 7u);
  EXPECT_EQ(filter.records.back().position, text.size());
  ASSERT_EQ(filter.ImportFile(dir.Write("mark-only.csv", kMark)), WSIR_DONE);
  EXPECT_EQ(Describe(filter.Cells()), Describe({Empty(0, 0)}));
  EXPECT_EQ(filter.records.back().position, 3u);
}

TEST_F(Csv, AgreesWithPythonCsv) {
  ASSERT_TRUE(filter.ok());
  for (int seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    CheckAgainstPython(filter, "csv", seed, 20000);
  }
}

}  // namespace
