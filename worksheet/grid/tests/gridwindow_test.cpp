// Worksheet windows through the host's table: a frame that records the
// host notifications, an MDI client, and the library loaded by name.

#include <float.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/wkshost.h"
#include "win/test.h"

namespace {

constexpr const char *kFonts = "/usr/share/fonts/truetype/dejavu";

class GridWindow : public ::testing::Test {
 public:
  void SetUp() override {
    ZrTestSetFontDirectory(kFonts);
    frame_ = std::make_unique<HostFrame>();
    ws_ = std::make_unique<Worksheet>(host_, 1, "ZRWKS32.DLL", frame_->frame, frame_->client);
    ASSERT_TRUE(ws_->opened);
    t = &ws_->table;
  }
  void TearDown() override {
    ws_.reset();
    frame_.reset();
  }
  int Locks(HWKS doc) {
    int n = t->wksLock(doc);
    if (n < 0) return -1;
    t->wksUnlock(doc);
    return n - 1;
  }
  static std::pair<int, int> Range(HWND w, int bar) {
    int lo = -1, hi = -1;
    GetScrollRange(w, bar, &lo, &hi);
    return {lo, hi};
  }
  static std::string Text(HWND w) {
    char buffer[256] = "";
    GetWindowText(w, buffer, sizeof buffer);
    return buffer;
  }

  zrtest::RecordingHost host_;
  std::unique_ptr<HostFrame> frame_;
  std::unique_ptr<Worksheet> ws_;
  WKS_TABLE *t = nullptr;
};

TEST_F(GridWindow, CreateAndDestroyTellTheHostAndMoveLocks) {
  HWKS doc = t->wksCreate(1);
  ASSERT_EQ(Locks(doc), 1);
  HWND window = t->wksCreateWindow(doc, nullptr, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Locks(doc), 2);
  auto created = HostFrame::Of(WKSM_WINDOWCREATED);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].wParam, reinterpret_cast<WPARAM>(doc));
  EXPECT_EQ(created[0].lParam, reinterpret_cast<LPARAM>(window));
  EXPECT_EQ(Text(window), "Sheet1");
  EXPECT_EQ(Range(window, SB_VERT), std::make_pair(0, 19));
  EXPECT_EQ(Range(window, SB_HORZ), std::make_pair(0, 19));
  HWND grid = GetDlgItem(window, 3080);
  ASSERT_NE(grid, nullptr);
  EXPECT_NE(GetDlgItem(grid, 3081), nullptr);
  EXPECT_EQ(Text(GetDlgItem(grid, 3082)), "A:1");

  EXPECT_EQ(t->wksDestroyWindow(window), 1);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Locks(doc), 1);  // the window's lock went with it, and no other
  auto destroyed = HostFrame::Of(WKSM_WINDOWDESTROYED);
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(destroyed[0].wParam, reinterpret_cast<WPARAM>(doc));
  EXPECT_EQ(destroyed[0].lParam, reinterpret_cast<LPARAM>(window));
  EXPECT_EQ(t->wksDestroyWindow(window), 0);  // a dead window is refused
  EXPECT_EQ(t->wksDestroy(doc), 0);
}

TEST_F(GridWindow, DestroyingTheDocumentTakesItsWindows) {
  HWKS doc = t->wksCreate(1);
  HWND a = t->wksCreateWindow(doc, nullptr, 0), b = t->wksCreateWindow(doc, nullptr, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Locks(doc), 3);
  EXPECT_EQ(t->wksDestroy(doc), 2);
  EXPECT_EQ(t->wksDestroy(doc), 1);
  EXPECT_EQ(t->wksDestroy(doc), 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(HostFrame::Of(WKSM_WINDOWDESTROYED).size(), 2u);
}

TEST_F(GridWindow, ActivationPostsTheMenuAndSendsTheState) {
  HWKS doc = t->wksCreate(1);
  HWND a = t->wksCreateWindow(doc, nullptr, 0);
  Pump();
  auto activations = HostFrame::Of(WKSM_ACTIVATION);
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(activations.back().wParam, 1u);
  EXPECT_EQ(activations.back().lParam, reinterpret_cast<LPARAM>(a));
  auto menus = HostFrame::Of(WKSM_MENU);
  ASSERT_FALSE(menus.empty());
  EXPECT_EQ(menus.back().lParam, 102);
  EXPECT_EQ(menus.back().wParam, reinterpret_cast<WPARAM>(ws_->module));
  HostFrame::Messages().clear();
  t->wksDestroyWindow(a);  // the last one goes: the host's own menu comes back
  Pump();
  menus = HostFrame::Of(WKSM_MENU);
  ASSERT_FALSE(menus.empty());
  EXPECT_EQ(menus.back().wParam, 1u);
  EXPECT_EQ(menus.back().lParam, 0);
  t->wksDestroy(doc);
}

TEST_F(GridWindow, ScrollBarsFollowTheDocumentAndTheScrolls) {
  HWKS doc = t->wksCreate(1);
  ASSERT_EQ(ws_->SetNumber(doc, 5000, 0, 1.0f), 1);
  ASSERT_EQ(ws_->SetNumber(doc, 0, 30, 2.0f), 1);
  HWND window = t->wksCreateWindow(doc, nullptr, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Range(window, SB_VERT), std::make_pair(0, 1000));
  EXPECT_EQ(Range(window, SB_HORZ), std::make_pair(0, 30));
  SendMessage(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 250), 0);
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 250);  // first row 1,250 of 5,000
  SendMessage(window, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 249);  // 1,249 x 1000 / 5000
  SendMessage(window, WM_HSCROLL, SB_LINEDOWN, 0);
  SendMessage(window, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(GetScrollPos(window, SB_HORZ), 2);
  Pump();

  // Another document in the window: the view goes back to A1.
  HWKS other = t->wksCreate(1);
  EXPECT_EQ(t->wksAssociate(window, other), 1);
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
  EXPECT_EQ(GetScrollPos(window, SB_HORZ), 0);
  EXPECT_EQ(Range(window, SB_VERT), std::make_pair(0, 19));
  EXPECT_EQ(Text(window), "Sheet2");
  EXPECT_EQ(Locks(doc), 1);
  EXPECT_EQ(Locks(other), 2);
  t->wksDestroyWindow(window);
  EXPECT_EQ(Locks(other), 1);
  t->wksDestroy(doc);
  t->wksDestroy(other);
}

TEST_F(GridWindow, PaintsTheDocumentsCells) {
  HWKS doc = t->wksCreate(1);
  ws_->SetNumber(doc, 0, 0, 12.5f);
  ws_->SetText(doc, 1, 1, "words");
  HWND window = t->wksCreateWindow(doc, nullptr, 0);
  ASSERT_NE(window, nullptr);
  HWND grid = GetDlgItem(window, 3080);
  ZrTestTraceGdi(TRUE);
  InvalidateRect(grid, nullptr, TRUE);
  UpdateWindow(grid);
  std::vector<std::string> texts;
  for (int i = 0; i < ZrTestGdiCallCount(); ++i)
    if (strcmp(ZrTestGdiCall(i)->name, "TextOut") == 0) texts.push_back(ZrTestGdiCall(i)->text);
  ZrTestTraceGdi(FALSE);
  auto has = [&](const char *s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
  EXPECT_TRUE(has("12.5"));
  EXPECT_TRUE(has("words"));
  EXPECT_TRUE(has("A"));
  EXPECT_TRUE(has("1"));
  HBITMAP picture = ZrTestWindowPicture(window);
  ASSERT_NE(picture, nullptr);
  DeleteObject(picture);
  t->wksDestroyWindow(window);
  t->wksDestroy(doc);
}

TEST_F(GridWindow, TheHostMayDestroyTheWindowInsideItsNotifications) {
  HWKS doc = t->wksCreate(1);
  HostFrame::Hook() = [&](const HostFrame::Message &m) {
    if (m.message == WKSM_WINDOWCREATED) t->wksDestroyWindow(reinterpret_cast<HWND>(m.lParam));
  };
  HWND window = t->wksCreateWindow(doc, nullptr, 0);
  HostFrame::Hook() = nullptr;
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(Locks(doc), 1);
  EXPECT_EQ(HostFrame::Of(WKSM_WINDOWDESTROYED).size(), 1u);

  // The document destroyed from inside the window's destruction notice.
  window = t->wksCreateWindow(doc, nullptr, 0);
  ASSERT_NE(window, nullptr);
  HostFrame::Hook() = [&](const HostFrame::Message &m) {
    if (m.message == WKSM_WINDOWDESTROYED) t->wksDestroy(reinterpret_cast<HWKS>(m.wParam));
  };
  EXPECT_EQ(t->wksDestroyWindow(window), 1);
  HostFrame::Hook() = nullptr;
  EXPECT_EQ(Locks(doc), -1);  // gone
  Pump();
}

// Keys and typed text played into a window; the cells, the active cell and
// the marks read back through the table and the window's own texts.
class GridInput : public GridWindow {
 public:
  void SetUp() override {
    GridWindow::SetUp();
    doc = t->wksCreate(1);
    RECT place = {0, 0, 590, 390};
    window = t->wksCreateWindow(doc, &place, 0);
    ASSERT_NE(window, nullptr);
    grid = GetDlgItem(window, 3080);
    edit = GetDlgItem(grid, 3081);
    indicator = GetDlgItem(grid, 3082);
    Pump();
  }
  void TearDown() override {
    if (IsWindow(window)) t->wksDestroyWindow(window);
    t->wksDestroy(doc);
    GridWindow::TearDown();
  }
  // Each character to the window that has the focus when it is typed.
  void Type(const char *text) {
    for (const char *p = text; *p; ++p) {
      char one[2] = {*p, 0};
      ZrTestPostChars(GetFocus() ? GetFocus() : grid, one);
      Pump();
    }
  }
  void Key(UINT vk, UINT modifiers = 0) {
    ZrTestPostKey(GetFocus() ? GetFocus() : grid, vk, modifiers);
    Pump();
  }
  std::string Cell(LONG row, LONG column) {
    char buffer[64] = "";
    int kind = t->wksGetCell(doc, row, column, buffer, sizeof buffer);
    if (kind == WKS_NUMBER) {
      float v;
      memcpy(&v, buffer, sizeof v);
      return "n:" + std::to_string(v);
    }
    return kind == WKS_TEXT ? "t:" + std::string(buffer) : "empty";
  }
  HWKS doc = nullptr;
  HWND window = nullptr, grid = nullptr, edit = nullptr, indicator = nullptr;
};

TEST_F(GridInput, TypingStoresCells) {
  Type("12");
  EXPECT_EQ(Text(edit), "12");
  Key(VK_RETURN);
  EXPECT_EQ(Cell(0, 0), "n:12.000000");
  EXPECT_EQ(Text(indicator), "A:1");  // Enter stores and stays
  EXPECT_EQ(GetFocus(), grid);
  Type("7");
  Key(VK_TAB);
  EXPECT_EQ(Cell(0, 0), "n:7.000000");
  EXPECT_EQ(Text(indicator), "B:1");  // Tab stores and moves right
  Type("'12");
  Key(VK_RETURN);
  EXPECT_EQ(Cell(0, 1), "t:12");
  EXPECT_EQ(Text(edit), "'12");  // shown quoted, so storing it again keeps a text
  Key(VK_RIGHT);
  Type("'abc");
  Key(VK_RETURN);
  EXPECT_EQ(Cell(0, 2), "t:'abc");
  Key(VK_RIGHT);
  Type("-");
  Key(VK_RETURN);
  EXPECT_EQ(Cell(0, 3), "n:0.000000");
  // Backspace, then Enter, clears the cell.
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_LEFT);
  EXPECT_EQ(Text(indicator), "A:1");
  Key(VK_BACK);
  Key(VK_RETURN);
  EXPECT_EQ(Cell(0, 0), "empty");
}

TEST_F(GridInput, ATooLargeNumberIsRefused) {
  Type("5");
  Key(VK_RETURN);
  host_.Clear();
  Type("1e39");
  Key(VK_RETURN);
  EXPECT_EQ(Cell(0, 0), "n:5.000000");
  ASSERT_FALSE(host_.Texts().empty());
  EXPECT_EQ(host_.Texts().back().text, "Number is too large!");
}

// A typed number is a cell's when its nearest float, as strtof reads the
// text, is finite: FLT_MAX up to the halfway point between it and 2^128,
// also for a decimal just below that point whose double rounds up onto
// it; from the point on it is refused.
TEST_F(GridInput, NumbersThatRoundToTheLargestFloatAreStored) {
  const struct Case {
    const char *typed;
    bool stored;
  } cases[] = {
      {"3.4028235E+38", true},
      {"-3.4028235E+38", true},
      {"3.4028234663852886e38", true},
      {"3.4028235677973362e38", true},                     // the double just below the halfway point
      {"3.4028235677973365e38", true},                     // its double is the halfway point; the decimal lies below it
      {"340282356779733661637539395458142568448", false},  // the halfway point itself
      {"3.4028235677973370e38", false},
      {"-3.4028235677973370e38", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    Type("5");
    Key(VK_RETURN);
    Key(VK_UP);
    host_.Clear();
    Type(c.typed);
    Key(VK_RETURN);
    Key(VK_UP);
    float v = 0;
    ASSERT_EQ(t->wksGetCell(doc, 0, 0, &v, sizeof v), WKS_NUMBER);
    if (c.stored) {
      EXPECT_EQ(v, c.typed[0] == '-' ? -FLT_MAX : FLT_MAX);
      EXPECT_TRUE(host_.Texts().empty());
    } else {
      EXPECT_EQ(v, 5.0f);
      ASSERT_FALSE(host_.Texts().empty());
      EXPECT_EQ(host_.Texts().back().text, "Number is too large!");
    }
  }
}

TEST_F(GridInput, MovesAndMarksFromTheKeyboard) {
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(Text(indicator), "A:3");
  SendMessage(grid, WM_KEYDOWN, VK_UP, 5);  // a repeat count of 5 stops at row 1
  EXPECT_EQ(Text(indicator), "A:1");
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
  for (int i = 0; i < 3; ++i) Key(VK_RIGHT, MK_SHIFT);
  EXPECT_EQ(Text(indicator), "A:1");  // the active cell stays while Shift extends
  Key(VK_RIGHT);
  EXPECT_EQ(Text(indicator), "B:1");
  HostFrame::Messages().clear();
  Key(VK_ESCAPE);
  Key(VK_END);
  Key(VK_HOME);
  EXPECT_EQ(Text(indicator), "B:1");
}

TEST_F(GridInput, EscRestoresTheEditLine) {
  Type("5");
  Key(VK_RETURN);
  Type("99");
  Key(VK_ESCAPE);
  EXPECT_EQ(Text(edit), "5");
  EXPECT_EQ(Cell(0, 0), "n:5.000000");
  EXPECT_EQ(GetFocus(), grid);
}

TEST_F(GridInput, AFullEditLineBeeps) {
  Type(std::string(255, 'x').c_str());
  int beeps = ZrTestBeepCount();
  Type("y");
  EXPECT_EQ(ZrTestBeepCount(), beeps + 1);
  EXPECT_EQ(Text(edit), std::string(255, 'x'));
  Key(VK_RETURN);
  EXPECT_EQ(Cell(0, 0).size(), 2u + 63u);  // stored whole; read back cut to the buffer
}

// The host may close the window, or destroy the document, from inside the
// notice of a commit or from inside the "Number is too large!" report; the
// grid stops there.
TEST_F(GridInput, TheHostMayCloseTheWindowInsideACommitsNotices) {
  HostFrame::Hook() = [&](const HostFrame::Message &m) {
    if (m.message == WKSM_CELLSCHANGED) t->wksDestroyWindow(window);
  };
  Type("5");
  Key(VK_TAB);  // the commit's notice closes the window before the move
  HostFrame::Hook() = nullptr;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Cell(0, 0), "n:5.000000");
  EXPECT_EQ(Locks(doc), 1);
  Pump();

  window = t->wksCreateWindow(doc, nullptr, 0);
  ASSERT_NE(window, nullptr);
  grid = GetDlgItem(window, 3080);
  Pump();
  host_.answer = [&](const MessageRecord &record, int phase) {
    if (phase == 2 && record.id == 10007) t->wksDestroyWindow(window);
    return phase == 1 ? 1 : 0;
  };
  Type("1e39");
  Key(VK_DOWN);
  host_.answer = nullptr;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Cell(0, 0), "n:5.000000");
  Pump();

  // The document itself, from inside the notice of the commit.
  window = t->wksCreateWindow(doc, nullptr, 0);
  ASSERT_NE(window, nullptr);
  grid = GetDlgItem(window, 3080);
  Pump();
  HostFrame::Hook() = [&](const HostFrame::Message &m) {
    if (m.message != WKSM_CELLSCHANGED) return;
    HWKS gone = reinterpret_cast<HWKS>(m.wParam);
    while (t->wksDestroy(gone) > 0) {
    }
  };
  Type("6");
  Key(VK_RETURN);
  HostFrame::Hook() = nullptr;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Locks(doc), -1);
  doc = t->wksCreate(1);  // for the fixture to destroy
  Pump();
}

// The mouse, at pixel positions worked out from the system font as the
// library measures it: row height h (the header row from h to 2h), columns
// of 10 digit widths from edge 0 at 3.5 digit widths.
class GridMouse : public GridInput {
 public:
  void SetUp() override {
    GridInput::SetUp();
    HDC dc = GetDC(frame_->client);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SIZE size;
    GetTextExtentPoint(dc, "8", 1, &size);
    ReleaseDC(frame_->client, dc);
    h = tm.tmHeight + 3;
    cw = size.cx;
    edge0 = 4 * cw - cw / 2;
  }
  int X(int column) const { return edge0 + column * 10 * cw + 5 * cw; }
  int Y(int row) const { return h + (row + 1) * h + h / 2; }
  int Edge(int column) const { return edge0 + (column + 1) * 10 * cw; }
  // Through the scripted user, so that the cursor stands where the mouse is.
  void Down(int x, int y, UINT keys = 0) {
    ZrTestPostMouse(grid, WM_LBUTTONDOWN, x, y, keys);
    Pump();
  }
  void Up(int x, int y) {
    ZrTestPostMouse(grid, WM_LBUTTONUP, x, y, 0);
    Pump();
  }
  void Move(int x, int y) {
    ZrTestPostMouse(grid, WM_MOUSEMOVE, x, y, MK_LBUTTON);
    Pump();
  }
  COLORREF Pixel(int x, int y) {
    Pump();
    HBITMAP picture = ZrTestWindowPicture(grid);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    return c;
  }
  int h = 1, cw = 1, edge0 = 0;
};

TEST_F(GridMouse, AClickMovesAHeldPressMarks) {
  ZrTestSetClockAutoAdvance(0);
  Down(X(2), Y(2));
  Up(X(2), Y(2));
  EXPECT_EQ(Text(indicator), "C:3");
  EXPECT_EQ(Pixel(X(3), Y(3)), RGB(255, 255, 255));
  // Held past 200 ms the press starts a mark, which follows the mouse.
  Down(X(1), Y(1));
  ZrTestAdvanceClock(200);
  Pump();
  Move(X(3), Y(3));
  Up(X(3), Y(3));
  EXPECT_EQ(Text(indicator), "B:2");
  EXPECT_EQ(Pixel(X(2), Y(2) + 2), RGB(0, 0, 0));  // inside B2:D4, inverted
  EXPECT_EQ(Pixel(X(4), Y(2) + 2), RGB(255, 255, 255));
  // A plain click drops the marks.
  Down(X(4), Y(5));
  Up(X(4), Y(5));
  EXPECT_EQ(Pixel(X(2), Y(2) + 2), RGB(255, 255, 255));
  EXPECT_EQ(Text(indicator), "E:6");
  ZrTestSetClockAutoAdvance(1);
}

TEST_F(GridMouse, HeadersMarkRowsColumnsAndTheSheet) {
  Down(X(2), h + h / 2);  // the header of C
  Up(X(2), h + h / 2);
  EXPECT_EQ(Pixel(X(2), Y(6)), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(X(3), Y(6)), RGB(255, 255, 255));
  Down(2, 2 * h + h / 2, MK_CONTROL);  // Ctrl: row 1 added
  Up(2, 2 * h + h / 2);
  EXPECT_EQ(Pixel(X(4), Y(0) + 2), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(X(2), Y(0) + 2), RGB(0, 0, 0));  // in both marks: inverted once
}

TEST_F(GridMouse, DraggingAnEdgeSetsTheWidth) {
  // Column A's right edge dragged to less than half a character: hidden, and
  // the active cell moves on to B.
  Move(Edge(0), h + h / 2);
  HostFrame::Messages().clear();
  Down(Edge(0), h + h / 2);
  Move(edge0 + cw / 4, h + h / 2);
  Up(edge0 + cw / 4, h + h / 2);
  EXPECT_EQ(Text(indicator), "B:1");
  EXPECT_FALSE(HostFrame::Of(WKSM_CELLSCHANGED).empty());
  // Now B starts at edge 0; dragged out to 130 characters it takes 120.
  Move(edge0 + 10 * cw, h + h / 2);
  Down(edge0 + 10 * cw, h + h / 2);
  Up(edge0 + 130 * cw + cw / 2, h + h / 2);
  Down(X(2), Y(0));  // far right of B's old place, but still inside B
  Up(X(2), Y(0));
  EXPECT_EQ(Text(indicator), "B:1");
}

// A mark dragged below the window scrolls one row for each mouse move; the
// grid provokes the next move itself, and the platform delivers it once
// the clock has moved on, so each step of the clock is one row.
TEST_F(GridMouse, AMarkDraggedPastTheEdgeScrollsOneRowPerStep) {
  ZrTestSetClockAutoAdvance(0);
  ASSERT_EQ(ws_->SetNumber(doc, 500, 0, 1.0f), 1);  // so that the thumb shows the first row
  RECT client;
  GetClientRect(grid, &client);
  Down(X(1), Y(1), MK_CONTROL);  // Ctrl: the mark begins at once
  Move(X(1), client.bottom + 20);
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 1);
  Pump();
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 1);  // nothing more until the clock moves
  for (int step = 2; step <= 5; ++step) {
    ZrTestAdvanceClock(10);
    Pump();
    EXPECT_EQ(GetScrollPos(window, SB_VERT), step);
  }
  Up(X(1), client.bottom + 20);
  ZrTestAdvanceClock(10);
  Pump();
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 5);  // released: the scrolling stops
  EXPECT_EQ(Text(indicator), "B:2");
  // The mark reaches from B2 (now above the view) down the visible rows of B.
  EXPECT_EQ(Pixel(X(1), Y(0) + 2), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(X(1), Y(6) + 2), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(X(2), Y(6) + 2), RGB(255, 255, 255));

  // To the right: one column for each step.
  Down(X(0), Y(0), MK_CONTROL);
  Move(client.right + 20, Y(0));
  EXPECT_EQ(GetScrollPos(window, SB_HORZ), 1);
  ZrTestAdvanceClock(10);
  Pump();
  EXPECT_EQ(GetScrollPos(window, SB_HORZ), 2);
  Up(client.right + 20, Y(0));
  ZrTestAdvanceClock(10);
  Pump();
  EXPECT_EQ(GetScrollPos(window, SB_HORZ), 2);
  ZrTestSetClockAutoAdvance(1);
}

// A width drag's notice may destroy the document, and with it the window.
TEST_F(GridMouse, TheHostMayDestroyTheDocumentInsideAWidthDragsNotice) {
  HostFrame::Hook() = [&](const HostFrame::Message &m) {
    if (m.message != WKSM_CELLSCHANGED) return;
    HWKS gone = reinterpret_cast<HWKS>(m.wParam);
    while (t->wksDestroy(gone) > 0) {
    }
  };
  Move(Edge(0), h + h / 2);
  Down(Edge(0), h + h / 2);
  Up(Edge(0) + 3 * cw, h + h / 2);
  HostFrame::Hook() = nullptr;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Locks(doc), -1);
  doc = t->wksCreate(1);
  Pump();
}

}  // namespace
