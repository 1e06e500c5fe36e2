// Input scripts played into a live worksheet window: each from A1 holding
// 5, read back as the cell, the edit line and the indicator, the focus,
// the "Edit Cell" undo logs begun, the Clear commands the worksheet window
// got and the cells-changed notices the host got.

#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/undo.h"
#include "grid/gridlayout.h"
#include "grid/gridwnd.h"
#include "seams.h"
#include "tests/sheetwindow.h"
#include "win/test.h"

namespace {

int gClears = 0;
std::vector<std::pair<WPARAM, LPARAM>> gSysCommands;
WNDPROC gDocProc = nullptr, gFrameProc = nullptr;

LRESULT CALLBACK CountingDocWindow(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && LOWORD(wp) == 10135) ++gClears;
  return CallWindowProc(gDocProc, w, m, wp, lp);
}

LRESULT CALLBACK MenuKeyFrame(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SYSCOMMAND) {
    gSysCommands.push_back({wp, lp});
    return 0;
  }
  return CallWindowProc(gFrameProc, w, m, wp, lp);
}

// Each test opens the windows it plays into.
class GridScript : public SheetWindow {
 public:
  void SetUp() override {
    SheetWindow::SetUp();
    Close();
  }
  static void Pump() {
    MSG m;
    for (int i = 0; i < 20000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  int CellsChangedNotices() const {
    int n = 0;
    for (const Notice &notice : Notices()) n += notice.message == WKSM_CELLSCHANGED;
    return n;
  }
  void Open() {
    RECT place = {0, 0, 600, 420};
    window = wksCreateWindow(handle, &place, 0);
    ASSERT_NE(window, nullptr);
    wnd = WndFromWindow(window);
    ASSERT_NE(wnd, nullptr);
    gDocProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingDocWindow)));
    Pump();
  }
  void Close() {
    wksDestroyWindow(window);
    window = nullptr;
    wnd = nullptr;
    Pump();
    if (gWks.currentDoc != doc) PushWksDoc(doc);  // the window's going took its context
  }
  HWND Focus() const { return GetFocus() ? GetFocus() : wnd->grid; }
  // Tokens: "=text" types the text a character at a time into the window
  // with the focus; "edit" clicks into the edit line; "leave" deactivates
  // the worksheet window; other tokens are keys, with C- and S- for Ctrl
  // and Shift.
  void Play(const std::string &script) {
    std::istringstream in(script);
    std::string token;
    static const struct {
      const char *name;
      UINT vk;
    } keys[] = {{"F2", VK_F2},     {"Left", VK_LEFT},  {"Right", VK_RIGHT}, {"Enter", VK_RETURN},
                {"Tab", VK_TAB},   {"Esc", VK_ESCAPE}, {"Del", VK_DELETE},  {"Down", VK_DOWN},
                {"Back", VK_BACK}, {"Home", VK_HOME},  {"X", 'X'},          {"Space", VK_SPACE}};
    while (in >> token) {
      if (token[0] == '=') {
        for (size_t i = 1; i < token.size(); ++i) {
          char one[2] = {token[i], 0};
          ZrTestPostChars(Focus(), one);
          Pump();
        }
      } else if (token == "edit") {
        ZrTestPostMouse(wnd->editLine, WM_LBUTTONDOWN, 2, 2, MK_LBUTTON);
        ZrTestPostMouse(wnd->editLine, WM_LBUTTONUP, 2, 2, 0);
        Pump();
      } else if (token == "leave") {
        SendMessage(window, WM_NCACTIVATE, 0, 0);
        Pump();
      } else {
        UINT modifiers = 0;
        while (token.size() > 2 && (token.compare(0, 2, "C-") == 0 || token.compare(0, 2, "S-") == 0)) {
          modifiers |= token[0] == 'C' ? MK_CONTROL : MK_SHIFT;
          token.erase(0, 2);
        }
        UINT vk = 0;
        for (const auto &k : keys)
          if (token == k.name) vk = k.vk;
        ASSERT_NE(vk, 0u) << token;
        ZrTestPostKey(Focus(), vk, modifiers);
        Pump();
      }
    }
  }
  std::string Cell(LONG row, LONG column) {
    char buffer[256] = "";
    int kind = GetCell(row, column, buffer, sizeof buffer);
    if (kind == WKS_NUMBER) {
      float v;
      memcpy(&v, buffer, sizeof v);
      std::ostringstream os;
      os << "n:" << v;
      return os.str();
    }
    return kind == WKS_TEXT ? "t:" + std::string(buffer) : "empty";
  }
  static std::string Text(HWND w) {
    char buffer[300] = "";
    GetWindowText(w, buffer, sizeof buffer);
    return buffer;
  }
  DWORD UndoLogs() const { return static_cast<UndoState *>(doc->instance->undo)->begun; }
};

TEST_F(GridScript, OneTable) {
  struct Case {
    const char *script;
    const char *cell;  // A1 afterwards
    const char *edit;
    const char *indicator;
    bool editFocus;  // the edit line has the focus at the end
    DWORD undoLogs;
    int clears;
    int cellsChanged;
  } cases[] = {
      {"=12 Enter", "n:12", "12", "A:1", false, 1, 0, 1},
      {"=7 Tab", "n:7", "", "B:1", false, 1, 0, 1},
      {"='12 Enter", "t:12", "'12", "A:1", false, 1, 0, 1},
      {"=- Enter", "n:0", "0", "A:1", false, 1, 0, 1},
      {"Back Enter", "empty", "", "A:1", false, 1, 0, 1},
      {"=99 Esc", "n:5", "5", "A:1", false, 1, 0, 0},
      {"=1e39 Enter", "n:5", "5", "A:1", false, 1, 0, 0},
      // F2 opens an edit of the cell: one log, and typing after it adds none.
      {"F2", "n:5", "5", "A:1", true, 1, 0, 0},
      {"F2 Esc", "n:5", "5", "A:1", false, 1, 0, 0},
      // In caret mode Left and Right move the caret, and a character goes in there.
      {"=abc F2 Left Left =X Right =Y Enter", "t:aXbYc", "aXbYc", "A:1", false, 1, 0, 1},
      // Outside it Left commits and moves.
      {"=abc Left", "t:abc", "abc", "A:1", false, 1, 0, 1},
      {"=abc Right", "t:abc", "", "B:1", false, 1, 0, 1},
      // A click into the edit line starts an edit of the cell as it is.
      {"edit", "n:5", "5", "A:1", true, 1, 0, 0},
      {"edit Esc", "n:5", "5", "A:1", false, 1, 0, 0},
      // Leaving the window commits an open edit and gives the grid the focus.
      {"=8 leave", "n:8", "8", "A:1", false, 1, 0, 1},
      {"edit leave", "n:5", "5", "A:1", false, 1, 0, 0},
      {"leave", "n:5", "5", "A:1", false, 0, 0, 0},
      // Delete asks the worksheet window to clear; with nothing marked the
      // Clear logs an empty entry and changes nothing.
      {"Del", "n:5", "5", "A:1", false, 1, 1, 0},
      {"Down =3 Enter", "n:5", "3", "A:2", false, 1, 0, 1},
      // Ctrl+Enter in the edit line beeps and is swallowed: the edit stays open.
      {"=12 C-Enter", "n:5", "12", "A:1", true, 1, 0, 0},
      // Characters with Ctrl on the grid start no edit.
      {"C-X", "n:5", "5", "A:1", false, 0, 0, 0},
      {"S-Space", "n:5", "5", "A:1", false, 0, 0, 0},
      // A number too small for a float is stored as 0.
      {"=1e-50 Enter", "n:0", "0", "A:1", false, 1, 0, 1},
      {"='abc Enter", "t:'abc", "'abc", "A:1", false, 1, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_EQ(Set(0, 0, 5.0f), 1);
    Clear(1, 0);
    Clear(0, 1);
    Open();
    DWORD logs = UndoLogs();
    gClears = 0;
    Notices().clear();
    Play(c.script);
    EXPECT_EQ(Cell(0, 0), c.cell);
    EXPECT_EQ(Text(wnd->editLine), c.edit);
    EXPECT_EQ(Text(wnd->indicator), c.indicator);
    EXPECT_EQ(GetFocus() == wnd->editLine, c.editFocus);
    EXPECT_EQ(UndoLogs() - logs, c.undoLogs);
    EXPECT_EQ(gClears, c.clears);
    EXPECT_EQ(CellsChangedNotices(), c.cellsChanged);
    EXPECT_EQ((wnd->doc->flags & kGridEditFocus) != 0, c.editFocus) << std::hex << wnd->doc->flags;
    Close();
  }
}

// Moving right onto the last column brings it wholly into view, and what
// is typed there shows in it.
TEST_F(GridScript, TheLastColumnComesIntoViewWhole) {
  for (const char *key : {"Right", "Tab"}) {
    SCOPED_TRACE(key);
    Clear(0, kLastColumn);
    Open();
    std::string script;
    for (int i = 0; i < kLastColumn; ++i) script += std::string(key) + " ";
    Play(script + "=7 Enter");
    EXPECT_EQ(Text(wnd->indicator), "IV:1");
    EXPECT_EQ(Cell(0, kLastColumn), "n:7");
    ASSERT_EQ(wnd->lastColumn, kLastColumn);
    ASSERT_GT(wnd->firstColumn, 0);
    EXPECT_LE(wnd->edges[kLastColumn - wnd->firstColumn + 1], wnd->clientWidth) << wnd->firstColumn;
    Close();
  }
}

// The cursor over the grid: the cell cursor over cells and headers, the
// column-edge cursor once the mouse has come onto an edge in the header
// row, and none of the grid's own over the band, where the edit line shows
// its own.
TEST_F(GridScript, CursorShapesFollowTheMouse) {
  Open();
  const LONG h = wnd->rowHeight;
  auto moveTo = [&](int x, int y) {
    ZrTestPostMouse(wnd->grid, WM_MOUSEMOVE, x, y, 0);
    Pump();
  };
  auto last = [&]() -> std::string {
    int n = ZrTestCursorCount();
    const char *name = n > 0 ? ZrTestCursorName(ZrTestCursor(n - 1)) : nullptr;
    return name ? name : "(none)";
  };
  const int cellX = (wnd->edges[1] + wnd->edges[2]) / 2, cellY = wnd->headerTop + 2 * h + h / 2;
  moveTo(cellX, cellY);
  moveTo(cellX, cellY);
  EXPECT_EQ(last(), "#409");
  // Onto column B's right edge in the header row: the message that finds the
  // edge comes after the cursor's, so the next one shows it.
  moveTo(wnd->edges[2] + 2, h + h / 2);
  moveTo(wnd->edges[2] + 2, h + h / 2);
  EXPECT_EQ(last(), "#410");
  EXPECT_NE(wnd->doc->flags & kGridOnEdge, 0);
  moveTo(wnd->edges[2] + 2, cellY);  // below the header row the edge counts no more
  moveTo(wnd->edges[2] + 2, cellY);
  EXPECT_EQ(last(), "#409");
  // The band right of the indicator: the grid leaves the cursor alone.
  int before = ZrTestCursorCount();
  moveTo(wnd->indicatorWidth + 3, 2);
  moveTo(wnd->indicatorWidth + 3, 2);
  EXPECT_EQ(ZrTestCursorCount(), before);
  EXPECT_NE(wnd->doc->flags & kGridOverBand, 0);
  // Back over the cells.
  moveTo(cellX, cellY);
  moveTo(cellX, cellY);
  EXPECT_EQ(last(), "#409");
}

// A column edge released d pixels right of the column's left edge makes
// the width the integer part of d / character width - 1/2: each width
// begins at its halfway point, the pixel before it gives one less, less
// than half a character hides the column, a width of 0 is 1, and 120 is
// the most. Characters 40 pixels wide put the pixel before a halfway point
// within 1/40 of a character of it.
TEST_F(GridScript, ADraggedEdgeRoundsAtTheHalfCharacter) {
  constexpr int cw = 40;
  struct Measured {
    int width = gWks.metrics.digitWidth;
    ~Measured() { gWks.metrics.digitWidth = width; }
  } measured;
  gWks.metrics.digitWidth = cw;
  auto half = [](int n) { return n * cw + cw / 2; };  // the first pixel of width n
  const struct Case {
    int d;
    int width;  // 0: hidden
  } cases[] = {
      {0, 0},         {half(0) - 1, 0},     {half(0), 1},     {half(1) - 1, 1}, {half(1), 1},     {half(2) - 1, 1},
      {half(2), 2},   {half(3) - 1, 2},     {half(3), 3},     {half(9) - 1, 8}, {half(9), 9},     {half(10) - 1, 9},
      {half(10), 10}, {half(120) - 1, 119}, {half(120), 120}, {half(121), 120}, {half(130), 120},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "d = " << c.d);
    doc->columns[0].width = WKS_DEFAULT_WIDTH;
    doc->columns[1].width = WKS_DEFAULT_WIDTH;
    Open();
    const int y = wnd->rowHeight + wnd->rowHeight / 2, left = wnd->edges[0], edge = wnd->edges[1];
    ZrTestPostMouse(wnd->grid, WM_MOUSEMOVE, edge, y, 0);
    Pump();
    ZrTestPostMouse(wnd->grid, WM_LBUTTONDOWN, edge, y, MK_LBUTTON);
    Pump();
    ZrTestPostMouse(wnd->grid, WM_MOUSEMOVE, left + c.d, y, MK_LBUTTON);
    Pump();
    ZrTestPostMouse(wnd->grid, WM_LBUTTONUP, left + c.d, y, 0);
    Pump();
    const BYTE width = doc->columns[0].width;
    if (c.width == 0) {
      EXPECT_TRUE(width & WKS_WIDTH_HIDDEN) << int{width};
    } else {
      EXPECT_EQ(width, c.width);
    }
    EXPECT_EQ(doc->columns[1].width, WKS_DEFAULT_WIDTH);
    Close();
  }
}

// Alt and the menu keys reach the host's main window, which owns the menu.
TEST_F(GridScript, TheMenuKeyGoesToTheHostsMainWindow) {
  Open();
  gFrameProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MenuKeyFrame)));
  gSysCommands.clear();
  SendMessage(wnd->grid, WM_SYSCOMMAND, SC_KEYMENU, 'f');
  ASSERT_EQ(gSysCommands.size(), 1u);
  EXPECT_EQ(gSysCommands[0].first, static_cast<WPARAM>(SC_KEYMENU));
  EXPECT_EQ(gSysCommands[0].second, 'f');
  SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gFrameProc));
}

// Scroll bars without a worksheet window to hold them are an internal
// error; a message that finds the context stack full goes by unhandled.
TEST_F(GridScript, MissingWindowsAndAFullContextAreRefused) {
  Open();
  HWND held = wnd->window;
  wnd->window = nullptr;
  host.Clear();
  SetScrollBars(nullptr, wnd, true);
  wnd->window = held;
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 10054);
  EXPECT_EQ(texts[0].text, "Internal Error!");

  int pushed = 0;
  while (PushWksWnd(wnd)) ++pushed;
  SendMessage(wnd->grid, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(wnd->activeRow, 0);
  for (int i = 0; i < pushed; ++i) PopWksWnd();
  SendMessage(wnd->grid, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(wnd->activeRow, 1);
}

TEST(WksSize, ParsesRowsThenColumns) {
  struct Case {
    const char *text;
    bool ok;
    LONG rows, columns;
  } cases[] = {
      {"100,20", true, 100, 20},
      {"100 20", true, 100, 20},
      {" 7 , 3 ", true, 7, 3},
      {"1073741824,256", true, 0x40000000, 256},
      {"1073741825,256", false, 0, 0},
      {"100,257", false, 0, 0},
      {"0,5", false, 0, 0},
      {"5,0", false, 0, 0},
      {"-3,5", false, 0, 0},
      {"", false, 0, 0},
      {"100", false, 0, 0},
      {"100,20,3", false, 0, 0},
      {"abc,def", false, 0, 0},
      {"99999999999999999999,1", false, 0, 0},
      {"12x,4", false, 0, 0},
  };
  for (const Case &c : cases) {
    LONG rows = -1, columns = -1;
    EXPECT_EQ(ParseWksSize(c.text, &rows, &columns), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(rows, c.rows) << c.text;
      EXPECT_EQ(columns, c.columns) << c.text;
    } else {
      EXPECT_EQ(rows, -1) << c.text;  // untouched
    }
  }
  EXPECT_FALSE(ParseWksSize(nullptr, nullptr, nullptr));
}

// "WksSize" gives a new window's first ranges, which the document's
// extents replace at once; a bad value is passed over.
TEST_F(GridScript, TheProfilesSizeIsReadAndTheExtentsDecide) {
  for (const char *value : {"5000,100", "nonsense"}) {
    SCOPED_TRACE(value);
    host.SetProfile("Worksheet", "WksSize", value);
    Set(40, 30, 1.0f);
    Open();
    int lo = -1, hi = -1;
    GetScrollRange(window, SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 40);
    GetScrollRange(window, SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 30);
    EXPECT_EQ(wnd->verticalRange, 40);
    EXPECT_EQ(wnd->horizontalRange, 30);
    Close();
  }
  EXPECT_TRUE(host.Texts().empty());
}

// The pixels a block of cells invalidates: inside its grid lines, the
// header row too when the block starts above the view, to the client's
// right end for column IV; nothing outside the view; the whole window for
// none. The edit line follows when the active cell is inside.
TEST_F(GridScript, InvalidatedCellsCoverTheirPixels) {
  Open();
  const LONG h = wnd->rowHeight, T = wnd->headerTop;
  auto update = [&](const CellRect *cells) {
    ValidateRect(wnd->grid, nullptr);
    InvalidateCells(wnd, cells, false);
    RECT r = {-1, -1, -1, -1};
    if (!GetUpdateRect(wnd->grid, &r, FALSE)) return std::vector<LONG>{};
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  CellRect b2 = {1, 1, 1, 1};
  EXPECT_EQ(update(&b2), (std::vector<LONG>{wnd->edges[1] + 1, T + 2 * h, wnd->edges[2], T + 3 * h}));
  CellRect block = {0, 0, 2, 3};
  EXPECT_EQ(update(&block), (std::vector<LONG>{wnd->edges[0] + 1, T + h, wnd->edges[3], T + 5 * h}));
  CellRect below = {0, wnd->lastRow + 1, 3, wnd->lastRow + 9};
  EXPECT_EQ(update(&below), std::vector<LONG>{});
  EXPECT_EQ(update(nullptr), (std::vector<LONG>{0, 0, wnd->clientWidth, wnd->clientHeight}));

  // Scrolled to row 10 and column IS: a block from row 3 takes in the header
  // row, and one that reaches IV runs to the client's right end.
  wnd->firstRow = 10;
  wnd->firstColumn = 252;
  Relayout(wnd);
  ASSERT_EQ(wnd->lastColumn, 255);
  CellRect tail = {253, 3, 255, 11};
  EXPECT_EQ(update(&tail), (std::vector<LONG>{wnd->edges[1] + 1, T, wnd->clientWidth, T + 3 * h}));

  // The active cell's new content reaches the edit line.
  wnd->firstRow = wnd->firstColumn = 0;
  Relayout(wnd);
  Set(0, 0, 77.0f);
  CellRect a1 = {0, 0, 0, 0};
  update(&a1);
  EXPECT_EQ(Text(wnd->editLine), "77");
}

// While the button is held, keys and characters on the grid do nothing.
TEST_F(GridScript, KeysAndCharactersWaitWhileTheButtonIsHeld) {
  Open();
  const int x = (wnd->edges[1] + wnd->edges[2]) / 2, y = wnd->headerTop + 2 * wnd->rowHeight + 2;
  ZrTestPostMouse(wnd->grid, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  Pump();
  ASSERT_EQ(GetCapture(), wnd->grid);
  EXPECT_EQ(wnd->activeRow, 1);  // the press moved it; the edit line follows on release
  DWORD logs = UndoLogs();
  SendMessage(wnd->grid, WM_KEYDOWN, VK_DOWN, 1);
  SendMessage(wnd->grid, WM_CHAR, '7', 1);
  EXPECT_EQ(wnd->activeRow, 1);
  EXPECT_EQ(wnd->doc->flags & kGridEditFocus, 0);
  EXPECT_EQ(UndoLogs(), logs);
  ZrTestPostMouse(wnd->grid, WM_LBUTTONUP, x, y, 0);
  Pump();
  EXPECT_EQ(GetCapture(), nullptr);
  SendMessage(wnd->grid, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(Text(wnd->indicator), "B:3");
}

}  // namespace
