// Undo and redo on the cell store: blocks of cells, column attributes, host
// messages and shifted cells, the menu texts and the log's size limit.

#include <map>
#include <random>

#include "cells/shifters.h"
#include "commands/undo.h"
#include "tests/unit.h"
#include "win/test.h"

namespace {

// Every cell of a few columns and rows, with the column attributes.
struct Snapshot {
  // An empty cell gets no entry, so a cell that undo fails to restore, or leaves behind, makes the
  // maps differ.
  std::map<std::pair<LONG, LONG>, std::string> cells;  // "n<float>" or "t<text>"
  std::vector<std::pair<WORD, BYTE>> columns;
  bool operator==(const Snapshot &) const = default;
};

class UndoLogTest : public UnitSheet {
 public:
  // The log goes while the base class still has its fixture up, and no test starts with the log of
  // the one before.
  void TearDown() override {
    DropUndo();
    UnitSheet::TearDown();
  }
  // What lies outside the given columns and rows is not compared, so a test must keep its changes
  // within the default 8 by 40 or pass larger counts.
  Snapshot Take(LONG columns = 8, LONG rows = 40) {
    Snapshot s;
    for (LONG c = 0; c < columns; ++c) {
      s.columns.push_back({Column(c).format, Column(c).width});
      for (LONG r = 0; r < rows; ++r) {
        std::vector<char> buffer(2048);
        int kind = GetCell(r, c, buffer.data(), static_cast<int>(buffer.size()));
        if (kind == WKS_NUMBER) {
          float f;
          // The number arrives as the raw bytes of a float in a char buffer, hence the copy rather
          // than a cast.
          memcpy(&f, buffer.data(), 4);
          s.cells[{r, c}] = "n" + std::to_string(f);
        } else if (kind == WKS_TEXT) {
          s.cells[{r, c}] = std::string("t") + buffer.data();
        }
      }
    }
    return s;
  }
  // An ASSERT that fails in here returns from Fill alone; the calling test runs on with a partly
  // filled sheet.
  void Fill(LONG columns, LONG rows) {
    for (LONG r = 0; r < rows; ++r)
      for (LONG c = 0; c < columns; ++c) {
        // Mixes the three kinds of cell without randomness: 0 and 1 give a number, 2 and 3 a text,
        // 4 leaves the cell empty. Row 0 starts with k = 0, 3, 1, 4, 2: the number 0, "r0c1", the
        // number 2, an empty cell, "r0c4".
        int k = (r * 7 + c * 3) % 5;
        if (k < 2) {
          ASSERT_EQ(Set(r, c, r * 10.0f + c), 1);
        } else if (k < 4) {
          ASSERT_EQ(SetText(r, c, ("r" + std::to_string(r) + "c" + std::to_string(c)).c_str()), 1);
        }
      }
  }
  std::string Menu() {
    char text[64];
    UndoMenuText(text, sizeof text);
    return text;
  }
  // Undo gives `before` back, and Undo again `after`, with the menu texts.
  void ExpectUndoRedo(const Snapshot &before, const Snapshot &after, const std::string &name) {
    // The sheet must be in the state `after`, with the log ended, when this is called.
    EXPECT_EQ(Menu(), "&Undo " + name);
    ASSERT_EQ(Undo(), 1);
    EXPECT_EQ(Take(), before) << "undo of " << name;
    EXPECT_EQ(Menu(), "&Redo " + name);
    // The first Undo left a log of the opposite direction, so the same call now redoes. The sheet
    // ends as `after` with an undo ready, which lets callers call Undo once more.
    ASSERT_EQ(Undo(), 1);
    EXPECT_EQ(Take(), after) << "redo of " << name;
    EXPECT_EQ(Menu(), "&Undo " + name);
    // Neither direction may report anything to the host; a message left over from the caller's own
    // steps would fail here too.
    EXPECT_TRUE(host.Texts().empty());
  }
};

TEST_F(UndoLogTest, ABlockOfNumbersTextsAndEmptyCells) {
  Fill(5, 20);
  std::string longText(3000, 'q');
  ASSERT_EQ(SetText(4, 2, longText.c_str()), 1);  // texts are logged whole
  Snapshot before = Take();
  // A CellRect runs first column, first row, last column, last row: columns 1 to 3 of rows 2 to
  // 12. ClearBlock below takes rows before columns, so the same block is 2, 1, 12, 3 there.
  CellRect rect = {1, 2, 3, 12};
  ASSERT_EQ(BeginUndo(kUndoClear, 1), 1);
  // The block is logged before it is cleared, because the log takes the contents the cells have at
  // this moment.
  ASSERT_EQ(LogBlock(&rect, 0, &rect), 1);
  ASSERT_EQ(EndUndo(), 1);
  ClearBlock(2, 1, 12, 3);
  // Row 3, column 2 held a text from Fill. With a number there now, redo has to bring back a value
  // of another kind and not just empty the block.
  ASSERT_EQ(Set(3, 2, 99), 1);
  Snapshot after = Take();
  ExpectUndoRedo(before, after, "Clear");
  ASSERT_EQ(Undo(), 1);
  ASSERT_NE(UndoRect(), nullptr);
  EXPECT_EQ(memcmp(UndoRect(), &rect, sizeof rect), 0);
}

TEST_F(UndoLogTest, TwoMarksAreUndoneBlockByBlock) {
  Fill(6, 10);
  Snapshot before = Take();
  // The blocks share column 1 in rows 2 and 3. Both are logged before anything is cleared.
  CellRect a = {0, 0, 1, 3}, b = {1, 2, 4, 5};  // overlapping: the last block is restored first
  ASSERT_EQ(BeginUndo(kUndoClear, 1), 1);
  ASSERT_EQ(LogBlock(&a, 0, &a), 1);
  ASSERT_EQ(LogBlock(&b, 0, &b), 1);
  ASSERT_EQ(EndUndo(), 1);
  ClearBlock(0, 0, 3, 1);
  ClearBlock(2, 1, 5, 4);
  ExpectUndoRedo(before, Take(), "Clear");
  ASSERT_EQ(Undo(), 1);
  // With several blocks, UndoRect gives the rectangle around them all: columns 0 to 4, rows 0 to
  // 5.
  CellRect both = {0, 0, 4, 5};
  ASSERT_NE(UndoRect(), nullptr);
  EXPECT_EQ(memcmp(UndoRect(), &both, sizeof both), 0);
}

TEST_F(UndoLogTest, ColumnWidthsAndFormats) {
  Snapshot before = Take();
  ASSERT_EQ(BeginUndo(kUndoNumericFormats, 1), 1);
  for (LONG c : {1, 3}) {
    ASSERT_EQ(LogMemory(c, UndoAttribute::kWidth), 1);
    ASSERT_EQ(LogMemory(c, UndoAttribute::kFormat), 1);
  }
  ASSERT_EQ(EndUndo(), 1);
  // Column 1 changes its width alone, though its format is logged as well; the unchanged value has
  // to survive both directions.
  Column(1).width = 20;
  Column(3).format = WKSF_FIXED | 2;
  Column(3).width = 4;
  ExpectUndoRedo(before, Take(), "Numeric Formats");
  // No block of cells was logged, so there is no rectangle to give.
  EXPECT_EQ(UndoRect(), nullptr);
}

// A window procedure is a plain callback without an object, so what it sees goes into a static
// list, which a test must clear before use.
struct FrameProbe {
  static inline std::vector<std::pair<WPARAM, CellRect>> seen;
  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WKSM_CELLSCHANGED) {
      CellRect r{};
      // The rectangle is copied while the message is being handled, since the pointer need not
      // stay valid afterwards. A message without one is recorded with all zeros.
      if (lParam) memcpy(&r, reinterpret_cast<const void *>(lParam), sizeof r);
      seen.push_back({wParam, r});
    }
    return DefWindowProc(w, message, wParam, lParam);
  }
};

TEST_F(UndoLogTest, HostMessagesAreSentAgainWithTheSameRectangle) {
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProbe::Proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "UndoFrameProbe";
  RegisterClass(&wc);
  HWND frame = CreateWindow("UndoFrameProbe", "frame", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(frame, nullptr);
  // Undo sends the logged message to the frame window of the document's instance, so the probe
  // takes that place.
  doc->instance->frame = frame;
  FrameProbe::seen.clear();
  CellRect rect = {2, 5, 7, 900};
  ASSERT_EQ(BeginUndo(kUndoNumericFormats, 1), 1);
  ASSERT_EQ(LogHostMessage(WKSM_CELLSCHANGED, &rect, sizeof rect), 1);
  ASSERT_EQ(EndUndo(), 1);
  ASSERT_EQ(Undo(), 1);
  ASSERT_EQ(Undo(), 1);  // the redo log repeats it too
  // One message for each Undo call; logging the message sends none by itself.
  ASSERT_EQ(FrameProbe::seen.size(), 2u);
  for (const auto &[wParam, r] : FrameProbe::seen) {
    EXPECT_EQ(wParam, reinterpret_cast<WPARAM>(handle));
    EXPECT_EQ(memcmp(&r, &rect, sizeof rect), 0);
  }
  // The instance must let go of the window before it is destroyed, or later messages would go to a
  // dead handle.
  doc->instance->frame = nullptr;
  DestroyWindow(frame);
}

// The four shifts as the Insert and Delete commands log them: undone and
// redone over columns 0 to 2 of rows 0 to 29.
TEST_F(UndoLogTest, EachShiftIsUndoneAndRedone) {
  struct Case {
    const char *name;
    WORD command, flags;
    CellRect rect;
  } cases[] = {
      {"Delete", kUndoDelete, kShiftDeleteRows, {0, 4, 2, 7}},
      {"Delete", kUndoDelete, kShiftDeleteColumns, {1, 3, 2, 9}},
      {"Insert", kUndoInsert, kShiftInsertRows, {0, 4, 2, 7}},
      {"Insert", kUndoInsert, kShiftInsertColumns, {1, 3, 2, 9}},
  };
  for (const Case &c : cases) {
    ClearDoc(doc);
    Fill(4, 30);
    Snapshot before = Take();
    const CellRect &r = c.rect;
    // The number of columns or rows the shift moves by: {0, 4, 2, 7} gives 4 rows, {1, 3, 2, 9}
    // gives 2 columns.
    LONG n = c.flags & kShiftColumns ? r.lastColumn - r.firstColumn + 1 : r.lastRow - r.firstRow + 1;
    ASSERT_EQ(BeginUndo(c.command, 1), 1);
    // A delete loses the contents of the block itself, so that is what gets logged. An insert
    // overwrites nothing there, and the stretch the cells are pushed into is logged instead. The
    // last argument is the shifted block in both cases.
    if (c.flags & kShiftDelete) {
      ASSERT_EQ(LogBlock(&r, c.flags, &r), 1);
    } else if (c.flags & kShiftColumns) {
      // The receiving stretch: the columns pushed past the last used one.
      CellRect stretch = {doc->lastColumn + 1, r.firstRow, doc->lastColumn + n, r.lastRow};
      ASSERT_EQ(LogBlock(&stretch, c.flags, &r), 1);
    } else {
      // Fill uses rows 0 to 29, so inserting 4 rows logs rows 30 to 33, still within the 40 rows
      // that Take compares.
      CellRect stretch = {r.firstColumn, doc->lastRow + 1, r.lastColumn, doc->lastRow + n};
      ASSERT_EQ(LogBlock(&stretch, c.flags, &r), 1);
    }
    ASSERT_EQ(EndUndo(), 1);
    // The shifters move one column or one row per call, so the block is walked across the other
    // direction.
    if (c.flags == kShiftDeleteRows)
      for (LONG col = r.firstColumn; col <= r.lastColumn; ++col) ShiftColumnUp(r.firstRow, r.lastRow, col);
    else if (c.flags == kShiftDeleteColumns)
      for (LONG row = r.firstRow; row <= r.lastRow; ++row) ShiftRowLeft(r.firstColumn, r.lastColumn, row);
    else if (c.flags == kShiftInsertRows)
      for (LONG col = r.firstColumn; col <= r.lastColumn; ++col) ShiftColumnDown(r.firstRow, r.lastRow, col);
    else
      for (LONG row = r.firstRow; row <= r.lastRow; ++row) ShiftRowRight(r.firstColumn, r.lastColumn, row);
    Snapshot after = Take();
    // A shift that did nothing would let the undo and redo checks pass without proving anything.
    ASSERT_NE(after, before);
    SCOPED_TRACE(c.flags);
    ExpectUndoRedo(before, after, c.name);
    // A log with a shift gives no rectangle, although a block was logged with it.
    EXPECT_EQ(UndoRect(), nullptr);
  }
}

// Each pair of cases sits on the two sides of the limit, where one more cell turns success into
// failure. Empty cells take room in the log too, but less than numbers: 10884 fit against 6529.
TEST_F(UndoLogTest, TheLogHoldsAtMost64KB) {
  struct Case {
    bool number;
    LONG cells;
    bool fits;
  } cases[] = {{true, 6529, true}, {true, 6530, false}, {false, 10884, true}, {false, 10885, false}};
  for (const Case &c : cases)
    for (int mode : {1, 0}) {
      ClearDoc(doc);
      if (c.number) {
        for (LONG r = 0; r < c.cells; ++r) ASSERT_EQ(Set(r, 0, 1.5f), 1);
      }
      host.Clear();
      CellRect rect = {0, 0, 0, c.cells - 1};
      ASSERT_EQ(BeginUndo(kUndoSort, mode), 1);
      EXPECT_EQ(LogBlock(&rect, 0, &rect), c.fits ? 1 : 0) << c.cells;
      EXPECT_EQ(EndUndo(), c.fits ? 1 : 0) << c.cells;
      // Mode 1 keeps quiet when the log overflows; mode 0 reports it once, although both LogBlock
      // and EndUndo fail. A failing BeginUndo reports in mode 1 as well, as
      // AFailedNewLogLeavesNothingToUndo shows.
      size_t reports = c.fits || mode == 1 ? 0 : 1;
      ASSERT_EQ(host.Texts().size(), reports) << c.cells << " mode " << mode;
      if (reports) {
        EXPECT_EQ(host.Texts()[0].text, "Insufficient memory:  Undo Disabled!");
      }
      if (!c.fits) {
        // An overflow discards the whole log, so no part of the block can be undone.
        EXPECT_EQ(Undo(), 0);
        EXPECT_EQ(host.Texts().back().text, "Nothing to Undo!");
        EXPECT_EQ(Menu(), "Can't Undo");
      }
    }
}

TEST_F(UndoLogTest, ALongTextThatCannotFitDropsTheLog) {
  // 70000 characters exceed 64 KB (65536 bytes), so a single cell is enough to overflow.
  std::string text(70000, 't');
  ASSERT_EQ(SetText(0, 0, text.c_str()), 1);
  ASSERT_EQ(BeginUndo(kUndoEditCell, 1), 1);
  EXPECT_EQ(LogCell(0, 0), 0);
  EXPECT_EQ(EndUndo(), 0);
  EXPECT_EQ(Menu(), "Can't Undo");
}

TEST_F(UndoLogTest, NothingToUndoAndTheRulesOfTheLog) {
  EXPECT_EQ(Undo(), 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "Nothing to Undo!");
  EXPECT_EQ(Menu(), "Can't Undo");
  EXPECT_EQ(UndoRect(), nullptr);

  host.Clear();
  ASSERT_EQ(BeginUndo(kUndoEditCell, 0), 1);
  // The refused call leaves the log being built as it was: LogCell and EndUndo below still succeed
  // on it.
  EXPECT_EQ(BeginUndo(kUndoEditCell, 0), 0);  // while building
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "Internal Error!");
  ASSERT_EQ(LogCell(0, 0), 1);
  ASSERT_EQ(EndUndo(), 1);
  EXPECT_EQ(Menu(), "&Undo Edit Cell");
  // Room for four characters and the terminator; the text is cut to fit and the call still returns
  // 1.
  char small[5];
  EXPECT_EQ(UndoMenuText(small, sizeof small), 1);
  EXPECT_STREQ(small, "&Und");

  DropUndo();
  host.Clear();
  EXPECT_EQ(Undo(), 0);
  EXPECT_EQ(host.Texts()[0].text, "Nothing to Undo!");
}

TEST_F(UndoLogTest, ALogIsNoUndoOnAnotherOrADestroyedDocument) {
  ASSERT_EQ(Set(0, 0, 1), 1);
  ASSERT_EQ(BeginUndo(kUndoEditCell, 0), 1);
  ASSERT_EQ(LogCell(0, 0), 1);
  ASSERT_EQ(EndUndo(), 1);
  // The cell now differs from its logged value, so an undo that wrongly ran would show as 1 in the
  // checks for 2 below.
  ASSERT_EQ(Set(0, 0, 2), 1);
  HWKS otherHandle = wksCreate(kKey);
  WksDoc *other = DocFromHandle(otherHandle);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(PushWksDoc(other), 1);
  host.Clear();
  // Undo with another document current not only refuses but drops the log, so going back to the
  // first document does not revive it.
  EXPECT_EQ(Undo(), 0);  // the other document's cell stays empty
  EXPECT_EQ(host.Texts()[0].text, "Nothing to Undo!");
  EXPECT_EQ(GetCellType(0, 0), WKS_EMPTY);
  PopWksDoc();
  EXPECT_EQ(Undo(), 0);  // and the log is gone
  EXPECT_EQ(Number(0, 0), 2);

  // A log whose document goes.
  ASSERT_EQ(PushWksDoc(other), 1);
  ASSERT_EQ(BeginUndo(kUndoEditCell, 0), 1);
  ASSERT_EQ(LogCell(0, 0), 1);
  ASSERT_EQ(EndUndo(), 1);
  // The first document becomes current again before the other one is destroyed.
  PopWksDoc();
  ASSERT_EQ(wksDestroy(otherHandle), 0);  // destroyed
  host.Clear();
  EXPECT_EQ(Undo(), 0);
  EXPECT_EQ(host.Texts()[0].text, "Nothing to Undo!");
  EXPECT_EQ(Number(0, 0), 2);
}

TEST_F(UndoLogTest, AFailedNewLogLeavesNothingToUndo) {
  // A complete log comes first, to show that a failed BeginUndo costs the earlier undo as well.
  ASSERT_EQ(BeginUndo(kUndoEditCell, 1), 1);
  ASSERT_EQ(LogCell(0, 0), 1);
  ASSERT_EQ(EndUndo(), 1);
  host.Clear();
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 1);
  EXPECT_EQ(BeginUndo(kUndoClear, 1), 0);
  // The forced failure is switched off at once, so that it cannot reach the calls that follow.
  ZrTestFailCalls(ZRTEST_FAIL_GLOBAL, 0, 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "Insufficient memory:  Undo Disabled!");
  EXPECT_EQ(EndUndo(), 0);
  EXPECT_EQ(Menu(), "Can't Undo");
}

// The shifts themselves, against a plain model of one column and one row.
TEST_F(UndoLogTest, ShiftersAgainstAModel) {
  // The fixed seed makes the rounds repeat exactly, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 rng(119);
  for (int round = 0; round < 200; ++round) {
    ClearDoc(doc);
    std::vector<std::string> model(300);
    for (LONG r = 0; r < 300; ++r)
      if (rng() % 3 == 0) {
        model[r] = "v" + std::to_string(rng() % 1000);
        ASSERT_EQ(SetText(r, 5, model[r].c_str()), 1);
      }
    ASSERT_EQ(SetText(0, 6, "anchor"), 1);  // another column: the used rows are not only this one's
    LONG r1 = rng() % 300, r2 = r1 + rng() % 20;
    if (r2 > 299) r2 = 299;
    bool up = rng() % 2;
    if (up) {
      ShiftColumnUp(r1, r2, 5);
      // The end of erase is exclusive, hence the + 1. With r1 = 10 and r2 = 12, three entries go
      // and the text of row 13 moves to row 10.
      model.erase(model.begin() + r1, model.begin() + r2 + 1);
    } else {
      ShiftColumnDown(r1, r2, 5);
      // The model grows past 300 entries here, so the loop below also checks the rows that were
      // pushed down beyond the original ones.
      model.insert(model.begin() + r1, r2 - r1 + 1, "");
    }
    for (LONG r = 0; r < static_cast<LONG>(model.size()); ++r) {
      if (model[r].empty()) {
        ASSERT_EQ(GetCellType(r, 5), WKS_EMPTY) << round << " row " << r;
      } else {
        ASSERT_EQ(Text(r, 5), model[r]) << round << " row " << r;
      }
    }
    if (up) {
      // After a shift up the model is shorter than 300; the rows freed at the end must be empty
      // and not keep copies of what moved.
      for (LONG r = static_cast<LONG>(model.size()); r < 300; ++r) ASSERT_EQ(GetCellType(r, 5), WKS_EMPTY);
    }
  }
  // Rows: columns pushed past the last column are lost.
  ClearDoc(doc);
  for (LONG c = 250; c < 256; ++c) ASSERT_EQ(Set(0, c, static_cast<float>(c)), 1);
  // Two columns open at 252, so 252 and 253 move to columns 254 and 255, while the old values 254
  // and 255 fall off the sheet.
  ShiftRowRight(252, 253, 0);
  for (LONG c = 250; c < 256; ++c) {
    if (c == 252 || c == 253)
      EXPECT_EQ(GetCellType(0, c), WKS_EMPTY);
    else
      EXPECT_EQ(Number(0, c), c < 252 ? c : c - 2.0f);
  }
  // Taking out columns 250 and 251 moves the rest back by two: columns 252 and 253 hold 252 and
  // 253 again, and the used area shrinks to those two.
  ShiftRowLeft(250, 251, 0);
  EXPECT_EQ(Number(0, 252), 252);
  EXPECT_EQ(GetCellType(0, 255), WKS_EMPTY);
  EXPECT_EQ(Used(), (Extents{252, 0, 253, 0}));
  // Rows pushed past the last row of the sheet are lost.
  ClearDoc(doc);
  ASSERT_EQ(Set(WKS_LASTROW, 0, 1), 1);
  ASSERT_EQ(Set(WKS_LASTROW - 3, 0, 2), 1);
  // Two rows are inserted at the top: the 2 moves from WKS_LASTROW - 3 to WKS_LASTROW - 1, and the
  // 1 in the last row is lost without a message to the host.
  ShiftColumnDown(0, 1, 0);
  EXPECT_EQ(GetCellType(WKS_LASTROW - 3, 0), WKS_EMPTY);
  EXPECT_EQ(Number(WKS_LASTROW - 1, 0), 2);
  EXPECT_EQ(GetCellType(WKS_LASTROW, 0), WKS_EMPTY);
  EXPECT_TRUE(host.Texts().empty());
}

}  // namespace
