// Delete and Insert in a live worksheet window: before and after grids of
// every way the cells move, Undo giving back each original and Redo the
// change, the refusals, the lost-cells warnings and the undo question.

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "cells/shifters.h"
#include "commands/cellcommands.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "context.h"
#include "msgids.h"
#include "tests/sheetwindow.h"

namespace {

using Grid = std::vector<std::string>;
// Drives the Delete and Insert commands against a real sheet window and compares the sheet with
// small text grids. Fill writes a grid, SetMarks chooses the block, the command runs, and Cells
// reads the sheet back in the same notation. Dialog clicks and message box answers must be
// scripted before the command, because the command does not return until its dialog is done. Marks
// are written as first column, first row, last column, last row, all counted from 0.
constexpr LONG kAllRows = WKS_LASTROW;

class CellCommands : public SheetWindow {
 public:
  // Allocation failures are switched off here as well, since a failed ASSERT leaves a test before
  // its own reset; the base class then tears down with memory available.
  void TearDown() override {
    ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
    SheetWindow::TearDown();
  }
  // SendMessage returns only after the window has handled the command, so results can be checked
  // on the next line.
  void Command(UINT id) { SendMessage(window, WM_COMMAND, id, 0); }
  // Rows of blank-separated cells: "." empty, anything else a text.
  void Fill(const Grid &grid) {
    // Only writes: a "." leaves the cell as it was, so a reused sheet must be cleared first. For
    // "a . b" the pieces start at 0, 2 and 4 and go to columns 0, 1 and 2, with column 1 skipped.
    for (size_t r = 0; r < grid.size(); ++r) {
      LONG c = 0;
      for (size_t at = 0; at < grid[r].size(); ++c) {
        size_t end = grid[r].find(' ', at);
        // The last cell of a row has no blank after it; taking the row's length as its end puts at
        // past the end and finishes the loop.
        if (end == std::string::npos) end = grid[r].size();
        std::string cell = grid[r].substr(at, end - at);
        if (cell != ".") SetText(static_cast<LONG>(r), c, cell.c_str());
        at = end + 1;
      }
    }
  }
  // The cells of the first rows and columns in the form Fill takes.
  Grid Cells(LONG rows, LONG columns) {
    Grid grid;
    for (LONG r = 0; r < rows; ++r) {
      std::string line;
      for (LONG c = 0; c < columns; ++c) {
        char buffer[256];
        int kind = GetCell(r, c, buffer, sizeof buffer);
        if (c) line += ' ';
        // Anything that is not text reads as ".", so a number cell would look empty here. The
        // grids in these tests hold texts only.
        line += kind == WKS_TEXT ? buffer : ".";
      }
      grid.push_back(line);
    }
    return grid;
  }
  std::vector<std::string> ReportTexts() const {
    std::vector<std::string> texts;
    for (const zrtest::Report &r : host.Texts()) texts.push_back(r.text);
    return texts;
  }
  std::string MenuText() {
    char text[40];
    UndoMenuText(text, sizeof text);
    return text;
  }
};

// Five used columns and four used rows inside a 7 by 6 view: the two spare columns and rows show
// where cells land when a block of two is inserted.
const Grid kBefore = {
    "a b c d e . .", "f g h i j . .", "k l m n o . .", "p q r s t . .", ". . . . . . .", ". . . . . . .",
};

// The mark {1, 1, 2, 2} covers g h and l m. Deleting up brings q r from row 3 to row 1 and empties
// rows 2 and 3 of those columns; deleting left brings i j and n o to column 1. Columns and rows
// outside the block's path must stay as they were.
TEST_F(CellCommands, EachWayGivesItsGridAndUndoGivesTheOriginalBack) {
  struct Case {
    const char *name;
    UINT command;
    CellRect mark;
    // Way 1 accepts the choice the dialog opens with; way 2 clicks button 101 before OK. Marks of
    // whole rows or columns leave only one way to move, so they open no dialog.
    int way;  // 1 or 2 through the dialog, 0 no dialog
    Grid after;
  } cases[] = {
      {"delete up",
       kCmdDelete,
       {1, 1, 2, 2},
       1,
       {"a b c d e . .", "f q r i j . .", "k . . n o . .", "p . . s t . .", ". . . . . . .", ". . . . . . ."}},
      {"delete left",
       kCmdDelete,
       {1, 1, 2, 2},
       2,
       {"a b c d e . .", "f i j . . . .", "k n o . . . .", "p q r s t . .", ". . . . . . .", ". . . . . . ."}},
      {"delete whole rows",
       kCmdDelete,
       {0, 1, 255, 1},
       0,
       {"a b c d e . .", "k l m n o . .", "p q r s t . .", ". . . . . . .", ". . . . . . .", ". . . . . . ."}},
      {"delete whole columns",
       kCmdDelete,
       {1, 0, 2, kAllRows},
       0,
       {"a d e . . . .", "f i j . . . .", "k n o . . . .", "p s t . . . .", ". . . . . . .", ". . . . . . ."}},
      {"delete rows past the used ones",
       kCmdDelete,
       {3, 2, 3, 100000},
       1,
       {"a b c d e . .", "f g h i j . .", "k l m . o . .", "p q r . t . .", ". . . . . . .", ". . . . . . ."}},
      {"insert down",
       kCmdInsert,
       {1, 1, 2, 2},
       1,
       {"a b c d e . .", "f . . i j . .", "k . . n o . .", "p g h s t . .", ". l m . . . .", ". q r . . . ."}},
      {"insert right",
       kCmdInsert,
       {1, 1, 2, 2},
       2,
       {"a b c d e . .", "f . . g h i j", "k . . l m n o", "p q r s t . .", ". . . . . . .", ". . . . . . ."}},
      {"insert whole rows",
       kCmdInsert,
       {0, 1, 255, 2},
       0,
       {"a b c d e . .", ". . . . . . .", ". . . . . . .", "f g h i j . .", "k l m n o . .", "p q r s t . ."}},
      {"insert whole columns",
       kCmdInsert,
       {1, 0, 1, kAllRows},
       0,
       {"a . b c d e .", "f . g h i j .", "k . l m n o .", "p . q r s t .", ". . . . . . .", ". . . . . . ."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty sheet with no undo entry, so that neither cells nor menu text
    // come from the case before.
    ClearDoc(doc);
    DropUndo();
    Fill(kBefore);
    SetMarks({c.mark});
    if (c.way) {
      ZrTestScriptDialog(c.command == kCmdDelete ? "#10172" : "#10173");
      if (c.way == 2) ZrTestScriptClick(101);
      ZrTestScriptClick(IDOK);
    }
    Command(c.command);
    // Catches a script that did not match what the command really opened.
    EXPECT_EQ(ZrTestScriptErrorCount(), 0);
    EXPECT_EQ(Cells(6, 7), c.after);
    EXPECT_EQ(MenuText(), c.command == kCmdDelete ? "&Undo Delete" : "&Undo Insert");
    Command(kCommandUndo);
    EXPECT_EQ(Cells(6, 7), kBefore);
    Command(kCommandUndo);  // Redo
    EXPECT_EQ(Cells(6, 7), c.after);
    EXPECT_TRUE(ReportTexts().empty());
    // Drops whatever is left of the script so that it cannot answer a dialog of the next case.
    ZrTestScriptClear();
  }
}

TEST_F(CellCommands, CancelNoMarkAndMultipleMarksChangeNothing) {
  struct Case {
    const char *name;
    UINT command;
    std::vector<CellRect> marks;
    // Says that a dialog is expected, not that it is cancelled: the button follows from answer.
    // The delete right of the used cells has true here and answer 1, so its dialog gets OK.
    bool cancel;
    // The command's return value. Cancel and multiple marks give 0; a missing mark or nothing to
    // do gives 1, although the sheet is unchanged in each case.
    int answer;
    std::vector<std::string> reports;
  } cases[] = {
      {"delete cancelled", kCmdDelete, {{1, 1, 2, 2}}, true, 0, {}},
      {"insert cancelled", kCmdInsert, {{1, 1, 2, 2}}, true, 0, {}},
      {"delete without a mark", kCmdDelete, {}, false, 1, {}},
      {"insert without a mark", kCmdInsert, {}, false, 1, {}},
      {"delete of two marks",
       kCmdDelete,
       {{0, 0, 0, 0}, {2, 2, 2, 2}},
       false,
       0,
       {"Unable to delete multiple blocks!"}},
      {"insert of two marks",
       kCmdInsert,
       {{0, 0, 0, 0}, {2, 2, 2, 2}},
       false,
       0,
       {"Unable to insert multiple blocks!"}},
      {"delete right of the used cells", kCmdDelete, {{6, 0, 7, 3}}, true, 1, {"Nothing to Do!"}},
      {"insert whole rows below the used cells", kCmdInsert, {{0, 5, 255, 9}}, false, 1, {"Nothing to Do!"}},
      {"insert of the whole sheet", kCmdInsert, {{0, 0, 255, kAllRows}}, false, 1, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearDoc(doc);
    DropUndo();
    // Reports pile up in the host, so those of the previous case must go before the list is
    // compared.
    host.Clear();
    Fill(kBefore);
    SetMarks(c.marks);
    if (c.cancel) {
      ZrTestScriptDialog(c.command == kCmdDelete ? "#10172" : "#10173");
      ZrTestScriptClick(c.answer ? IDOK : IDCANCEL);
    }
    // Called directly and not through the window, because the return value is part of the check.
    int answer = c.command == kCmdDelete ? DeleteCellsCommand(wnd) : InsertCellsCommand(wnd);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(Cells(6, 7), kBefore);
    EXPECT_EQ(ReportTexts(), c.reports);
    // DropUndo emptied the log above, so this text shows that the command recorded nothing.
    EXPECT_EQ(MenuText(), "Can't Undo");
    ZrTestScriptClear();
  }
}

TEST_F(CellCommands, DeleteOfTheWholeSheetClearsItUnderDelete) {
  Fill(kBefore);
  SetMarks({{0, 0, 255, kAllRows}});
  EXPECT_EQ(DeleteCellsCommand(wnd), 1);
  // A last used column of -1 stands for a sheet with no used column.
  EXPECT_EQ(Used().c2, -1);
  EXPECT_EQ(MenuText(), "&Undo Delete");
  Command(kCommandUndo);
  EXPECT_EQ(Cells(6, 7), kBefore);
}

TEST_F(CellCommands, ColumnsPushedPastTheLastAreLostOnlyAfterOk) {
  // Columns A, B, IS, IT and IU are used; 3 columns go in at B.
  for (LONG c : {0, 1, 251, 252, 253, 254}) SetText(0, c, std::to_string(c).c_str());
  // Inserting three columns at 1 moves 1 to 4, 251 to 254 and 252 to 255. Columns 253 and 254
  // would land on 256 and 257, past the last column 255, and are lost.
  struct Case {
    int answer;
    std::vector<LONG> filled;  // columns with a cell afterwards
  } cases[] = {
      {IDCANCEL, {0, 1, 251, 252, 253, 254}},
      {IDOK, {0, 4, 254, 255}},
  };
  // Cancel comes first because it leaves the sheet whole for the OK case; the cells are not filled
  // again in between.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    ZrTestScriptMessageBox(c.answer);
    // Boxes are counted over the whole test, so the count before the command is also the index of
    // the box it opens.
    int boxes = ZrTestMessageBoxCount();
    SetMarks({{1, 0, 3, kAllRows}});
    EXPECT_EQ(InsertCellsCommand(wnd), 1);
    ASSERT_EQ(ZrTestMessageBoxCount(), boxes + 1);
    const ZrMessageBoxRecord *box = ZrTestMessageBox(boxes);
    EXPECT_STREQ(box->text, "Columns will be lost.  Proceed anyway?");
    EXPECT_STREQ(box->caption, "Warning");
    // The low byte holds the button set and the icon; other flags are not compared.
    EXPECT_EQ(box->type & 0xFF, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    std::vector<LONG> filled;
    for (LONG col = 0; col < WKS_COLUMNS; ++col)
      if (GetCellType(0, col) != WKS_EMPTY) filled.push_back(col);
    EXPECT_EQ(filled, c.filled);
  }
  char text[256];
  ASSERT_EQ(GetCell(0, 255, text, sizeof text), WKS_TEXT);
  // Each text is the number of the column it was written to, so "252" in column 255 proves a move
  // by three.
  EXPECT_STREQ(text, "252");
  Command(kCommandUndo);
  // Undo must also bring back 253 and 254, which had left the sheet altogether.
  for (LONG col : {0, 1, 251, 252, 253, 254}) {
    ASSERT_EQ(GetCell(0, col, text, sizeof text), WKS_TEXT) << col;
    EXPECT_EQ(text, std::to_string(col));
  }
  EXPECT_EQ(GetCellType(0, 255), WKS_EMPTY);
}

TEST_F(CellCommands, RowsPushedPastTheLastAreLostOnlyAfterOk) {
  SetText(0, 0, "top");
  SetText(kAllRows - 1, 0, "low");
  SetText(kAllRows, 0, "last");
  ZrTestScriptMessageBox(IDOK);
  // Two whole rows go in at the top. "top" moves from row 0 to row 2, while "low" and "last" are
  // both pushed off the end, which leaves the last row empty.
  SetMarks({{0, 0, 255, 1}});
  EXPECT_EQ(InsertCellsCommand(wnd), 1);
  ASSERT_EQ(ZrTestMessageBoxCount(), 1);
  EXPECT_STREQ(ZrTestMessageBox(0)->text, "Rows will be lost.  Proceed anyway?");
  char text[256];
  ASSERT_EQ(GetCell(2, 0, text, sizeof text), WKS_TEXT);
  EXPECT_STREQ(text, "top");
  EXPECT_EQ(GetCellType(0, 0), WKS_EMPTY);
  EXPECT_EQ(GetCellType(kAllRows, 0), WKS_EMPTY);
  Command(kCommandUndo);
  EXPECT_EQ(GetCell(0, 0, text, sizeof text), WKS_TEXT);
  EXPECT_EQ(GetCell(kAllRows - 1, 0, text, sizeof text), WKS_TEXT);
  EXPECT_STREQ(text, "low");
  EXPECT_EQ(GetCell(kAllRows, 0, text, sizeof text), WKS_TEXT);
  EXPECT_STREQ(text, "last");
  EXPECT_EQ(GetCellType(2, 0), WKS_EMPTY);
}

// Cells pushed onto the last row or column are kept, and nothing is asked;
// only a cell pushed past it asks first. A Cancel scripted for the
// question changes nothing when it is asked, and stays unused otherwise.
TEST_F(CellCommands, OnlyCellsPushedPastTheLastAsk) {
  const struct Case {
    bool rows;  // one row inserted at the top (else one column at the left)
    // One row or column goes in. With 256 columns, a last used column of 254 moves to 255 and
    // still fits, while 255 would move to 256 and brings up the question. Rows behave the same
    // around kAllRows.
    LONG used;  // the last used row or column
    bool asked;
  } cases[] = {
      {true, kAllRows - 2, false},     {true, kAllRows - 1, false},     {true, kAllRows, true},
      {false, WKS_COLUMNS - 3, false}, {false, WKS_COLUMNS - 2, false}, {false, WKS_COLUMNS - 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rows ? "rows, the last used " : "columns, the last used ") << c.used);
    // Reads along the axis being tested, in column 0 or in row 0; a cell without text gives an
    // empty string.
    auto at = [&](LONG i) {
      char text[256] = "";
      const int kind = c.rows ? GetCell(i, 0, text, sizeof text) : GetCell(0, i, text, sizeof text);
      if (kind != WKS_TEXT) text[0] = '\0';
      return std::string(text);
    };
    ClearDoc(doc);
    SetText(0, 0, "first");
    c.rows ? SetText(c.used, 0, "end") : SetText(0, c.used, "end");
    const int boxes = ZrTestMessageBoxCount();
    ZrTestScriptMessageBox(IDCANCEL);
    // The first form is row 0 across all columns, the second column 0 down all rows.
    SetMarks({c.rows ? CellRect{0, 0, WKS_COLUMNS - 1, 0} : CellRect{0, 0, 0, kAllRows}});
    EXPECT_EQ(InsertCellsCommand(wnd), 1);
    // When nothing was asked, the Cancel is still waiting and would answer the question of a later
    // case.
    ZrTestScriptClear();
    EXPECT_EQ(ZrTestMessageBoxCount() - boxes, c.asked ? 1 : 0);
    if (c.asked) {
      EXPECT_EQ(at(0), "first");
      EXPECT_EQ(at(c.used), "end");
    } else {
      EXPECT_EQ(at(0), "");
      EXPECT_EQ(at(1), "first");
      EXPECT_EQ(at(c.used), "");
      EXPECT_EQ(at(c.used + 1), "end");
    }
  }
}

TEST_F(CellCommands, WholeColumnsCarryTheirWidthsAndFormats) {
  for (LONG c = 0; c < WKS_COLUMNS; ++c) {
    // Each column gets a format that contains its own number, so a moved attribute shows where it
    // came from. Column 102 has width 3 and format 0x2066.
    Column(c).width = static_cast<uint8_t>(1 + c % 100);
    Column(c).format = static_cast<WORD>(0x2000 | c);
  }
  SetText(0, 5, "x");
  SetMarks({{1, 0, 2, kAllRows}});
  EXPECT_EQ(DeleteCellsCommand(wnd), 1);
  // Deleting columns 1 and 2 gives column c the attributes of c + 2, so 100 takes those of 102 and
  // 253 those of 255. Column 0 lies before the mark and keeps its own.
  for (LONG c : {0, 1, 2, 100, 253}) {
    EXPECT_EQ(Column(c).format, c ? 0x2000 | (c + 2) : 0x2000) << c;
    EXPECT_EQ(Column(c).width, c ? 1 + (c + 2) % 100 : 1) << c;
  }
  for (LONG c : {254, 255}) EXPECT_EQ(Column(c).format, 0x2000 | c) << c;  // keep their own
  EXPECT_EQ(GetCellType(0, 3), WKS_TEXT);
  Command(kCommandUndo);
  for (LONG c = 0; c < WKS_COLUMNS; ++c) {
    ASSERT_EQ(Column(c).format, 0x2000 | c) << c;
    ASSERT_EQ(Column(c).width, 1 + c % 100) << c;
  }
  EXPECT_EQ(GetCellType(0, 5), WKS_TEXT);
  // Inserting copies the attributes right; the new columns keep theirs.
  SetMarks({{1, 0, 2, kAllRows}});
  EXPECT_EQ(InsertCellsCommand(wnd), 1);
  for (LONG c : {1, 2}) EXPECT_EQ(Column(c).format, 0x2000 | c) << c;
  // Columns 3 and 4 take the attributes of 1 and 2, and 255 those of 253. The text in column 5
  // moves to 7 along with them.
  for (LONG c : {3, 4, 255}) EXPECT_EQ(Column(c).format, 0x2000 | (c - 2)) << c;
  EXPECT_EQ(GetCellType(0, 7), WKS_TEXT);
}

TEST_F(CellCommands, NoToTheUndoQuestionChangesNothing) {
  Fill(kBefore);
  // Answers each question with No, which here means not to go on without undo.
  host.answer = [](const MessageRecord &r, int phase) {
    if (phase == 1) return 1;
    return (r.flags & 0xFF) == ZRMSG_QUESTION ? ZRMSG_NO : 0;
  };
  SetMarks({{0, 1, 255, 1}});
  // Makes the next 1,000 global allocations fail, so the undo log cannot be had and the command
  // has to ask. Reset right after the command so that reading the sheet is not affected.
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 1000);
  EXPECT_EQ(DeleteCellsCommand(wnd), 0);
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
  EXPECT_EQ(Cells(6, 7), kBefore);
  // A return of 0 alone could have another cause; the recorded report proves that the question
  // came up.
  bool asked = false;
  for (const zrtest::Report &r : host.Texts()) asked |= r.id == kIdUndoDisabled;
  EXPECT_TRUE(asked);
}

TEST_F(CellCommands, BlockShiftersPassOverEmptyStretches) {
  // Column 3 is empty in rows 0..1; its neighbours move past it.
  Fill({"a b c . e f", "g h i . k l", "m n o p q r"});
  {
    // The shifters take no document argument; they work on the one made current for the length of
    // this block.
    DocContext current(doc);
    // The arguments are first and last column, then first and last row. Column 1 goes in rows 0
    // and 1 only, so row 2 must stay as it is.
    ShiftColumnsLeft(1, 1, 0, 1);
  }
  EXPECT_EQ(Cells(3, 6), (Grid{"a c . e f .", "g i . k l .", "m n o p q r"}));
  {
    DocContext current(doc);
    // Columns 0 to 1 make a shift by two. The gap between c and e moves along from column 2 to
    // column 4, and f ends in column 6, which becomes the last used column.
    ShiftColumnsRight(0, 1, 0, 1);
  }
  EXPECT_EQ(Cells(3, 8), (Grid{". . a c . e f .", ". . g i . k l .", "m n o p q r . ."}));
  EXPECT_EQ(Used().c2, 6);
}

}  // namespace
