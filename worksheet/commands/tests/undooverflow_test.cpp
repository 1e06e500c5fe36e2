// Every command that logs for undo, run over more than its log can hold:
// the user goes on without undo, and the next edit is undoable again.

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commands/cellcommands.h"
#include "commands/colcommands.h"
#include "commands/commands.h"
#include "commands/transform.h"
#include "commands/undo.h"
#include "context.h"
#include "documents/doccommands.h"
#include "msgids.h"
#include "seams.h"
#include "tests/sheetwindow.h"

namespace {

// Runs the commands of one table over more cells than an undo log can take and checks three things
// for each: the user was asked whether to go on, the command still changed the document, and the
// next edit can be undone. Each case fills the document, drives its command through marks,
// scripted dialogs or the clipboard, and then reads back a cell or width that shows it ran. The
// cases share one window, so the loop empties the document and drops the log between them.
constexpr LONG kAllRows = WKS_LASTROW;
constexpr LONG kLastCol = WKS_COLUMNS - 1;

class UndoOverflow : public SheetWindow {
 public:
  void SetUp() override {
    // The filter entry goes in before the base SetUp, so that it is in place for whatever that
    // opens.
    host.SetProfile("ZR Worksheet Import Filters", "Comma Separated Variable", "ZRWCSV32.DLL;CSV;Csv");
    SheetWindow::SetUp();
  }
  void TearDown() override {
    // A case that ended early may have left allocations failing, so this is switched off before
    // the rest of the teardown.
    ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    SheetWindow::TearDown();
  }
  // SendMessage returns when the command has finished, dialogs included, so their answers have to
  // be scripted before this call.
  void Command(UINT id) { SendMessage(window, WM_COMMAND, id, 0); }
  static void PutCsv(HWND owner, const std::string &text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    // Once set, the block belongs to the clipboard, so the test does not free it.
    SetClipboardData(RegisterClipboardFormat("Csv"), h);
    CloseClipboard();
  }
};

TEST_F(UndoOverflow, EachCommandGoesOnWithoutUndoAndTheNextEditIsUndoable) {
  struct Case {
    const char *name;
    std::function<void()> fill;  // more cells than a log holds
    std::function<void()> run;   // the command, answered Yes when undo is lost
    std::function<bool()> ran;   // the command changed the document
  };
  auto columnA = [this] {
    Set(0, 0, 1);
    Set(1, 0, 2);
    Set(29999, 0, 3);
  };
  const Case cases[] = {
      {"Clear", columnA,
       [this] {
         // Marks are column, row, column, row. An empty cell takes 6 bytes of log, so 30,000 rows
         // need at least 180,000, against a limit of 65,535.
         SetMarks({{0, 0, 0, kAllRows}});
         Command(kCmdClear);
       },
       [this] { return GetCellType(29999, 0) == WKS_EMPTY; }},
      {"Cut", columnA,
       [this] {
         SetMarks({{0, 0, 0, kAllRows}});
         Command(kCmdCut);
       },
       [this] { return GetCellType(29999, 0) == WKS_EMPTY; }},
      {"Delete columns", columnA,
       [this] {
         SetMarks({{0, 0, 0, kAllRows}});
         Command(kCmdDelete);
       },
       [this] { return GetCellType(29999, 0) == WKS_EMPTY; }},
      {"Delete rows", columnA,
       [this] {
         // Row 29999 is the first one below the mark, so its 3 must arrive in row 0.
         SetMarks({{0, 0, kLastCol, 29998}});
         Command(kCmdDelete);
       },
       [this] { return Number(0, 0) == 3; }},
      {"Insert columns",
       [this] {
         Set(0, 0, 1);
         Set(0, kLastCol, 2);
         Set(29999, kLastCol, 3);
       },
       [this] {
         SetMarks({{0, 0, 0, kAllRows}});
         Command(kCmdInsert);  // the last column is lost: the warning takes OK
       },
       [this] { return Number(0, 1) == 1; }},
      {"Insert rows",
       [this] {
         Set(0, 0, 1);
         // The insert pushes the last 12,000 rows off the sheet; these two cells stand at the two
         // ends of them.
         Set(kAllRows - 11999, 0, 2);
         Set(kAllRows, 0, 3);
       },
       [this] {
         SetMarks({{0, 0, kLastCol, 11999}});
         Command(kCmdInsert);
       },
       [this] { return Number(12000, 0) == 1; }},
      {"Column widths", [this] { Set(0, 0, 1); },
       [this] {
         // 256 widths at 12 bytes each come to 3,072 bytes, which would fit, so this case needs a
         // failed allocation to lose its log.
         SetMarks({{0, 0, kLastCol, kAllRows}});
         ZrTestScriptDialog("#10174");
         ZrTestScriptSetText(100, "15");
         // The log starts, and cannot grow past its first block.
         ZrTestScriptCall([](HWND, void *) { ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 1, 1); }, nullptr);
         ZrTestScriptClick(IDOK);
         Command(kCmdColumnWidth);
         ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
       },
       [this] { return Column(200).width == 15; }},
      {"Paste", [this] { Set(0, 0, 1); },
       [this] {
         std::string csv;
         // The 12,000 target cells are empty: at 6 bytes each they need 72,000.
         for (int r = 0; r < 12000; ++r) csv += "7\r\n";
         PutCsv(frame, csv);
         wnd->markCount = 0;
         wnd->activeRow = 0;
         wnd->activeColumn = 2;
         Command(kCmdPaste);
       },
       [this] { return Number(11999, 2) == 7; }},
      {"Sort",
       [this] {
         // Two numbers and the empty cell between them take 10 + 6 + 10 = 26 bytes a row, 78,000
         // for 3000 rows.
         for (LONG r = 0; r < 3000; ++r) Set(r, 0, static_cast<float>(3000 - r)), Set(r, 2, 2);
       },
       [this] {
         ZrTestScriptDialog("#10177");
         ZrTestScriptClick(IDOK);
         wnd->activeColumn = 0;
         Command(kCommandSort);
       },
       [this] { return Number(0, 0) == 1; }},
      {"Transform",
       [this] {
         // A number takes 10 bytes, so 8000 cells need 80,000.
         for (LONG r = 0; r < 8000; ++r) Set(r, 2, 1);
       },
       [this] {
         ZrTestScriptDialog("#10179");
         ZrTestScriptSetText(101, "C = 2");
         ZrTestScriptSetText(102, "1");
         ZrTestScriptSetText(103, "8000");
         ZrTestScriptClick(IDOK);
         TransformCommand(window);
       },
       [this] { return Number(7999, 2) == 2; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    {
      DocContext current(doc);
      ClearDoc(doc);
    }
    // The Undo that ends a case leaves a redo log; dropped here, it cannot serve the next case.
    DropUndo();
    c.fill();
    host.Clear();
    c.run();
    std::vector<std::string> reported = Reported();
    EXPECT_NE(std::find(reported.begin(), reported.end(),
                        "Insufficient memory:  Undo disabled!\r\nContinue with operation ?"),
              reported.end());
    EXPECT_TRUE(c.ran());
    // A later edit, as the grid makes one: its cell logged, then changed.
    SetText(0, 1, "4");
    host.Clear();
    {
      DocContext current(doc);
      // Column first here, row first in SetText: both mean row 0, column 1. BeginUndo refuses
      // while a log is being built, so this also shows that the command before ended its own.
      RecordEditCellUndo(1, 0);
    }
    SetText(0, 1, "5");
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Text(0, 1), "4");
    EXPECT_EQ(Reported(), std::vector<std::string>{});
  }
}

}  // namespace
