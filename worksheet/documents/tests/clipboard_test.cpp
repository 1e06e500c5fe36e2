// The clipboard of worksheet windows: the SYLK copy and its delayed
// rendering, the text made from it, Clear and Cut under undo, and pasting
// through the import filters at the active cell.

#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "commands/undo.h"
#include "documents/clipboard.h"
#include "msgids.h"
#include "tests/sheetwindow.h"

namespace {

const char kFilters[] = "ZR Worksheet Import Filters";

class Clip : public SheetWindow {
 public:
  void SetUp() override {
    host.SetProfile(kFilters, "ASCII Data", "ZRWTXT32.DLL;TXT;Text");
    host.SetProfile(kFilters, "Comma Separated Variable", "ZRWCSV32.DLL;CSV;Csv");
    SheetWindow::SetUp();
  }
  void TearDown() override {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    SheetWindow::TearDown();
  }
  // The bytes of a clipboard format, rendered when asked.
  static std::string Data(UINT format) {
    if (!OpenClipboard(nullptr)) return "<busy>";
    HANDLE h = GetClipboardData(format);
    std::string bytes;
    if (h) bytes.assign(static_cast<const char *>(GlobalLock(h)), GlobalSize(h));
    if (h) GlobalUnlock(h);
    CloseClipboard();
    return h ? bytes : "<none>";
  }
  std::vector<WORD> ReportIds() const {
    std::vector<WORD> ids;
    for (const zrtest::Report &r : host.Texts()) ids.push_back(r.id);
    return ids;
  }
  // Every cell of the document: (row, column) -> "n:value" or "t:text".
  std::map<std::pair<LONG, LONG>, std::string> Snapshot() {
    std::map<std::pair<LONG, LONG>, std::string> cells;
    for (LONG c = 0; c < WKS_COLUMNS; ++c)
      ForEachCell(doc->columns[c], 0, WKS_LASTROW, [&](LONG row, uint8_t kind, uint32_t v) {
        float f;
        memcpy(&f, &v, sizeof f);
        cells[{row, c}] = (kind & kCellNumber) ? "n:" + std::to_string(f) : "t:" + Text(row, c);
        return true;
      });
    return cells;
  }
};

const std::string kNul(1, '\0');

TEST_F(Clip, CopyPutsSylkAndRendersTextOnRequest) {
  Set(1, 1, 1);
  Set(1, 2, 2);
  Set(2, 2, 3);
  Set(9, 9, 9);  // outside the mark
  SetMarks({{1, 1, 2, 2}});
  ASSERT_EQ(CopyToClipboard(wnd, doc), 1);
  EXPECT_TRUE(CanPaste());
  EXPECT_EQ(GetClipboardOwner(), window);
  EXPECT_EQ(
      Data(CF_SYLK),
      "ID;PWKS\r\nB;D1 1 2 2\r\nF;W2 3 9\r\nF;FG7G;C2\r\nF;FG7G;C3\r\nC;Y2;X2;K1\r\nC;X3;K2\r\nC;Y3;X3;K3\r\nE\r\n" +
          kNul);
  EXPECT_EQ(Data(CF_TEXT), "1\t2\r\n\t3\r\n" + kNul);
  // Rendered once: the clipboard keeps what it was given.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE first = GetClipboardData(CF_TEXT);
  EXPECT_EQ(GetClipboardData(CF_TEXT), first);
  CloseClipboard();
}

TEST_F(Clip, TheTextFollowsTheColumnFormats) {
  Column(0).format = 0x8002;  // Fixed 2
  Column(1).format = 0x1001;  // Percent 1: Fixed without its sign
  Column(2).format = 0x2007;
  Set(0, 0, 1.5f);
  Set(0, 1, 0.26f);
  SetText(0, 2, "say \"hi\"; go");
  SetText(1, 2, "two\nlines");
  SetMarks({{0, 0, 2, 1}});
  ASSERT_EQ(CopyToClipboard(wnd, doc), 1);
  std::string sylk = Data(CF_SYLK);
  EXPECT_NE(sylk.find("F;FF2G;C1\r\nF;F%1G;C2\r\n"), std::string::npos) << sylk;
  EXPECT_NE(sylk.find("C;Y1;X1;K1.5\r\n"), std::string::npos);
  EXPECT_NE(sylk.find("K\"say \"hi\";; go\"\r\n"), std::string::npos);
  EXPECT_EQ(Data(CF_TEXT), "1.50\t0.3\tsay \"hi\"; go\r\n\t\ttwo\nlines\r\n" + kNul);
}

TEST_F(Clip, RenderedTextsOfSylkTexts) {
  struct Case {
    const char *what;
    std::string sylk, text;
  } cases[] = {
      {"no bounds record", "ID;PWKS\r\nC;Y3;X2;K5\r\nC;X4;K\"a\"\r\nE\r\n", "5\t\ta\r\n"},
      {"a sparse copy", "ID;PWKS\r\nB;D0 0 29999 0\r\nC;Y1;X1;K1\r\nC;Y30000;X1;K2\r\nE\r\n",
       "1" + std::string(29999 * 2, '\0') + "2\r\n"},
      {"escapes decoded", "ID;PWKS\r\nC;Y1;X1;K\"a;;b\x1B :c\x1B =d\"\r\nE\r\n", "a;b\nc\rd\r\n"},
      {"a long text whole", "ID;PWKS\r\nC;Y1;X1;K\"" + std::string(400, 'x') + "\"\r\nE\r\n",
       std::string(400, 'x') + "\r\n"},
      {"empty", "ID;PWKS\r\nE\r\n", "\r\n"},
      {"format records move nothing", "ID;PWKS\r\nB;D0 0 0 1\r\nF;FF1G;C2\r\nC;Y1;X2;K2\r\nE\r\n", "\t2.0\r\n"},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.text.find('\0') != std::string::npos) {
      for (size_t k = 1; k < c.text.size() - 3; k += 2) {
        c.text[k] = '\r';
        c.text[k + 1] = '\n';
      }
    }
    std::string text;
    ASSERT_TRUE(RenderSylkText(c.sylk.c_str(), c.sylk.size() + 1, &text));
    EXPECT_EQ(text, c.text + kNul);
  }
  std::string text;
  EXPECT_FALSE(RenderSylkText("XX;PWKS\r\n", 10, &text));
  EXPECT_EQ(ReportIds(), std::vector<WORD>{kIdIncompatibleClip});
}

TEST_F(Clip, CopyRefusals) {
  Set(0, 0, 1);
  // No mark: no copy, and a Clear (from the key that bypasses the menu)
  // clears nothing but is the command to undo, an empty one.
  SetMarks({});
  EXPECT_EQ(CopyToClipboard(wnd, doc), 0);
  EXPECT_EQ(ClearMarkedBlocks(wnd, true, kUndoClear), 1);
  EXPECT_TRUE(host.Texts().empty());
  EXPECT_EQ(Number(0, 0), 1);
  char menu[40];
  UndoMenuText(menu, sizeof menu);
  EXPECT_STREQ(menu, "&Undo Clear");
  SetMarks({{0, 0, 0, 0}, {2, 2, 2, 2}});
  EXPECT_EQ(CopyToClipboard(wnd, doc), 0);
  EXPECT_EQ(ReportIds(), std::vector<WORD>{kIdMultipleBlocks});
  // The clipboard open elsewhere.
  host.Clear();
  SetMarks({{0, 0, 0, 0}});
  ASSERT_TRUE(OpenClipboard(frame));
  EXPECT_EQ(CopyToClipboard(wnd, doc), 0);
  CloseClipboard();
  EXPECT_EQ(ReportIds(), std::vector<WORD>{kIdClipboardBusy});
  // A copy beyond the limit leaves the clipboard empty.
  host.Clear();
  std::string big(200, 'x');
  for (LONG r = 0; r < 400; ++r) SetText(r, 0, big.c_str());
  SetMarks({{0, 0, 0, 399}});
  EXPECT_EQ(CopyToClipboard(wnd, doc), 0);
  ASSERT_EQ(host.Texts().size(), 1u);
  EXPECT_EQ(host.Texts()[0].text, "Block larger than 64k bytes!\r\nCannot be copied to clipboard!");
  EXPECT_EQ(CountClipboardFormats(), 0);
}

TEST_F(Clip, ACopyOfExactly65500BytesIsTheLargestThatFits) {
  std::string big(200, 'x');
  for (LONG r = 0; r < 300; ++r) SetText(r, 0, big.c_str());
  SetMarks({{0, 0, 0, 299}});
  ASSERT_EQ(CopyToClipboard(wnd, doc), 1);
  const size_t size = Data(CF_SYLK).size();  // its closing NUL included
  ASSERT_LT(size, 65500u);
  // One text lengthened to bring the copy to the limit, then one byte past it.
  for (size_t extra : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(extra);
    host.Clear();
    SetText(0, 0, std::string(200 + 65500 - size + extra, 'x').c_str());
    EXPECT_EQ(CopyToClipboard(wnd, doc), extra ? 0 : 1);
    if (extra) {
      ASSERT_EQ(host.Texts().size(), 1u);
      EXPECT_EQ(host.Texts()[0].text, "Block larger than 64k bytes!\r\nCannot be copied to clipboard!");
      EXPECT_EQ(CountClipboardFormats(), 0);
    } else {
      EXPECT_EQ(Data(CF_SYLK).size(), 65500u);
      EXPECT_TRUE(host.Texts().empty());
    }
  }
}

TEST_F(Clip, AMarkOutsideTheCellsCopiesAnEmptyBlock) {
  Set(0, 0, 1);
  SetMarks({{5, 5, 7, 9}});
  ASSERT_EQ(CopyToClipboard(wnd, doc), 1);
  EXPECT_EQ(Data(CF_SYLK), "ID;PWKS\r\nE\r\n" + kNul);
  EXPECT_EQ(Data(CF_TEXT), "\r\n" + kNul);
}

TEST_F(Clip, TheKeptBlockGoesOnceWhoeverEmptiesTheClipboard) {
  Set(0, 0, 1);
  SetMarks({{0, 0, 0, 0}});
  int before = ZrTestLiveBlocks(ZRTEST_FAIL_GLOBAL);
  ASSERT_EQ(CopyToClipboard(wnd, doc), 1);
  EXPECT_EQ(ZrTestLiveBlocks(ZRTEST_FAIL_GLOBAL), before + 1);
  // Another window empties the clipboard: the owner frees its block.
  ASSERT_TRUE(OpenClipboard(frame));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(ZrTestLiveBlocks(ZRTEST_FAIL_GLOBAL), before);

  // Two windows: the second copy frees the first's block through the first.
  HWND second = wksCreateWindow(handle, nullptr, 0);
  WksWnd *other = WndFromWindow(second);
  other->markCount = 1;
  other->marks[0] = {0, 0, 0, 0};
  ASSERT_EQ(CopyToClipboard(wnd, doc), 1);
  ASSERT_EQ(CopyToClipboard(other, doc), 1);
  EXPECT_EQ(GetClipboardOwner(), second);
  EXPECT_EQ(ZrTestLiveBlocks(ZRTEST_FAIL_GLOBAL), before + 1);
  // The owner goes: both formats are rendered first.
  wksDestroyWindow(second);
  EXPECT_EQ(Data(CF_TEXT), "1\r\n" + kNul);
  EXPECT_EQ(Data(CF_SYLK).substr(0, 7), "ID;PWKS");
}

TEST_F(Clip, ClearAndCutUnderUndo) {
  Set(0, 0, 1);
  Set(1, 1, 2);
  Set(5, 5, 6);
  auto before = Snapshot();
  SetMarks({{0, 0, 0, 0}, {1, 1, 1, 1}});
  ASSERT_EQ(ClearMarkedBlocks(wnd, true, kUndoClear), 1);
  EXPECT_EQ(Snapshot().size(), 1u);
  char menu[40];
  UndoMenuText(menu, sizeof menu);
  EXPECT_STREQ(menu, "&Undo Clear");
  ASSERT_EQ(Undo(), 1);
  EXPECT_EQ(Snapshot(), before);

  SetMarks({{5, 5, 5, 5}});
  SendMessage(window, WM_COMMAND, 10132, 0);  // Cut
  EXPECT_EQ(Data(CF_TEXT), "6\r\n" + kNul);
  EXPECT_EQ(Snapshot().size(), 2u);
  UndoMenuText(menu, sizeof menu);
  EXPECT_STREQ(menu, "&Undo Cut");
  ASSERT_EQ(Undo(), 1);
  EXPECT_EQ(Snapshot(), before);
}

// A Clear with nothing marked, as the Delete key sends it past the menu,
// is the command that Undo then undoes: the edit of the cell before it
// stays, and a second Undo redoes the empty Clear.
TEST_F(Clip, AClearOfNothingIsTheCommandToUndo) {
  ASSERT_EQ(BeginUndo(kUndoEditCell, 0), 1);  // an edit of A1 begins
  LogCell(0, 0);
  EndUndo();
  Set(0, 0, 5);
  SetMarks({});
  SendMessage(window, WM_COMMAND, 10135, 0);
  char menu[40];
  UndoMenuText(menu, sizeof menu);
  EXPECT_STREQ(menu, "&Undo Clear");
  ASSERT_EQ(Undo(), 1);
  EXPECT_EQ(Number(0, 0), 5);
  UndoMenuText(menu, sizeof menu);
  EXPECT_STREQ(menu, "&Redo Clear");
  ASSERT_EQ(Undo(), 1);
  EXPECT_EQ(Number(0, 0), 5);
}

TEST_F(Clip, CopyThenPasteLandsTheSameCellsAtTheActiveCell) {
  Set(1, 1, 1.5f);
  Set(1, 2, -2);
  SetText(2, 2, "x y");
  Set(2, 1, 1234567);
  SetMarks({{1, 1, 2, 2}});
  SendMessage(window, WM_COMMAND, 10133, 0);  // Copy
  // Cells around the target, the one below the block among them.
  Set(12, 4, 77);
  Set(9, 4, 55);
  Set(10, 6, 66);
  auto before = Snapshot();
  wnd->activeRow = 10;
  wnd->activeColumn = 4;
  wnd->markCount = 0;
  Notices().clear();
  SendMessage(window, WM_COMMAND, 10134, 0);  // Paste
  auto after = Snapshot();
  auto expected = before;
  expected[{10, 4}] = "n:" + std::to_string(1.5f);
  expected[{10, 5}] = "n:" + std::to_string(-2.0f);
  expected[{11, 4}] = "n:" + std::to_string(1234567.0f);
  expected[{11, 5}] = "t:x y";
  EXPECT_EQ(after, expected);
  EXPECT_FALSE(NoticesOf(WKSM_CELLSCHANGED).empty());
  // The paste is undoable.
  ASSERT_EQ(Undo(), 1);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Clip, PasteTakesTheFirstAcceptedFormatAndPasteSpecialListsThemAll) {
  ASSERT_TRUE(OpenClipboard(frame));
  EmptyClipboard();
  UINT csv = RegisterClipboardFormat("Csv");
  auto put = [](UINT format, const std::string &text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    SetClipboardData(format, h);
  };
  put(csv, "1,2\r\n");
  put(CF_TEXT, "7\t8\r\n");
  CloseClipboard();
  wnd->activeRow = 0;
  wnd->activeColumn = 0;
  EXPECT_EQ(PasteFromClipboard(wnd, false), 1);
  EXPECT_EQ(Number(0, 0), 1);  // the comma-separated data: placed first
  EXPECT_EQ(Number(0, 1), 2);

  std::vector<std::string> listed;
  ZrTestScriptDialog("#10181");
  ZrTestScriptCall(
      [](HWND dialog, void *data) {
        auto *out = static_cast<std::vector<std::string> *>(data);
        HWND list = GetDlgItem(dialog, 101);
        for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
          char name[64];
          SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
          out->push_back(name);
        }
      },
      &listed);
  ZrTestScriptSelect(101, 1);
  ZrTestScriptClick(IDOK);
  ZrTestScriptDialog(nullptr);  // the text filter's options: taken as they are
  ZrTestScriptClick(IDOK);
  wnd->activeRow = 4;
  EXPECT_EQ(PasteFromClipboard(wnd, true), 1);
  EXPECT_EQ(listed, (std::vector<std::string>{"Csv", "Text"}));
  EXPECT_EQ(Number(4, 0), 7);
  EXPECT_EQ(Number(4, 1), 8);
}

TEST_F(Clip, PasteRefusals) {
  // Nothing a filter reads.
  ASSERT_TRUE(OpenClipboard(frame));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  SetClipboardData(RegisterClipboardFormat("Picture"), h);
  CloseClipboard();
  EXPECT_EQ(PasteFromClipboard(wnd, false), 0);
  EXPECT_EQ(ReportIds(), std::vector<WORD>{kIdClipboardGone});
  // No filters.
  host.Clear();
  WritePrivateProfileString(kFilters, nullptr, nullptr, host.profile().c_str());
  EXPECT_EQ(PasteFromClipboard(wnd, false), 0);
  EXPECT_EQ(ReportIds(), std::vector<WORD>{kIdNoFilters});
}

TEST_F(Clip, StatisticsCopy) {
  double values[] = {3, 2, 1e39, 7};
  BOOL present[] = {TRUE, FALSE, TRUE, TRUE};
  const char *labels[] = {"Count", "Sum", "Big", "a;b"};
  ASSERT_EQ(CopyValuesToClipboard(window, values, present, labels, 4, doc), 1);
  std::string expected = zrtest::ReadFile(WKS_TEST_DATA "/statistics.slk");
  EXPECT_EQ(Data(CF_SYLK), expected + kNul);
  EXPECT_EQ(Data(CF_TEXT), "3\tCount\r\nOVERFLOW\tBig\r\n7\ta;b\r\n" + kNul);
  EXPECT_EQ(CopyValuesToClipboard(window, values, present, nullptr, 0, doc), 0);
}

}  // namespace
