// What the edit line's text reads as, and the bounded cell text it shows.

#include <string.h>

#include <string>

#include "grid/gridedit.h"
#include "tests/unit.h"

namespace {

// Checks how typed text is told apart as number or text, and how a cell's text is fitted into a
// small buffer. The table compares both the answer and the buffer afterwards, because
// ReadsAsNumber can remove a leading quote in place: '12 becomes 12, while 'abc keeps its quote.
// Unfinished numbers such as 1e or a lone minus pass as numbers. The sheet test then reads a long
// text, a number and an empty cell through one buffer.
TEST(ReadsAsNumber, OneTable) {
  struct Case {
    const char *text;
    bool quotes;
    bool number;
    const char *after;
  } cases[] = {
      {" 12", false, true, " 12"},      {"12 ", false, false, "12 "},     {"1e", false, true, "1e"},
      {"1E+", false, true, "1E+"},      {"-", false, true, "-"},          {".", false, true, "."},
      {"+", false, true, "+"},          {"--", false, false, "--"},       {"E5", false, false, "E5"},
      {"1,000", false, false, "1,000"}, {"$5", false, false, "$5"},       {"'12", true, false, "12"},
      {"'12", false, false, "'12"},     {"\"12", true, false, "12"},      {"'abc", true, false, "'abc"},
      {"", false, false, ""},           {"   ", false, false, "   "},     {"1.2.3", false, false, "1.2.3"},
      {"1e5.0", false, false, "1e5.0"}, {"1e5e3", false, false, "1e5e3"}, {"-1.5E-3", false, true, "-1.5E-3"},
      {"1e-", false, true, "1e-"},      {"1-", false, false, "1-"},
  };
  for (const Case &c : cases) {
    char buffer[32];
    strcpy(buffer, c.text);
    EXPECT_EQ(ReadsAsNumber(buffer, c.quotes), c.number) << "[" << c.text << "] " << c.quotes;
    EXPECT_STREQ(buffer, c.after) << "[" << c.text << "] " << c.quotes;
  }
}

class EditText : public UnitSheet {};

TEST_F(EditText, CellTextIsCutToTheBuffer) {
  std::string longText(600, 'q');
  ASSERT_EQ(SetText(0, 0, longText.c_str()), 1);
  char buffer[16];
  memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(GetCellEditText(0, 0, buffer, sizeof buffer, true), WKS_TEXT);
  // The 16 bytes hold 15 characters and the terminating zero.
  EXPECT_EQ(std::string(buffer), std::string(15, 'q'));
  Set(1, 0, 2.5f);
  // Two fixed decimals tell the last argument's effect apart: true gives 2.50, false gives 2.5.
  Column(0).format = WKSF_FIXED | 2;
  EXPECT_EQ(GetCellEditText(1, 0, buffer, sizeof buffer, true), WKS_NUMBER);
  EXPECT_STREQ(buffer, "2.50");
  EXPECT_EQ(GetCellEditText(1, 0, buffer, sizeof buffer, false), WKS_NUMBER);
  EXPECT_STREQ(buffer, "2.5");
  EXPECT_EQ(GetCellEditText(2, 0, buffer, sizeof buffer, true), WKS_EMPTY);
  EXPECT_STREQ(buffer, "");
  // Column 300 lies beyond the sheet's last, 255.
  EXPECT_EQ(GetCellEditText(0, 300, buffer, sizeof buffer, true), 0);
}

}  // namespace
