// The Sort command on a live window: the dialog's proposals and refusals,
// the sort under undo and progress, Cancel, and the worksheet window's
// Undo, Sort, Statistics and Transform commands.

#include <string>
#include <vector>

#include "commands/sort.h"
#include "commands/undo.h"
#include "tests/sheetwindow.h"

namespace {

// Each test queues dialog answers with the ZrTestScript calls and then sends the command, since
// the command runs its dialog to the end before it returns. What the dialog showed must therefore
// be copied out by a scripted call while it is open. Messages pile up in Reported() until
// host.Clear(), so a test that compares the whole list twice has to clear it in between.
class SortCommandTest : public SheetWindow {
 public:
  SortSettings *Settings() { return static_cast<SortSettings *>(doc->instance->sort); }
  static std::string Field(HWND dialog, int id) {
    char text[64] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }
  // Serves both as the copy of an open dialog and as the expected values of a case table. In the
  // table the last two members are only fillers, for the loop compares the four strings.
  struct Seen {
    std::string primary, secondary, first, last;
    bool secondaryEnabled;
    int focus;
  };
  // Runs as a scripted step, so data must point to a Seen that outlives the Command call that
  // plays the script.
  static void Look(HWND dialog, void *data) {
    auto *s = static_cast<Seen *>(data);
    s->primary = Field(dialog, 101);
    s->secondary = Field(dialog, 106);
    s->first = Field(dialog, 110);
    s->last = Field(dialog, 112);
    s->secondaryEnabled = IsWindowEnabled(GetDlgItem(dialog, 106)) != FALSE;
    s->focus = GetDlgCtrlID(GetFocus());
  }
  // Column A numbered down from n, B its row, C a text.
  void Rows(LONG n) {
    // A and B of a row add up to n: with n = 20 row 1 holds 20 and 0, row 20 holds 1 and 19. A
    // sort that moved one column without the other would break that sum.
    for (LONG r = 0; r < n; ++r) {
      Set(r, 0, static_cast<float>(n - r));
      Set(r, 1, static_cast<float>(r));
      SetText(r, 2, "x");
    }
  }
  // SendMessage, not PostMessage: the command has finished, its dialog closed, when this returns,
  // so results can be checked on the next line.
  void Command(UINT id) { SendMessage(window, WM_COMMAND, id, 0); }
};

// The proposed primary column is the active one if it is in use, else A, and the secondary is the
// one after it, held to the last used column. With A to C in use, active column 1 gives B and C, 2
// gives C and C, and 7 gives A and B.
TEST_F(SortCommandTest, TheDialogProposesColumnsAndRows) {
  struct Case {
    const char *name;
    bool headingText;
    LONG activeColumn;
    std::vector<CellRect> marks;
    Seen want;
  } cases[] = {
      {"no mark: the used rows", false, 1, {}, {"B", "C", "1", "20", false, 0}},
      {"a text in B1 heads the columns", true, 1, {}, {"B", "C", "2", "20", false, 0}},
      {"the active column beyond the used ones", false, 7, {}, {"A", "B", "1", "20", false, 0}},
      {"the secondary clamped to the last used", false, 2, {}, {"C", "C", "1", "20", false, 0}},
      {"one mark: its rows", false, 0, {{0, 4, 255, 9}}, {"A", "B", "5", "10", false, 0}},
      {"two marks: the stored rows stay", false, 0, {{0, 1, 0, 1}, {0, 3, 0, 3}}, {"A", "B", "5", "10", false, 0}},
  };
  // The order of the cases matters. The last one expects rows 5 to 10, which come from the single
  // mark of the case before it and not from its own marks in rows 2 and 4; ClearDoc leaves those
  // settings alone.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearDoc(doc);
    Rows(20);
    if (c.headingText) SetText(0, 1, "Heading");
    wnd->activeColumn = c.activeColumn;
    wnd->markCount = 0;
    for (const CellRect &m : c.marks) wnd->marks[wnd->markCount++] = m;
    Seen seen{};
    ZrTestScriptDialog("#10177");
    ZrTestScriptCall(Look, &seen);
    ZrTestScriptClick(IDCANCEL);
    Command(10144);
    EXPECT_EQ(seen.primary, c.want.primary);
    EXPECT_EQ(seen.secondary, c.want.secondary);
    EXPECT_EQ(seen.first, c.want.first);
    EXPECT_EQ(seen.last, c.want.last);
    EXPECT_FALSE(seen.secondaryEnabled);
  }
  EXPECT_EQ(Number(0, 0), 20);  // cancelled: nothing moved
}

// A refused OK leaves the dialog open, so the script can still look at it and must then cancel it.
// The refused field gets the focus and shows a valid value again, such as 20 after 21 was entered
// as the last row.
TEST_F(SortCommandTest, TheDialogRefusesFieldsOutsideTheUsedCells) {
  Rows(20);
  struct Case {
    const char *name;
    int field;
    const char *text;
    const char *report;
    std::string shownAfter;
  } cases[] = {
      {"a column right of the used ones", 101, "E", "Bad or missing sort column!\r\nShould be between A and C", "A"},
      {"no column", 101, "1", "Bad or missing sort column!\r\nShould be between A and C", "A"},
      {"a row below the used ones", 112, "21", "Bad or missing sort row!\r\nShould be between 1 and 20", "20"},
      {"a first row below the used ones", 110, "25", "Bad or missing sort row!\r\nShould be between 1 and 20", "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host.Clear();
    Seen seen{};
    ZrTestScriptDialog("#10177");
    ZrTestScriptSetText(c.field, c.text);
    ZrTestScriptClick(IDOK);
    ZrTestScriptCall(Look, &seen);
    ZrTestScriptClick(IDCANCEL);
    Command(10144);
    // Comparing the whole list also proves that one wrong field gives one message, not one for
    // each later check.
    EXPECT_EQ(Reported(), std::vector<std::string>{c.report});
    EXPECT_EQ(seen.focus, c.field);
    EXPECT_EQ(c.field == 101 ? seen.primary : c.field == 110 ? seen.first : seen.last, c.shownAfter);
  }
  // The secondary column is checked only while it is enabled.
  host.Clear();
  ZrTestScriptDialog("#10177");
  ZrTestScriptCheck(105, 1);
  ZrTestScriptSetText(106, "Z");
  ZrTestScriptClick(IDOK);
  ZrTestScriptClick(IDCANCEL);
  Command(10144);
  EXPECT_EQ(Reported(), std::vector<std::string>{"Bad or missing sort column!\r\nShould be between A and C"});
  EXPECT_EQ(Number(0, 0), 20);
}

TEST_F(SortCommandTest, ARowFieldLeftEmptyTakesTheUsedRow) {
  Rows(20);
  // Puts the last used row at 25, away from the 20 rows of data, so that the 25 expected below can
  // come only from the used extents.
  Set(24, 0, 1);  // the used rows are 1 to 25
  Seen seen{};
  ZrTestScriptDialog("#10177");
  // Zero is treated like an empty field: the first used row, 1, takes its place.
  ZrTestScriptSetText(110, "0");
  ZrTestScriptSetText(112, "");
  ZrTestScriptSetText(101, "A");  // moves the focus off 112
  ZrTestScriptCall(Look, &seen);
  ZrTestScriptClick(IDCANCEL);
  Command(10144);
  EXPECT_EQ(seen.first, "1");
  EXPECT_EQ(seen.last, "25");
}

TEST_F(SortCommandTest, OKSortsTheRowsInOrderAndUndoPutsThemBack) {
  Rows(20);
  Set(30, 4, 5);  // the used rows are 1 to 31, the used columns A to E
  ZrTestScriptDialog("#10177");
  ZrTestScriptSetText(110, "15");
  ZrTestScriptSetText(112, "3");  // swapped into order
  ZrTestScriptClick(IDOK);
  Command(10144);
  // The dialog counts rows from 1, the settings from 0: the entered 15 and 3 end up as 2 and 14.
  EXPECT_EQ(Settings()->firstRow, 2);
  EXPECT_EQ(Settings()->lastRow, 14);
  for (LONG r = 0; r < 20; ++r) {
    // Rows 3 to 15 held 18 down to 6, so after the ascending sort index 2 holds 6 and index 14
    // holds 18. The rows around them keep 20 - r.
    float want = r >= 2 && r <= 14 ? static_cast<float>(6 + (r - 2)) : static_cast<float>(20 - r);
    EXPECT_EQ(Number(r, 0), want) << r;
    EXPECT_EQ(Number(r, 1), 20 - Number(r, 0)) << r;  // the row moved whole
  }
  EXPECT_EQ(Number(30, 4), 5);
  ASSERT_EQ(CellsChanged().size(), 1u);
  // One notice covers the sorted rows over all the used columns, 0 to 4, including D, which holds
  // nothing.
  EXPECT_EQ(CellsChanged()[0], (CellRect{0, 2, 4, 14}));
  char menu[40];
  ASSERT_EQ(UndoMenuText(menu, sizeof menu), 1);
  EXPECT_STREQ(menu, "&Undo Sort");
  // Without this the sort's own notice would satisfy the check for a notice after the undo.
  Notices().clear();
  Command(10131);  // Undo through the window
  for (LONG r = 0; r < 20; ++r) EXPECT_EQ(Number(r, 0), 20 - r) << r;
  ASSERT_FALSE(CellsChanged().empty());
  EXPECT_EQ(CellsChanged().back(), (CellRect{0, 2, 4, 14}));
  ASSERT_EQ(UndoMenuText(menu, sizeof menu), 1);
  EXPECT_STREQ(menu, "&Redo Sort");
  // Undo is its own inverse: a second one sorts again, and the 6 is back in A3.
  Command(10131);
  EXPECT_EQ(Number(2, 0), 6);
}

// Descending applies to the first key alone. The two rows with A = 2 come out with B = 6, 8 and
// the three with A = 1 with B = 4, 5, 7, so the second key orders equal rows upward.
TEST_F(SortCommandTest, DescendingWithASecondKey) {
  const float a[] = {1, 2, 1, 2, 3, 1};
  const float b[] = {5, 6, 7, 8, 9, 4};
  for (LONG r = 0; r < 6; ++r) Set(r, 0, a[r]), Set(r, 1, b[r]);
  ZrTestScriptDialog("#10177");
  ZrTestScriptClick(104);  // A descending
  ZrTestScriptCheck(105, 1);
  ZrTestScriptSetText(106, "B");
  ZrTestScriptClick(IDOK);
  // Still in time, since the script above is only queued and the dialog opens with the Command
  // below.
  wnd->activeColumn = 0;
  Command(10144);
  const float wantA[] = {3, 2, 2, 1, 1, 1};
  const float wantB[] = {9, 6, 8, 4, 5, 7};
  for (LONG r = 0; r < 6; ++r) {
    EXPECT_EQ(Number(r, 0), wantA[r]) << r;
    EXPECT_EQ(Number(r, 1), wantB[r]) << r;
  }
}

TEST_F(SortCommandTest, RefusalsBeforeTheDialogAndAfterIt) {
  // A single used cell leaves nothing to reorder, so the command reports that and opens no dialog;
  // none is scripted here.
  Set(0, 0, 1);
  Command(10144);
  EXPECT_EQ(Reported(), std::vector<std::string>{"Nothing to Sort!"});
  host.Clear();
  // Stretches the used cells to A1:B6, enough for the dialog to open, while A stays empty below
  // its first row.
  Set(5, 1, 2);
  ZrTestScriptDialog("#10177");
  ZrTestScriptSetText(110, "2");  // rows 2 to 6 of A hold nothing
  ZrTestScriptClick(IDOK);
  wnd->activeColumn = 0;
  Command(10144);
  EXPECT_EQ(Reported(), std::vector<std::string>{"Sort column is empty!"});
}

TEST_F(SortCommandTest, CancelLeavesThePartlySortedRowsForUndo) {
  const LONG n = 3000;  // two columns of numbers: the undo log holds them
  // 7919 is a prime that does not divide 3000, so the products modulo n give each value from 0 to
  // 2999 once, in scattered order. B keeps the row each value started in.
  for (LONG r = 0; r < n; ++r) Set(r, 0, static_cast<float>((r * 7919) % n)), Set(r, 1, static_cast<float>(r));
  std::vector<float> before(n);
  for (LONG r = 0; r < n; ++r) before[r] = Number(r, 0);
  ZrTestScriptDialog("#10177");
  ZrTestScriptClick(IDOK);
  wnd->activeColumn = 0;
  // The first pump of the sort clicks Cancel.
  DuringPump([&] { ZrTestClick(GetDlgItem(doc->instance->statusDialog, IDCANCEL)); });
  Command(10144);
  EXPECT_EQ(Reported(), std::vector<std::string>{"Aborting Sort!\r\nWorksheet is partially sorted"});
  bool sorted = true;
  for (LONG r = 0; r < n; ++r) {
    if (r > 0) sorted = sorted && Number(r - 1, 0) <= Number(r, 0);
    // B names the row the pair came from, so its A must be the value recorded for that row,
    // wherever the cancelled sort left it.
    EXPECT_EQ(Number(r, 0), before[static_cast<size_t>(Number(r, 1))]) << r;  // whole rows
  }
  // Guards the test itself: had the sort finished before the Cancel, the undo below would prove
  // nothing about a partial sort.
  EXPECT_FALSE(sorted);
  Command(10131);
  for (LONG r = 0; r < n; ++r)
    if (Number(r, 0) != before[r]) FAIL() << r;
}

TEST_F(SortCommandTest, TooManyCellsForTheUndoLogAskFirst) {
  // Three columns make 9,000 number cells, where the 6,000 of the cancelled sort still fitted the
  // log.
  for (LONG r = 0; r < 3000; ++r) Set(r, 0, static_cast<float>(3000 - r)), Set(r, 1, 1), Set(r, 2, 2);
  auto answer = host.answer;
  host.answer = [](const MessageRecord &, int phase) { return phase == 1 ? 1 : 3; };  // No
  ZrTestScriptDialog("#10177");
  ZrTestScriptClick(IDOK);
  wnd->activeColumn = 0;
  Command(10144);
  host.answer = answer;
  EXPECT_EQ(Reported(), std::vector<std::string>{"Insufficient memory:  Undo disabled!\r\nContinue with operation ?"});
  EXPECT_EQ(Number(0, 0), 3000);
  // Declining must also leave no progress window behind and no disabled frame, which would lock
  // the user out.
  EXPECT_EQ(doc->instance->statusDialog, nullptr);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(SortCommandTest, TheWindowRunsStatisticsAndTransformDialogs) {
  Set(0, 0, 1);
  // Statistics opens no dialog without a mark, so the count below needs this one.
  SetMarks({{0, 0, 0, 0}});
  int dialogs = ZrTestDialogCount();
  Command(10151);
  Command(10152);
  // An assertion that ends the test, because the two lookups below index the dialogs opened since
  // the count was taken.
  ASSERT_EQ(ZrTestDialogCount(), dialogs + 2);
  EXPECT_STREQ(ZrTestDialog(dialogs)->name, "#10178");
  EXPECT_STREQ(ZrTestDialog(dialogs + 1)->name, "#10179");
  host.Clear();
  Command(10131);
  EXPECT_EQ(Reported(), std::vector<std::string>{"Nothing to Undo!"});
}

// A command that comes while a cell is being typed works on the cell as
// typed: the window stores the edit first, whatever the command, even one
// whose dialog is cancelled or that finds nothing to work on. Undo then
// takes the stored cell back, and a second Undo stores it again.
TEST_F(SortCommandTest, EveryCommandStoresTheCellBeingTypedFirst) {
  // Undo is the odd one out: the typed 7 is stored first and then taken back, which leaves 5. The
  // other commands leave the stored 7.
  const struct Case {
    UINT command;
    float after;  // A1 after the command
  } cases[] = {{10144, 7}, {10151, 7}, {10152, 7}, {10131, 5}, {10133, 7}, {10141, 7}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    Set(0, 0, 5);
    // A second used cell, since Sort refuses a sheet with one cell before it opens its dialog.
    Set(1, 0, 9);
    SetMarks({});
    ZrTestPostChars(wnd->grid, "7");
    // The posted character reaches the grid only when the queue is pumped, and it is already a
    // character message, so no TranslateMessage is needed.
    for (MSG m; PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessage(&m);
    ASSERT_EQ(Number(0, 0), 5);  // typed, not yet stored
    ZrTestScriptDialog(nullptr);
    ZrTestScriptClick(IDCANCEL);
    Command(c.command);
    // Drops the Cancel that a command without a dialog never used; left in place it could answer
    // the dialog of the next case.
    ZrTestScriptClear();
    EXPECT_EQ(Number(0, 0), c.after);
    if (c.command == 10131) {
      Command(10131);
      EXPECT_EQ(Number(0, 0), 7);
    }
  }
}

}  // namespace
