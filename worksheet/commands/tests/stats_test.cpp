// Statistics of marked cells: results against numpy and scipy over mark
// fixtures (data/make_stat_cases.py), what the dialog shows, what OK hands
// to the clipboard, progress with Cancel, and a failed result block.

#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/progress.h"
#include "commands/stats.h"
#include "tests/sheetwindow.h"

namespace {

// Marks are set on the live window and then summed up either directly by WksStat or by
// StatisticsCommand, which also runs the dialog and the copy. Run scripts that dialog from opening
// to button. The mask of checked items belongs to the instance and carries over from one Run to
// the next, which the tests of the boxes depend on.
class Statistics : public SheetWindow {
 public:
  WORD &Mask() { return *static_cast<WORD *>(doc->instance->statistics); }
  // The sheets of make_stat_cases.py.
  void Grid() {
    // Must match the script that made the expected values. A1 is left empty (0 % 5), B1 is 11 / 4
    // - 10 = -7.25, and B3 is a text since 3 * 2 + 1 = 7. The numbers are quarters, so floats hold
    // them exactly.
    for (LONG r = 0; r < 50; ++r)
      for (LONG c = 0; c < 6; ++c) {
        if ((r + 2 * c) % 5 == 0) continue;
        if ((3 * r + c) % 7 == 0)
          SetText(r, c, "t");
        else
          Set(r, c, static_cast<float>(((37 * r + 11 * c) % 101) / 4.0 - 10));
      }
  }
  void Tall() {
    // Large values that differ by 1: floats hold them exactly, but their squares add up to about
    // 1e19, past what a double holds to the unit. A deviation taken from the difference of such
    // sums would be lost in rounding.
    for (LONG r = 0; r < 100000; ++r) Set(r, 0, static_cast<float>(10000000 + r % 2));
  }
  // The dialog's result fields, read while it is open; OK or Cancel then.
  struct Shown {
    std::vector<std::string> fields;
    std::vector<int> boxes;
  };
  // The fields and boxes are read before the script touches a box, so boxes holds what the dialog
  // opened with, not what this call checks.
  Shown Run(std::initializer_list<int> check, int button = IDOK, bool labels = false) {
    Shown shown;
    ZrTestScriptDialog("#10178");
    ZrTestScriptCall(
        [](HWND dialog, void *data) {
          auto *s = static_cast<Shown *>(data);
          for (int id = 107; id <= 112; ++id) {
            char text[64] = "";
            GetDlgItemText(dialog, id, text, sizeof text);
            s->fields.push_back(text);
          }
          for (int id = 101; id <= 106; ++id) s->boxes.push_back(IsDlgButtonChecked(dialog, id));
        },
        &shown);
    // Cleared first, so that the outcome depends on check alone and not on the mask left by an
    // earlier run.
    for (int id = 101; id <= 106; ++id) ZrTestScriptCheck(id, 0);
    for (int id : check) ZrTestScriptCheck(id, 1);
    if (labels) ZrTestScriptCheck(113, 1);
    ZrTestScriptClick(button);
    StatisticsCommand(window);
    return shown;
  }
};

TEST_F(Statistics, ResultsAgreeWithNumpyAndScipy) {
  std::ifstream in(WKS_TEST_DATA "/stat_cases.tsv");
  ASSERT_TRUE(in) << "stat_cases.tsv";
  std::string line, madeSheet;
  int checked = 0;
  // A line holds the sheet's name, the marks and six expected numbers, parted by tabs. Marks are
  // parted by semicolons, each as first column, first row, last column, last row.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string sheet, marks;
    std::getline(fields, sheet, '\t');
    std::getline(fields, marks, '\t');
    double want[kStatItems];
    for (double &w : want) fields >> w;
    // Neighbouring lines share a sheet, so it is rebuilt only when the name changes; the tall one
    // takes 100,000 stores.
    if (sheet != madeSheet) {
      ClearDoc(doc);
      if (sheet == "grid") Grid();
      if (sheet == "tall") Tall();
      madeSheet = sheet;
    }
    wnd->markCount = 0;
    std::istringstream list(marks);
    std::string mark;
    while (std::getline(list, mark, ';')) {
      CellRect &m = wnd->marks[wnd->markCount++];
      sscanf(mark.c_str(), "%d,%d,%d,%d", &m.firstColumn, &m.firstRow, &m.lastColumn, &m.lastRow);
    }
    StatResults *r = WksStat(window, wnd);
    ASSERT_NE(r, nullptr) << line;
    double got[kStatItems] = {r->count, r->sum, r->mean, r->deviation, r->minimum, r->maximum};
    // The results belong to the caller, who frees them with LocalFree; they are copied into got
    // before that.
    LocalFree(r);
    const char *names[kStatItems] = {"count", "sum", "mean", "sd", "min", "max"};
    for (int i = 0; i < kStatItems; ++i) {
      // Count, minimum and maximum must match exactly. The others may be off by 1e-12 of their
      // size, or by 1e-12 flat below 1, so an expected 0 does not demand an exact 0.
      double tolerance = i == 0 || i >= 4 ? 0 : 1e-12 * fmax(1.0, fabs(want[i]));
      EXPECT_NEAR(got[i], want[i], tolerance) << names[i] << ": " << line;
    }
    ++checked;
  }
  // Catches a data file cut short, which would otherwise pass with fewer cases.
  EXPECT_EQ(checked, 9);
  EXPECT_TRUE(Reported().empty());
}

// The deviation divides by the count less one: 1, 2, 3 give sqrt(2 / 2) = 1, and a single number
// gives N/A. Two cells of 3e38 add up to 6e38, above the float limit of about 3.4e38, while their
// mean still fits.
TEST_F(Statistics, TheDialogShowsTheResultsAndNotApplicable) {
  struct Case {
    const char *name;
    std::vector<std::pair<int, float>> numbers;  // rows of column A
    std::vector<int> texts;
    std::vector<std::string> fields;
  } cases[] = {
      {"1, 2, 3 and a text", {{0, 1}, {1, 2}, {2, 3}}, {3}, {"3", "6", "2", "1", "1", "3"}},
      {"one number: no deviation", {{0, 5}}, {}, {"1", "5", "5", "N/A", "5", "5"}},
      {"texts only", {}, {0, 1}, {"0", "N/A", "N/A", "N/A", "N/A", "N/A"}},
      {"a sum beyond the floats",
       {{0, 3e38f}, {1, 3e38f}},
       {},
       {"2", "OVERFLOW", "3.00000001E+38", "0", "3.00000001E+38", "3.00000001E+38"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearDoc(doc);
    for (auto [row, v] : c.numbers) Set(row, 0, v);
    for (int row : c.texts) SetText(row, 0, "x");
    SetMarks({{0, 0, 0, 3}});
    host.Clear();
    Shown shown = Run({}, IDCANCEL);
    EXPECT_EQ(shown.fields, c.fields);
    EXPECT_TRUE(Reported().empty());
  }
}

TEST_F(Statistics, OKCopiesTheCheckedItemsAndKeepsTheMask) {
  Set(0, 0, 1), Set(1, 0, 2), Set(2, 0, 4);
  SetMarks({{0, 0, 0, 2}});
  EXPECT_EQ(Mask(), kStatAllItems);
  Shown first = Run({102, 106});                   // Sum and Maximum
  EXPECT_EQ(first.boxes, std::vector<int>(6, 1));  // all six the first time
  // Box 102 stands for bit 0x4000 and box 106 for 0x0400.
  EXPECT_EQ(Mask(), 0x4000 | 0x0400);
  // The checked items are on the clipboard, one a row.
  EXPECT_TRUE(Reported().empty());
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE sylk = GetClipboardData(CF_SYLK);
  // Copied into a string while the clipboard is open, since the handle belongs to the clipboard
  // and must not be used after CloseClipboard.
  std::string copied = sylk ? static_cast<const char *>(GlobalLock(sylk)) : "";
  if (sylk) GlobalUnlock(sylk);
  CloseClipboard();
  EXPECT_EQ(copied.substr(0, 4), "ID\r\n");
  // 1 + 2 + 4 = 7 goes to row 1 and the maximum 4 to row 2: the unchecked items between them leave
  // no empty rows.
  EXPECT_NE(copied.find("C;Y1;X1;K7\r\n"), std::string::npos) << copied;
  EXPECT_NE(copied.find("C;Y2;X1;K4\r\n"), std::string::npos) << copied;
  host.Clear();
  Shown second = Run({}, IDOK);
  EXPECT_EQ(second.boxes, (std::vector<int>{0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(Mask(), 0);
  EXPECT_TRUE(Reported().empty());  // nothing checked: nothing copied
  Shown third = Run({101}, IDCANCEL);
  EXPECT_EQ(third.boxes, std::vector<int>(6, 0));
  EXPECT_EQ(Mask(), 0);  // Cancel keeps it
}

// MakeStatCopy carries all six values whatever the mask says; the mask only decides which are
// flagged present. The labels exist only when asked for.
TEST(StatisticsCopy, ValuesFlagsAndLabelsInItemOrder) {
  StatResults r = {1, 5, 5, 0, 5, 5};  // one number: the deviation goes as 0
  StatCopy copy = MakeStatCopy(r, 0x4000 | 0x0400, false);
  const double values[] = {1, 5, 5, 0, 5, 5};
  const BOOL present[] = {FALSE, TRUE, FALSE, FALSE, FALSE, TRUE};
  for (int i = 0; i < kStatItems; ++i) {
    EXPECT_EQ(copy.values[i], values[i]) << i;
    EXPECT_EQ(copy.present[i], present[i]) << i;
  }
  EXPECT_EQ(copy.labels, nullptr);
  copy = MakeStatCopy(r, kStatAllItems, true);
  ASSERT_NE(copy.labels, nullptr);
  const char *labels[] = {"Number of numeric cells", "Sum", "Average", "Standard Deviation", "Minimum", "Maximum"};
  for (int i = 0; i < kStatItems; ++i) EXPECT_STREQ(copy.labels[i], labels[i]);
  // A value shown as OVERFLOW is copied as one beyond the floats.
  double sum = 6e38;
  char text[32];
  // The value is passed by address because an overflowing one is replaced: 6e38 becomes ten times
  // the float maximum, so the copy overflows a float as well. A value that fits, like the mean
  // below, is left alone.
  FormatStatValue(true, &sum, text, sizeof text);
  EXPECT_STREQ(text, "OVERFLOW");
  EXPECT_EQ(sum, 3.4028234663852886e39);
  double mean = 3e38;
  FormatStatValue(true, &mean, text, sizeof text);
  EXPECT_EQ(mean, 3e38);
  FormatStatValue(false, &mean, text, sizeof text);
  EXPECT_STREQ(text, "N/A");
}

TEST_F(Statistics, ManyCellsShowProgressAndCancelEndsWithoutTheDialog) {
  for (LONG r = 0; r < 3000; ++r) Set(r, 0, 1);
  SetMarks({{0, 0, 0, 2999}});
  bool shown = false;
  DuringPump([&] {
    shown = true;
    ZrTestClick(GetDlgItem(doc->instance->statusDialog, IDCANCEL));
  });
  int dialogs = ZrTestDialogCount();
  StatisticsCommand(window);
  EXPECT_TRUE(shown);
  // Compared with the count from before the command, so the result dialog must not have opened
  // even briefly.
  EXPECT_EQ(ZrTestDialogCount(), dialogs);  // no 10178
  EXPECT_TRUE(Reported().empty());
  EXPECT_EQ(doc->instance->statusDialog, nullptr);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

// The used cells span 256 columns by 10,000,001 rows, which is 2,560,000,256 cells and more than a
// signed 32-bit count can hold (2,147,483,647). The mark runs to the last row of the sheet, yet
// the total stops at the last used row.
TEST_F(Statistics, AWholeSheetCountsPast32Bits) {
  Set(0, 0, 1);
  Set(10000000, 255, 2);
  SetMarks({{0, 0, 255, WKS_LASTROW}});
  int64_t total = 0;
  DuringPump([&] {
    total = doc->instance->progressTotal;
    // Cancelling at the first pump keeps the test short; the total has been read by then.
    ZrTestClick(GetDlgItem(doc->instance->statusDialog, IDCANCEL));
  });
  EXPECT_EQ(WksStat(window, wnd), nullptr);
  EXPECT_EQ(total, int64_t{256} * 10000001);
}

// No marks end the command silently, a failed allocation with a message naming WksStat. Neither
// opens the dialog.
TEST_F(Statistics, NoMarksOrNoMemoryGiveNoResults) {
  Set(0, 0, 1);
  int dialogs = ZrTestDialogCount();
  StatisticsCommand(window);  // no marks
  EXPECT_EQ(ZrTestDialogCount(), dialogs);
  EXPECT_TRUE(Reported().empty());
  SetMarks({{0, 0, 0, 0}});
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  StatisticsCommand(window);
  // Ended right after the command, so that the checks below run with allocations working again.
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 0);
  EXPECT_EQ(ZrTestDialogCount(), dialogs);
  EXPECT_EQ(Reported(), std::vector<std::string>{"Insufficient memory:  WksStat"});
}

}  // namespace
