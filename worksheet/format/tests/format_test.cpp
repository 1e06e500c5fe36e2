// Number formats: the worksheet's own examples, ties, limits, and a table
// worked out independently with Python's decimal module
// (data/make_format_cases.py).

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "format/numformat.h"

namespace {

// A row gives a format word, a number and the exact text expected. The word's low four bits are
// the digit count and the higher bits the layout and its extras: 0x2007 is General with 7 digits,
// 0x8C02 fixed with 2 decimals, '$' and commas.
struct Case {
  WORD word;
  double value;
  const char *text;
};

// General stays in the fixed layout while the number fits its digit count. With 7 digits,
// 1234567.8 has seven digits before the point and stays fixed, but 12345678 has eight and turns
// exponential; 1e-7 needs seven decimals and stays, 1e-8 needs eight and does not.
TEST(FormatNumber, TheWorksheetsExamples) {
  const Case cases[] = {
      {0x8002, -0.05, "-0.05"},
      {0x8000, 2.6, "3"},
      {0x8C02, -1234.5, "$-1,234.50"},
      {0x8802, -1234.5, "$-1234.50"},
      {0x4002, 1234.5, "1.23E+3"},
      {0x9001, 12.5, "12.5%"},
      {0x4000, 0.05, "5E-2"},
      {0x2007, 0, "0"},
      {0x2007, 100, "100"},
      {0x2007, 0.05, "0.05"},
      {0x2007, 1234567.8, "1234568"},
      {0x2007, 1234567890, "1.234568E+9"},
      {0x2007, 1e6, "1000000"},
      {0x2007, 12345678, "1.234568E+7"},
      {0x2007, 1e-6, "0.000001"},
      {0x2007, 1e-7, "0.0000001"},
      {0x2007, 1e-8, "1E-8"},
      {0x8402, 1234567.5, "1,234,567.50"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FormatNumberText(c.word, c.value), c.text) << std::hex << c.word << " " << c.value;
}

// Only an exact half is a tie: 0.125 keeps its even 2, while 0.375 turns its odd 7 into 8. With no
// digit kept, as for -0.5, the result counts as an even zero and still carries the sign.
TEST(FormatNumber, TiesGoToTheEvenDigitOnTheExactValue) {
  const Case cases[] = {
      {0x8000, 2.5, "2"},      {0x8000, 3.5, "4"},      {0x8000, -0.5, "-0"},
      {0x8002, 0.125, "0.12"}, {0x8002, 0.375, "0.38"}, {0x8002, 2.675, "2.67"},  // 2.675 is 2.67499999... in binary
      {0x2001, 25, "2E+1"},    {0x2001, 35, "4E+1"},    {0x4000, 2.5, "2E+0"},
      {0x2003, 1.0005, "1"},   {0x8001, 0.25, "0.2"},   {0x8001, 0.35, "0.3"},  // 0.35 is 0.34999... in binary
  };
  for (const Case &c : cases)
    EXPECT_EQ(FormatNumberText(c.word, c.value), c.text) << std::hex << c.word << " " << c.value;
}

// Digit counts above 9 act as 9, and General with 0 digits acts as 1, so 1234 gives 1E+3. The
// exponential layout drops the '$', and the percent flag appends '%' without multiplying by 100.
TEST(FormatNumber, SignsZerosAndValuesThatAreNoNumbers) {
  const Case cases[] = {
      {0x2007, -0.0, "-0"},
      {0x8002, -0.0, "-0.00"},
      {0x8002, -0.001, "-0.00"},
      {0x4002, 0, "0.00E+0"},
      {0x4000, 0, "0E+0"},
      {0x2000, 1234, "1E+3"},
      {0x2000, 7, "7"},
      {0x200F, 1.0 / 3, "0.333333333"},
      {0x800C, 1.0 / 3, "0.333333333"},
      {0x2007, INFINITY, "OVERFLOW"},
      {0x8C02, -INFINITY, "OVERFLOW"},
      {0x2007, NAN, "ERROR"},
      {0x0802, 3, "$3.00"},
      {0x4C02, -1234.5, "-1.23E+3"},
      {0x3000 | 2, 5, "5%"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FormatNumberText(c.word, c.value), c.text) << std::hex << c.word << " " << c.value;
}

TEST(FormatNumber, FixedLayoutsWriteEveryDigitOfTheLargestValues) {
  EXPECT_EQ(FormatNumberText(0x8002, FLT_MAX), "340282346638528859811704183484516925440.00");
  std::string longest = FormatNumberText(0x9C09, -DBL_MAX);
  // 309 digits make 103 groups of three, hence 102 commas.
  EXPECT_EQ(longest.size(), 1 + 1 + 309 + 102 + 1 + 9 + 1u);  // $ - digits , . decimals %
  EXPECT_LE(static_cast<int>(longest.size()), kNumberTextMax);
  EXPECT_EQ(longest.substr(0, 10), "$-179,769,");
}

TEST(FormatNumber, NeverWritesMoreThanTheBufferHolds) {
  char buffer[8];
  memset(buffer, '#', sizeof buffer);
  // The size includes the terminating zero: of 5 bytes, 4 hold text, and the return value counts
  // those 4.
  EXPECT_EQ(FormatNumber(buffer, 5, 0x8C02, -1234.5), 4);
  EXPECT_STREQ(buffer, "$-1,");
  EXPECT_EQ(buffer[5], '#');
  // A size of 0 leaves no room even for the terminator, so the '$' of the previous call must
  // survive.
  EXPECT_EQ(FormatNumber(buffer, 0, 0x2007, 1), 0);
  EXPECT_EQ(buffer[0], '$');
  EXPECT_EQ(FormatNumber(nullptr, 10, 0x2007, 1), 0);
}

TEST(FormatNumber, MatchesTheIndependentTable) {
  std::ifstream in(WKS_TEST_DATA "/format_cases.tsv");
  ASSERT_TRUE(in) << "cannot read " WKS_TEST_DATA "/format_cases.tsv";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string word, value, expected;
    std::getline(fields, word, '\t');
    std::getline(fields, value, '\t');
    std::getline(fields, expected);
    double v = value == "inf"    ? INFINITY
               : value == "-inf" ? -INFINITY
               : value == "nan"  ? NAN
                                 : strtod(value.c_str(), nullptr);
    EXPECT_EQ(FormatNumberText(static_cast<WORD>(strtoul(word.c_str(), nullptr, 16)), v), expected) << line;
    ++checked;
  }
  // An empty table would pass the loop without comparing anything.
  EXPECT_GT(checked, 0);
}

}  // namespace
