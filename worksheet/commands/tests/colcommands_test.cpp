// The column commands through their scripted dialogs: widths set, hidden
// and shown again, numeric formats and alignments merged into the column
// words, the dialogs' refusals, the question when undo cannot keep the
// change, and Undo.

#include <string.h>

#include <memory>
#include <string>

#include "commands/colcommands.h"
#include "commands/undo.h"
#include "msgids.h"
#include "tests/sheetwindow.h"

namespace {

// Runs the column width, numeric format and text alignment commands through scripted dialogs and
// checks the width and format words of the columns. A test queues its clicks, texts and probes
// first and then sends the command, which plays them while its modal dialog is open. Values that
// exist only inside the dialog are read by a scripted call and carried out through a pointer to a
// local of the test. Untouched columns have width 9 and format 0x2007, which the checks for
// "nothing changed" rely on.
class Columns : public SheetWindow {
 public:
  // The failure setting would outlast a test that stops at an ASSERT, so it is cleared before the
  // base class tears down.
  void TearDown() override {
    ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
    SheetWindow::TearDown();
  }
  void Command(UINT id) { SendMessage(window, WM_COMMAND, id, 0); }
  std::vector<std::string> ReportTexts() const {
    std::vector<std::string> texts;
    for (const zrtest::Report &r : host.Texts()) texts.push_back(r.text);
    return texts;
  }
};

TEST_F(Columns, FormatSamples) {
  // The low four bits hold the digits. With 0x8000 and 0x4000 they count places after the point,
  // so 0x4003 gives "d.dddE+dd"; with 0x2000 they count all digits, so 0x2007 gives one before the
  // point and six after. The bits 0x0400, 0x0800 and 0x1000 add the commas, the dollar sign and
  // the percent sign. For 0x80FF the count is 15, but the sample stops at nine places.
  struct Case {
    WORD word;
    const char *sample;
  } cases[] = {
      {0x8402, "d,ddd.dd   "},    {0x2007, "d.ddddddE+dd   "}, {0x0800, "$d   "},    {0x8000, "d   "},
      {0x4003, "d.dddE+dd   "},   {0x1402, "d,ddd.dd%   "},    {0x2001, "dE+dd   "}, {0x0C01, "$d,ddd.d   "},
      {0x80FF, "d.ddddddddd   "},  // bits 4-7 never lengthen the sample
  };
  for (const Case &c : cases) EXPECT_EQ(FormatSample(c.word), c.sample) << std::hex << c.word;
}

TEST_F(Columns, WidthsAreSetOverTheMarksAndUndone) {
  // A hidden column keeps its width beside the flag, so the command must change the one and leave
  // the other.
  Column(2).width = WKS_WIDTH_HIDDEN | 9;
  // Column 3 lies between the two marks and must keep its width of 9.
  SetMarks({{1, 0, 2, 5}, {4, 2, 4, 3}});
  // The texts 0 and 121 lie just outside the range. Each refusal leaves the dialog open, so the
  // same script goes on to a width that is accepted.
  ZrTestScriptDialog("#10174");
  ZrTestScriptSetText(100, "0");
  ZrTestScriptClick(IDOK);
  ZrTestScriptSetText(100, "121");
  ZrTestScriptClick(IDOK);
  ZrTestScriptSetText(100, "15");
  ZrTestScriptClick(IDOK);
  Command(kCmdColumnWidth);
  EXPECT_EQ(ReportTexts(), (std::vector<std::string>{"Width must be from 1 to 120!", "Width must be from 1 to 120!"}));
  EXPECT_EQ(Column(0).width, 9);
  EXPECT_EQ(Column(1).width, 15);
  EXPECT_EQ(Column(2).width, WKS_WIDTH_HIDDEN | 15);  // still hidden
  EXPECT_EQ(Column(3).width, 9);
  EXPECT_EQ(Column(4).width, 15);
  char menu[40];
  UndoMenuText(menu, sizeof menu);
  EXPECT_STREQ(menu, "&Undo Column Widths");
  // One Undo takes back the change in both marks.
  ASSERT_EQ(Undo(), 1);
  EXPECT_EQ(Column(1).width, 9);
  EXPECT_EQ(Column(2).width, WKS_WIDTH_HIDDEN | 9);
  EXPECT_EQ(Column(4).width, 9);
}

TEST_F(Columns, TheSpinButtonsWrapAtTheirEnds) {
  // Filled from inside the dialogs, whose fields are gone once the command returns; it must live
  // until both commands are done.
  struct Steps {
    std::string width[2], digits[2];
  } seen;
  ZrTestScriptDialog("#10174");
  ZrTestScriptSetText(100, "120");
  ZrTestScriptCall(
      [](HWND d, void *out) {
        auto *s = static_cast<Steps *>(out);
        char text[16];
        // From 120 a step up wraps to 1, and the step down from there wraps back to 120.
        SendMessage(d, WM_VSCROLL, SB_LINEUP, 0);
        GetDlgItemText(d, 100, text, sizeof text);
        s->width[0] = text;
        SendMessage(d, WM_VSCROLL, SB_LINEDOWN, 0);
        GetDlgItemText(d, 100, text, sizeof text);
        s->width[1] = text;
      },
      &seen);
  ZrTestScriptClick(IDCANCEL);
  Command(kCmdColumnWidth);
  ZrTestScriptDialog("#10175");
  ZrTestScriptClick(103);  // General: 1 to 9
  ZrTestScriptSetText(107, "1");
  ZrTestScriptCall(
      [](HWND d, void *out) {
        auto *s = static_cast<Steps *>(out);
        char text[16];
        // The digits start at the lower end, so here the step down comes first: 1 wraps to 9, and
        // the step up returns to 1.
        SendMessage(d, WM_VSCROLL, SB_LINEDOWN, 0);
        GetDlgItemText(d, 107, text, sizeof text);
        s->digits[0] = text;
        SendMessage(d, WM_VSCROLL, SB_LINEUP, 0);
        GetDlgItemText(d, 107, text, sizeof text);
        s->digits[1] = text;
      },
      &seen);
  ZrTestScriptClick(IDCANCEL);
  Command(kCmdNumericFormat);
  EXPECT_EQ(seen.width[0], "1");
  EXPECT_EQ(seen.width[1], "120");
  EXPECT_EQ(seen.digits[0], "9");
  EXPECT_EQ(seen.digits[1], "1");
  EXPECT_EQ(Column(0).width, 9);  // cancelled: nothing changed
}

TEST_F(Columns, HideDropsTheMarksAndMovesTheActiveColumn) {
  // The active column lies inside the mark, so hiding 1 to 3 must move it; column 4 is the next
  // one still shown.
  wnd->activeColumn = 2;
  SetMarks({{1, 0, 3, 0}});
  ZrTestScriptDialog("#10174");
  ZrTestScriptClick(103);
  ZrTestScriptClick(IDOK);
  Command(kCmdColumnWidth);
  for (int c : {1, 2, 3}) EXPECT_TRUE(Column(c).width & WKS_WIDTH_HIDDEN) << c;
  EXPECT_EQ(wnd->markCount, 0);
  EXPECT_EQ(wnd->activeColumn, 4);
  EXPECT_FALSE(Column(4).width & WKS_WIDTH_HIDDEN);

  // Unhide without marks: the active column alone.
  wnd->activeColumn = 2;
  ZrTestScriptDialog("#10174");
  ZrTestScriptClick(104);
  ZrTestScriptClick(IDOK);
  Command(kCmdColumnWidth);
  // The marks were dropped by the hide, so only active column 2 comes back and column 1 stays
  // hidden.
  EXPECT_FALSE(Column(2).width & WKS_WIDTH_HIDDEN);
  EXPECT_TRUE(Column(1).width & WKS_WIDTH_HIDDEN);
}

TEST_F(Columns, HideIsRefusedForAMarkOfEveryColumn) {
  SetMarks({{0, 3, WKS_COLUMNS - 1, 3}});
  // Starts as TRUE so that the check fails if the probe never runs.
  BOOL hideEnabled = TRUE;
  ZrTestScriptDialog("#10174");
  ZrTestScriptCall([](HWND d, void *out) { *static_cast<BOOL *>(out) = IsWindowEnabled(GetDlgItem(d, 103)); },
                   &hideEnabled);
  ZrTestScriptClick(IDCANCEL);
  Command(kCmdColumnWidth);
  EXPECT_FALSE(hideEnabled);
  for (int c = 0; c < WKS_COLUMNS; ++c) ASSERT_EQ(Column(c).width, 9);
}

TEST_F(Columns, NumericFormatsMergeIntoTheColumnWords) {
  // Expected outcome: Fixed puts 0x8000 in place of 0x2000, the check box adds 0x0400 and the
  // digits become 2. The alignment bit 0x0200 and bits 4-7 (0xF0) are carried over, which gives
  // 0x86F2.
  Column(1).format = 0x22F5;  // General 5, right, bits 4-7 set
  wnd->activeColumn = 1;
  std::string sample;
  ZrTestScriptDialog("#10175");
  ZrTestScriptClick(101);  // Fixed
  ZrTestScriptSetText(107, "2");
  ZrTestScriptCheck(106, BST_CHECKED);
  ZrTestScriptCall(
      [](HWND d, void *out) {
        char text[64];
        GetDlgItemText(d, 109, text, sizeof text);
        *static_cast<std::string *>(out) = text;
      },
      &sample);
  ZrTestScriptClick(IDOK);
  Command(kCmdNumericFormat);
  EXPECT_EQ(sample, "d,ddd.dd   ");
  EXPECT_EQ(Column(1).format, 0x86F2);
  ASSERT_EQ(Undo(), 1);
  EXPECT_EQ(Column(1).format, 0x22F5);
}

TEST_F(Columns, NumericFormatDigitRules) {
  wnd->activeColumn = 0;
  // General with 0 digits is refused; Fixed takes 0.
  std::string invalid;
  ZrTestScriptDialog("#10175");
  ZrTestScriptClick(103);
  ZrTestScriptSetText(107, "0");
  // Reads the sample field before OK is pressed: the invalid entry shows there as soon as it is
  // typed, ahead of the report.
  ZrTestScriptCall(
      [](HWND d, void *out) {
        char text[64];
        GetDlgItemText(d, 109, text, sizeof text);
        *static_cast<std::string *>(out) = text;
      },
      &invalid);
  // This OK is refused and the dialog stays open, so the next click switches the same dialog to
  // Fixed, where 0 digits are accepted.
  ZrTestScriptClick(IDOK);
  ZrTestScriptClick(101);
  ZrTestScriptSetText(107, "0");
  ZrTestScriptClick(IDOK);
  Command(kCmdNumericFormat);
  EXPECT_EQ(invalid, "Invalid Entry!  ");
  EXPECT_EQ(ReportTexts(), std::vector<std::string>{"Number of Digits must be 1 to 9!"});
  EXPECT_EQ(Column(0).format, 0x8000);
}

TEST_F(Columns, TextAlignmentPreselectsAndApplies) {
  // Button 104 leaves 0x0100 as the only alignment bit: 0x2307 becomes 0x2107 and 0x8002 becomes
  // 0x8102. Number format and digits stay as they were in both columns.
  Column(0).format = 0x2307;  // both alignment bits: shown as Right
  Column(1).format = 0x8002;
  SetMarks({{0, 0, 1, 9}});
  BOOL right = FALSE;
  ZrTestScriptDialog("#10176");
  ZrTestScriptCall([](HWND d, void *out) { *static_cast<BOOL *>(out) = IsDlgButtonChecked(d, 103); }, &right);
  ZrTestScriptClick(104);
  ZrTestScriptClick(IDOK);
  Command(kCmdTextAlignment);
  EXPECT_TRUE(right);
  EXPECT_EQ(Column(0).format, 0x2107);
  EXPECT_EQ(Column(1).format, 0x8102);
  ASSERT_EQ(Undo(), 1);
  EXPECT_EQ(Column(0).format, 0x2307);
  EXPECT_EQ(Column(1).format, 0x8002);
}

TEST_F(Columns, NoToTheUndoQuestionChangesNothing) {
  wnd->activeColumn = 3;
  // Each question is answered with No, so the command must give up and leave the column alone.
  host.answer = [](const MessageRecord &r, int phase) {
    if (phase == 1) return 1;
    return (r.flags & 0xFF) == ZRMSG_QUESTION ? ZRMSG_NO : 0;
  };
  ZrTestScriptDialog("#10176");
  ZrTestScriptClick(103);
  // From here on the undo log cannot be had.
  ZrTestScriptCall([](HWND, void *) { ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 1000); }, nullptr);
  ZrTestScriptClick(IDOK);
  Command(kCmdTextAlignment);
  // Allocation works again before the checks, which build strings and lists of their own.
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
  EXPECT_EQ(Column(3).format, 0x2007);
  // Shows that the format stayed the same because of the question, and not because the command
  // never got that far.
  bool asked = false;
  for (const zrtest::Report &r : host.Texts()) asked |= r.id == kIdUndoDisabled;
  EXPECT_TRUE(asked);
}

}  // namespace

// Every report of the column commands names the module and the line that
// made it: the fields each dialog refuses, and the question each command
// asks when the undo log cannot keep its change.
TEST_F(Columns, EveryReportNamesItsModuleAndLine) {
  host.answer = [](const MessageRecord &r, int phase) {
    if (phase == 1) return 1;
    return (r.flags & 0xFF) == ZRMSG_QUESTION ? ZRMSG_NO : 0;
  };
  // The first four cases are values a dialog refuses, just outside 1 to 120 for widths, 0 for
  // General and 10 for Fixed. The last five pass the dialog and then fail to get an undo log, once
  // for each kind of change.
  const struct Case {
    UINT command;
    const char *dialog;
    int button;        // clicked first, or 0
    const char *text;  // for the dialog's number field, or null
    bool fails;        // the undo log cannot be had after the fields
    unsigned id;       // the report
  } cases[] = {
      {kCmdColumnWidth, "#10174", 0, "0", false, kIdBadWidth},
      {kCmdColumnWidth, "#10174", 0, "121", false, kIdBadWidth},
      {kCmdNumericFormat, "#10175", 103, "0", false, kIdBadDigits},
      {kCmdNumericFormat, "#10175", 101, "10", false, kIdBadDigits},
      {kCmdColumnWidth, "#10174", 0, "5", true, kIdUndoDisabled},
      {kCmdColumnWidth, "#10174", 103, nullptr, true, kIdUndoDisabled},
      {kCmdNumericFormat, "#10175", 101, "2", true, kIdUndoDisabled},
      {kCmdTextAlignment, "#10176", 103, nullptr, true, kIdUndoDisabled},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    wnd->activeColumn = 1;
    // Empties the report list so that the count below covers this case only.
    host.Clear();
    ZrTestScriptDialog(c.dialog);
    if (c.button) ZrTestScriptClick(c.button);
    if (c.text) {
      const int field = c.command == kCmdColumnWidth ? 100 : 107;
      ZrTestScriptSetText(field, c.text);
    }
    // The failures start from within the script, after the dialog has opened and its fields are
    // set, so that they hit the undo log and not the dialog.
    if (c.fails) ZrTestScriptCall([](HWND, void *) { ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 1000); }, nullptr);
    ZrTestScriptClick(IDOK);
    // A refused dialog is still open and needs a Cancel to end; in the failing cases OK has
    // already closed it.
    if (!c.fails) ZrTestScriptClick(IDCANCEL);  // after the refusal
    Command(c.command);
    ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
    int found = 0;
    for (const zrtest::Report &r : host.Texts()) {
      SCOPED_TRACE(r.text);
      // Each report must carry some module and line, but only the expected one has to come from
      // "wkscols".
      EXPECT_NE(r.sourceModule, "");
      EXPECT_GT(r.line, 0);
      if (r.id == c.id) {
        ++found;
        EXPECT_EQ(r.sourceModule, "wkscols");
      }
    }
    // Exactly one: a report that is missing and one that is made twice both fail.
    EXPECT_EQ(found, 1);
    // Because no case changes the column, the cases can share it without a reset in between.
    EXPECT_EQ(Column(1).width, 9);  // refused or answered No: nothing changed
    EXPECT_EQ(Column(1).format, 0x2007);
  }
}
