// Cells through the host's table: storing and reading, formatted texts,
// used limits, column facts and the two-column command.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <sstream>

#include "tests/wkshost.h"

namespace {

// Runs cells through the host's function table and checks return codes, what lands in the caller's
// buffers and which messages reach the host. Every test gets its own host, worksheet and document.
// SetUp stops the test when the worksheet did not open or no document came back, then drops the
// messages recorded so far, so that counts of host.Texts() cover the test's own calls. Cell calls
// take the row before the column, while WksGetUsedLimits gives columns before rows.
class Cells : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.opened);
    doc = w.Create();
    ASSERT_NE(doc, nullptr);
    host.Clear();
  }
  // Declared before w, which is built on it: members are constructed in this order and destroyed
  // in reverse, so the host outlives the worksheet.
  zrtest::RecordingHost host;
  Worksheet w{host};
  HWKS doc = nullptr;
};

TEST_F(Cells, StoreAndReadThroughTheTable) {
  ASSERT_EQ(w.SetNumber(doc, 2, 1, 1.5f), 1);
  ASSERT_EQ(w.SetText(doc, 0, 0, "text"), 1);
  float v = 0;
  EXPECT_EQ(w.table.wksGetCell(doc, 2, 1, &v, sizeof v), WKS_NUMBER);
  EXPECT_EQ(v, 1.5f);
  char buffer[8];
  // The size counts the terminating zero, so 3 bytes hold two characters.
  EXPECT_EQ(w.table.wksGetCell(doc, 0, 0, buffer, 3), WKS_TEXT);
  EXPECT_STREQ(buffer, "te");
  EXPECT_EQ(w.table.wksGetCell(doc, 9, 9, buffer, 8), WKS_EMPTY);
  LONG c1, r1, c2, r2;
  w.table.WksGetUsedLimits(doc, &c1, &r1, &c2, &r2);
  EXPECT_EQ(c1, 0);
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(c2, 1);
  EXPECT_EQ(r2, 2);
  EXPECT_EQ(w.table.wksSetCell(doc, 0, 0, nullptr, WKS_EMPTY), 1);
  EXPECT_EQ(w.table.wksSetCell(doc, 2, 1, nullptr, WKS_EMPTY), 1);
  w.table.WksGetUsedLimits(doc, &c1, &r1, &c2, &r2);
  EXPECT_EQ(c1, WKS_EMPTY_FIRST);
  EXPECT_EQ(r1, WKS_EMPTY_FIRST);
  EXPECT_EQ(c2, WKS_EMPTY_LAST);
  EXPECT_EQ(r2, WKS_EMPTY_LAST);
  // An unknown kind and a column past 255 give 0, which differs from WKS_EMPTY, the answer for a
  // valid cell that holds nothing.
  EXPECT_EQ(w.table.wksSetCell(doc, 0, 0, &v, 9), 0);
  EXPECT_EQ(w.table.wksGetCell(doc, 0, 300, buffer, 8), 0);
}

TEST_F(Cells, FormattedCellsFollowTheColumnFormat) {
  ASSERT_EQ(w.SetNumber(doc, 0, 0, 1234567.8f), 1);  // the float is 1234567.75
  ASSERT_EQ(w.SetNumber(doc, 1, 0, 0.05f), 1);
  ASSERT_EQ(w.SetText(doc, 2, 0, "words"), 1);
  EXPECT_EQ(w.Formatted(doc, 0, 0), "1234568");
  EXPECT_EQ(w.Formatted(doc, 1, 0), "0.05");
  EXPECT_EQ(w.Formatted(doc, 2, 0), "words");
  EXPECT_EQ(w.Formatted(doc, 0, 0, 4), "123");  // cut to the buffer
  EXPECT_EQ(w.Formatted(doc, 0, 0, 3), "12");   // a buffer smaller than a float
  // Filled beforehand to show that an empty cell, though it gives 0, still leaves an empty string
  // in the buffer.
  char buffer[8] = "#######";
  EXPECT_EQ(w.table.wksGetFormattedCell(doc, 3, 0, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(w.table.wksGetFormattedCell(doc, 0, 0, buffer, 0), 1);
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(host.Texts().empty());
  // Column 256 is one past the last: also 0, but with a message, which the empty cell above did
  // not cause.
  EXPECT_EQ(w.table.wksGetFormattedCell(doc, 0, 256, buffer, sizeof buffer), 0);
  EXPECT_EQ(host.Texts().size(), 1u);
}

TEST_F(Cells, ColumnInfoOverAFixture) {
  // Column A: 3, 1, a text, 4, 5 in rows 2..6, and -2 in row 10; B: a text
  // only; C: one number below a text.
  const float a[] = {3, 1, 0, 4, 5};
  // Row 4 is skipped: the 0 in the array only keeps the place of the text stored below.
  for (int i = 0; i < 5; ++i) {
    if (i != 2) {
      ASSERT_EQ(w.SetNumber(doc, 2 + i, 0, a[i]), 1);
    }
  }
  ASSERT_EQ(w.SetText(doc, 4, 0, "x"), 1);
  ASSERT_EQ(w.SetNumber(doc, 10, 0, -2), 1);
  ASSERT_EQ(w.SetText(doc, 1, 1, "t"), 1);
  ASSERT_EQ(w.SetText(doc, 7, 2, "label"), 1);
  ASSERT_EQ(w.SetNumber(doc, 8, 2, 9), 1);

  auto &t = w.table;
  EXPECT_EQ(t.wksGetColumnInfo(doc, 1, 0, nullptr), 1);
  EXPECT_EQ(t.wksGetColumnInfo(doc, 1, 3, nullptr), 0);
  int32_t rows[2] = {-9, -9};
  EXPECT_EQ(t.wksGetColumnInfo(doc, 2, 0, rows), 1);
  EXPECT_EQ(rows[0], 2);
  EXPECT_EQ(rows[1], 10);
  float range[2];
  EXPECT_EQ(t.wksGetColumnInfo(doc, 3, 0, range), 5);
  EXPECT_EQ(range[0], -2);
  EXPECT_EQ(range[1], 5);
  range[0] = range[1] = 77;
  EXPECT_EQ(t.wksGetColumnInfo(doc, 3, 1, range), 0);  // texts only: untouched
  EXPECT_EQ(range[0], 77);
  EXPECT_EQ(t.wksGetColumnInfo(doc, 5, 0, nullptr), 5);
  // Code 6 reads its bounds from the buffer, then overwrites them with the smallest and largest
  // numbers inside: of 3, 1, 4, 5 and -2 only 1 and 3 lie between 0.5 and 3.5.
  float within[2] = {0.5f, 3.5f};
  EXPECT_EQ(t.wksGetColumnInfo(doc, 6, 0, within), 2);
  EXPECT_EQ(within[0], 1);
  EXPECT_EQ(within[1], 3);
  EXPECT_EQ(t.wksGetColumnInfo(doc, 7, 0, rows), 5);
  EXPECT_EQ(rows[0], 2);
  EXPECT_EQ(rows[1], 10);
  EXPECT_EQ(t.wksGetColumnInfo(doc, 7, 2, rows), 1);  // one number below a text: its row twice
  EXPECT_EQ(rows[0], 8);
  EXPECT_EQ(rows[1], 8);
  double moments[3];
  EXPECT_EQ(t.wksGetColumnInfo(doc, 4, 2, moments), 1);
  EXPECT_EQ(moments[0], 1);
  EXPECT_EQ(moments[1], 9);
  EXPECT_EQ(moments[2], 0);  // one number: no deviation
  // A large mean with a small spread keeps its deviation: 1e7 and 1e7 + 1
  // in turn, 1,000 of them (numpy: std(ddof=1) = sqrt(250 / 999)).
  for (LONG r = 0; r < 1000; ++r) ASSERT_EQ(w.SetNumber(doc, r, 4, r % 2 ? 10000001.0f : 10000000.0f), 1);
  // Each value lies 0.5 from the mean. A difference of plain sums of squares would not do: they
  // reach about 1e17, where doubles are 16 apart, too coarse for a result of 250.
  EXPECT_EQ(t.wksGetColumnInfo(doc, 4, 4, moments), 1000);
  EXPECT_EQ(moments[1], 10000000.5);
  EXPECT_NEAR(moments[2], 0.5002501876563868, 1e-12);

  host.Clear();
  EXPECT_EQ(t.wksGetColumnInfo(doc, 8, 0, rows), 0);
  EXPECT_EQ(t.wksGetColumnInfo(nullptr, 0, 0, rows), 0);  // the code is checked before the handle
  ASSERT_EQ(host.Texts().size(), 2u);
  for (const auto &r : host.Texts()) EXPECT_EQ(r.id, 10054);
  host.Clear();
  // Code 2 has rows to write and so refuses a null buffer, unlike codes 1 and 5, which only return
  // a value.
  EXPECT_EQ(t.wksGetColumnInfo(doc, 2, 0, nullptr), 0);
  EXPECT_EQ(host.Texts().size(), 1u);
}

// The squared distances from the mean 2 add up to 2; divided by n - 1 = 2 they give a deviation of
// exactly 1, where dividing by n would give about 0.82.
TEST_F(Cells, MomentsOfOneTwoThree) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(w.SetNumber(doc, i, 5, static_cast<float>(i + 1)), 1);
  double m[3];
  EXPECT_EQ(w.table.wksGetColumnInfo(doc, 4, 5, m), 3);
  EXPECT_EQ(m[0], 3.0);
  EXPECT_EQ(m[1], 2.0);
  EXPECT_EQ(m[2], 1.0);
}

// Mean and sample deviation of float cells against Python's statistics module.
TEST_F(Cells, MomentsAgreeWithPythonsStatistics) {
  std::ostringstream values;
  unsigned seed = 12345;
  for (int i = 0; i < 500; ++i) {
    // A fixed seed and wrapping unsigned arithmetic give the same values on every run, between
    // -1000 and about 1703.
    seed = seed * 1103515245u + 12345u;
    float v = static_cast<float>((seed >> 8) % 100000) / 37.0f - 1000.0f;
    ASSERT_EQ(w.SetNumber(doc, i * 3, 7, v), 1);
    char hex[64];
    // Hexadecimal floats carry each value to Python without rounding, so both sides compute from
    // identical numbers.
    snprintf(hex, sizeof hex, "%a ", static_cast<double>(v));
    values << hex;
  }
  double m[3];
  ASSERT_EQ(w.table.wksGetColumnInfo(doc, 4, 7, m), 500);
  std::string command =
      "/usr/bin/python3 -c \"import statistics,sys; v=[float.fromhex(x) for x in sys.argv[1:]]; "
      "print(repr(statistics.mean(v)), repr(statistics.stdev(v)))\" " +
      values.str();
  FILE *p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  double mean = 0, sd = 0;
  // popen succeeds even when the shell can't run Python; that case shows here, as fewer than two
  // numbers read.
  ASSERT_EQ(fscanf(p, "%lf %lf", &mean, &sd), 2);
  pclose(p);
  EXPECT_EQ(m[0], 500);
  EXPECT_NEAR(m[1], mean, 1e-9 * fabs(mean));
  EXPECT_NEAR(m[2], sd, 1e-9 * sd);
}

TEST_F(Cells, WksCommandOverRowsWhereBothColumnsHoldNumbers) {
  // x in column 0 rows 0..9, y in column 1 rows 3..12, with a text in y at row 5.
  for (int r = 0; r < 10; ++r) ASSERT_EQ(w.SetNumber(doc, r, 0, static_cast<float>(r)), 1);
  for (int r = 3; r < 13; ++r)
    ASSERT_EQ(r == 5 ? w.SetText(doc, r, 1, "gap") : w.SetNumber(doc, r, 1, static_cast<float>(-r)), 1);
  float ranges[4];
  // Both columns have cells in rows 3 to 9, and the text in row 5 drops out, which leaves six
  // pairs. The buffer takes the range of x first, then that of y.
  EXPECT_EQ(w.table.WksCommand(3, doc, 0, 1, ranges), 6);  // rows 3, 4, 6, 7, 8, 9
  EXPECT_EQ(ranges[0], 3);
  EXPECT_EQ(ranges[1], 9);
  EXPECT_EQ(ranges[2], -9);
  EXPECT_EQ(ranges[3], -3);
  int32_t rows[2];
  EXPECT_EQ(w.table.WksCommand(7, doc, 0, 1, rows), 6);
  EXPECT_EQ(rows[0], 3);
  EXPECT_EQ(rows[1], 9);
  ranges[0] = 55;
  EXPECT_EQ(w.table.WksCommand(3, doc, 0, 2, ranges), 0);  // an empty column
  EXPECT_EQ(ranges[0], 55);
  host.Clear();
  EXPECT_EQ(w.table.WksCommand(4, nullptr, 0, 1, rows), 0);
  EXPECT_EQ(host.Texts().size(), 1u);
}

}  // namespace
