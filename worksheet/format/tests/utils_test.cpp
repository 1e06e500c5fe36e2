// Column names, parsing, message texts, the global store and cell rectangles.

#include <string.h>

#include "cells/cellrect.h"
#include "cells/globalstore.h"
#include "format/utils.h"
#include "tests/unit.h"

namespace {

// Columns run from 0 to 255, and one outside that range gives an empty text. Two letters count as
// (first + 1) * 26 + second with A as 0, so IV is 9 * 26 + 21 = 255.
TEST(ColumnNames, LettersBothWays) {
  const struct {
    LONG column;
    const char *letters;
  } names[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {255, "IV"}, {256, ""}, {-1, ""}};
  for (const auto &n : names) {
    // Filled beforehand, so that an empty result shows only if the function writes the terminator
    // itself.
    char buffer[4] = "###";
    ColumnToLetters(buffer, n.column);
    EXPECT_STREQ(buffer, n.letters) << n.column;
    LONG back = -9;
    if (n.letters[0]) {
      EXPECT_EQ(LettersToColumn(n.letters, &back), 1);
      EXPECT_EQ(back, n.column);
    }
  }
  // Either case is accepted, but the whole text must be a column name: a digit, a blank or a third
  // letter refuses it, and so does a pair past IV, such as IW, which would be 256.
  const struct {
    const char *text;
    int ok;
    LONG column;
  } parses[] = {{"iv", 1, 255}, {"Iv", 1, 255}, {"IW", 0, 0}, {"A1", 0, 0}, {"AB1", 1, 27}, {"ABC", 0, 0},
                {"", 0, 0},     {"1A", 0, 0},   {"z", 1, 25}, {"A ", 0, 0}, {"ZZ", 0, 0},   {"a-", 0, 0}};
  for (const auto &p : parses) {
    LONG column = -9;
    EXPECT_EQ(LettersToColumn(p.text, &column), p.ok) << p.text;
    if (p.ok) {
      EXPECT_EQ(column, p.column) << p.text;
    }
  }
}

// Both parsers return a pointer to the first character they did not use, so callers can go on from
// there; `used` is its distance from the start. A number too large for a LONG is clamped to the
// nearest limit with all its digits consumed, and a lone '-' is consumed but gives 0.
TEST(Parsing, LongsAndDoubles) {
  const struct {
    const char *text;
    LONG value;
    size_t used;
  } longs[] = {{"  42x", 42, 4},
               {"-17", -17, 3},
               {"abc", 0, 0},
               {"-", 0, 1},
               {"99999999999", 2147483647, 11},
               {"-99999999999", -2147483647 - 1, 12},
               {"\t7 8", 7, 2}};
  for (const auto &l : longs) {
    LONG v = -1;
    const char *end = ParseLong(l.text, &v);
    EXPECT_EQ(v, l.value) << l.text;
    EXPECT_EQ(static_cast<size_t>(end - l.text), l.used) << l.text;
  }
  // A sign after a digit ends the number, so "3-4" gives 3 and leaves "-4"; a sign after the
  // exponent letter belongs to it.
  const struct {
    const char *text;
    double value;
    size_t used;
  } doubles[] = {{" 1.5e3;", 1500, 6}, {"-2.25", -2.25, 5}, {"x", 0, 0}, {"1E-2 7", 0.01, 4}, {"3-4", 3, 3}};
  for (const auto &d : doubles) {
    double v = -1;
    const char *end = ParseDouble(d.text, &v);
    EXPECT_EQ(v, d.value) << d.text;
    EXPECT_EQ(static_cast<size_t>(end - d.text), d.used) << d.text;
  }
  // Characters past the 79th are passed over, not kept.
  std::string longText = "1" + std::string(100, '0') + ";";
  double v = 0;
  const char *end = ParseDouble(longText.c_str(), &v);
  EXPECT_EQ(*end, ';');
  // The 79 characters kept are the 1 and 78 zeros, which makes 1e78 and not 1e100.
  EXPECT_EQ(v, 1e78);
}

// An empty rectangle has its first edges at the largest LONG and its last edges at the smallest,
// so a union that takes the lower first and the higher last edge needs no special case: the first
// union yields exactly the other rectangle.
TEST(CellRects, EmptyFormsUnionAndNormalize) {
  CellRect r;
  SetEmptyCellRect(&r);
  EXPECT_EQ(r.firstColumn, 0x7FFFFFFF);
  EXPECT_EQ(r.lastRow, static_cast<LONG>(0x80000000u));
  CellRect a = {3, 10, 5, 20};
  UnionCellRect(&r, &a);
  EXPECT_EQ(memcmp(&r, &a, sizeof r), 0);
  CellRect b = {1, 15, 2, 40};
  UnionCellRect(&r, &b);
  EXPECT_EQ(r.firstColumn, 1);
  EXPECT_EQ(r.firstRow, 10);
  EXPECT_EQ(r.lastColumn, 5);
  EXPECT_EQ(r.lastRow, 40);
  // The short form keeps its limits within 16 bits and symmetric, with -32767 as the low end.
  SetEmptyShortRect(&r);
  EXPECT_EQ(r.firstRow, 32767);
  EXPECT_EQ(r.lastColumn, -32767);
  // Each axis is put in order by itself: columns 9 to 2 become 2 to 9, rows 8 to 1 become 1 to 8.
  SetCellRect(&r, 9, 8, 2, 1);
  NormalizeCellRect(&r);
  EXPECT_EQ(r.firstColumn, 2);
  EXPECT_EQ(r.firstRow, 1);
  EXPECT_EQ(r.lastColumn, 9);
  EXPECT_EQ(r.lastRow, 8);
}

// The wait cursor replaces the current one and gives it back.
TEST(WaitCursor, ReplacesAndRestoresTheCursor) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  // With equal handles the checks below could not tell a replaced cursor from a restored one.
  ASSERT_NE(arrow, wait);
  SetCursor(arrow);
  ShowWaitCursor(nullptr, TRUE);
  EXPECT_EQ(GetCursor(), wait);
  ShowWaitCursor(nullptr, FALSE);
  EXPECT_EQ(GetCursor(), arrow);
  SetCursor(nullptr);
  ShowWaitCursor(nullptr, TRUE);
  EXPECT_EQ(GetCursor(), wait);
  ShowWaitCursor(nullptr, FALSE);
  EXPECT_EQ(GetCursor(), nullptr);  // no cursor before, none after
}

// Calls must pair up, and only the outermost pair saves and restores. If the inner call saved as
// well, it would record the wait cursor and the last off would bring that back instead of the
// arrow.
TEST(WaitCursor, NestedCallsGiveTheFirstCursorBackAtTheLastOff) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  SetCursor(arrow);
  ShowWaitCursor(nullptr, TRUE);
  ShowWaitCursor(nullptr, TRUE);  // a short progress run inside a command
  ShowWaitCursor(nullptr, FALSE);
  EXPECT_EQ(GetCursor(), wait);
  ShowWaitCursor(nullptr, FALSE);
  EXPECT_EQ(GetCursor(), arrow);
  // The wait cursor is set directly here, so a surplus off that restored the old arrow would show.
  SetCursor(wait);
  ShowWaitCursor(nullptr, FALSE);  // an off too many changes nothing
  EXPECT_EQ(GetCursor(), wait);
  SetCursor(arrow);
}

using Utilities = UnitSheet;

TEST_F(Utilities, MessageTexts) {
  char buffer[300];
  EXPECT_EQ(FormatMessageText(buffer, sizeof buffer, 10053, "here"), 0);
  EXPECT_STREQ(buffer, "Insufficient memory:  here");
  // Formatting a text that exists shows no message; only the unknown id 9999 below reaches the
  // host.
  EXPECT_TRUE(host.Texts().empty());
  // With id 0 the next argument is itself the format string, not a value for a stored one.
  FormatMessageText(buffer, sizeof buffer, 0, "%d cells", 12);
  EXPECT_STREQ(buffer, "12 cells");
  FormatMessageText(buffer, sizeof buffer, 9999, "x");
  EXPECT_STREQ(buffer, "Missing Error String");
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].flags & ~ZRMSG_TEXT, 0x8003);
  EXPECT_EQ(host.Texts()[0].id, 0);
  EXPECT_EQ(host.Texts()[0].text, "Missing Error String");
  // A size of 8 leaves 7 characters and the terminator.
  FormatMessageText(buffer, 8, 10052, 123456);
  EXPECT_STREQ(buffer, "Outstan");

  EXPECT_EQ(LoadFormattedString(buffer, sizeof buffer, 10052, 3), 35);
  EXPECT_STREQ(buffer, "Outstanding worksheets not freed: 3");
  EXPECT_EQ(LoadFormattedString(buffer, 10, 10052, 3), 9);
  // An unknown id gives length 0 and an empty text here, where FormatMessageText puts in a
  // substitute and reports it.
  EXPECT_EQ(LoadFormattedString(buffer, sizeof buffer, 9999), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_STREQ(LoadStaticString(10054), "Internal Error!");
  EXPECT_STREQ(LoadStaticString(9999), "");
}

// The store starts at 500 bytes and grows in steps of 500, but never to 64K (65,536 bytes). An
// append that would need more is refused without a message and leaves the contents as they were.
TEST_F(Utilities, GlobalStoreStaysBelow64K) {
  ASSERT_EQ(OpenGlobalStore(500, 500), 1);
  EXPECT_EQ(OpenGlobalStore(500, 500), 0);  // one store at a time
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].id, 10054);
  std::string chunk(1000, 'x');
  for (int i = 0; i < 65; ++i) ASSERT_EQ(GlobalStore(chunk.data(), 1000), 1) << i;
  EXPECT_EQ(GlobalStoreSize(), 65000u);
  host.Clear();
  EXPECT_EQ(GlobalStore(chunk.data(), 501), 0);  // 65,501 needs a capacity of 66,000
  EXPECT_TRUE(host.Texts().empty());
  EXPECT_EQ(GlobalStoreSize(), 65000u);
  EXPECT_EQ(GlobalStore("end", 3), 1);  // 65,003 fits the 65,500 bytes already there
  HGLOBAL block = CloseGlobalStore();
  ASSERT_NE(block, nullptr);
  // Closing trims the block to the bytes in use and hands it to the caller, who must free it.
  EXPECT_EQ(GlobalSize(block), 65003u);
  auto *data = static_cast<const char *>(GlobalLock(block));
  EXPECT_EQ(memcmp(data + 65000, "end", 3), 0);
  GlobalUnlock(block);
  GlobalFree(block);
  // The size can still be read after the close; discarding an open store, as below, sets it to 0.
  EXPECT_EQ(GlobalStoreSize(), 65003u);
  EXPECT_EQ(CloseGlobalStore(), nullptr);
  // Discarding succeeds even when no store is open.
  EXPECT_EQ(DiscardGlobalStore(), 1);

  ASSERT_EQ(OpenGlobalStore(10, 0), 1);  // a store that cannot grow
  EXPECT_EQ(GlobalStore(chunk.data(), 11), 0);
  EXPECT_EQ(DiscardGlobalStore(), 1);
  EXPECT_EQ(GlobalStoreSize(), 0u);

  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 1);
  host.Clear();
  EXPECT_EQ(OpenGlobalStore(500, 500), 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "Insufficient memory:  OpenGlobalStore");
}

// A store whose block cannot grow keeps what it holds and its capacity: the
// append is reported and refused, and the next one that fits goes on.
TEST_F(Utilities, GlobalStoreThatCannotGrowKeepsItsBytes) {
  ASSERT_EQ(OpenGlobalStore(8, 8), 1);
  ASSERT_EQ(GlobalStore("abcdef", 6), 1);
  host.Clear();
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 1);  // the reallocation
  // 6 + 5 = 11 bytes exceed the capacity of 8, so this append has to reallocate.
  EXPECT_EQ(GlobalStore("ghijk", 5), 0);
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].flags & ~ZRMSG_TEXT, 0xA001);
  EXPECT_EQ(host.Texts()[0].id, 10053);
  EXPECT_EQ(host.Texts()[0].text, "Insufficient memory:  GlobalStore");
  EXPECT_EQ(GlobalStoreSize(), 6u);
  EXPECT_EQ(GlobalStore("gh", 2), 1);  // fits the 8 bytes it still has
  // The store is full at 8 bytes, so this append must grow it to 16, which works now that the
  // forced failure is off.
  EXPECT_EQ(GlobalStore("ijklmnop", 8), 1);
  HGLOBAL block = CloseGlobalStore();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(GlobalSize(block), 16u);
  auto *data = static_cast<const char *>(GlobalLock(block));
  // No byte of the refused "ghijk" may remain: the text is the three accepted appends in order.
  EXPECT_EQ(std::string(data, 16), "abcdefghijklmnop");
  GlobalUnlock(block);
  GlobalFree(block);
}

}  // namespace
