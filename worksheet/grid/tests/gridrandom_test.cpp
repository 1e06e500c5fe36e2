// Random sequences of keys, clicks, holds, timer firings and Esc on a live
// worksheet window: at most 20 marks, each normalised, the active cell in
// the sheet, and the window's picture the same as a repaint from scratch;
// and the same picture after scrolls by a row or a column, whose pixels
// move and whose uncovered strip is painted.

#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "grid/gridwnd.h"
#include "tests/sheetwindow.h"
#include "win/test.h"

namespace {

class GridRandom : public SheetWindow {
 public:
  void SetUp() override {
    SheetWindow::SetUp();
    for (LONG r = 0; r < 30; r += 3) Set(r, r % 5, static_cast<float>(r));
  }
  void TearDown() override {
    ZrTestSetClockAutoAdvance(1);
    SheetWindow::TearDown();
  }
  static void Pump() {
    MSG m;
    for (int i = 0; i < 20000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // Every `step`th pixel of every `step`th row of the grid window.
  std::vector<COLORREF> Picture(int step = 2) {
    Pump();
    HBITMAP picture = ZrTestWindowPicture(wnd->grid);
    BITMAP info;
    GetObject(picture, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < info.bmHeight; y += step)
      for (int x = 0; x < info.bmWidth; x += step) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    return pixels;
  }
};

TEST_F(GridRandom, SequencesKeepTheMarksAndThePicture) {
  ZrTestSetClockAutoAdvance(0);
  std::mt19937 random(2323);
  const UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE, VK_ESCAPE, VK_TAB, VK_HOME, VK_NEXT};
  const int cw = gWks.metrics.digitWidth > 0 ? gWks.metrics.digitWidth : 1;
  int marked = 0, maxMarks = 0;
  for (int step = 0; step < 400; ++step) {
    HWND grid = wnd->grid;
    switch (random() % 5) {
      case 0:
      case 1: {
        UINT mods = random() % 3 == 0 ? MK_SHIFT : random() % 4 == 0 ? MK_CONTROL : 0;
        ZrTestPostKey(grid, keys[random() % (sizeof keys / sizeof keys[0])], mods);
        break;
      }
      case 2: {  // a click, perhaps with Ctrl or Shift, perhaps on a header
        int x = static_cast<int>(random() % 560), y = static_cast<int>(wnd->rowHeight + random() % 300);
        UINT mods = random() % 8 != 0 ? MK_CONTROL : random() % 2 == 0 ? MK_SHIFT : 0;  // mostly adding marks
        ZrTestPostMouse(grid, WM_LBUTTONDOWN, x, y, mods);
        Pump();
        ZrTestPostMouse(grid, WM_LBUTTONUP, x, y, 0);
        break;
      }
      case 3: {  // a hold that marks
        int x = static_cast<int>(5 * cw + random() % 500), y = static_cast<int>(3 * wnd->rowHeight + random() % 250);
        ZrTestPostMouse(grid, WM_LBUTTONDOWN, x, y, 0);
        Pump();
        ZrTestAdvanceClock(200);
        Pump();
        ZrTestPostMouse(grid, WM_MOUSEMOVE, x + static_cast<int>(random() % 200), y + static_cast<int>(random() % 100),
                        MK_LBUTTON);
        Pump();
        ZrTestPostMouse(grid, WM_LBUTTONUP, x, y, 0);
        break;
      }
      case 4:
        ZrTestPostKey(grid, VK_SHIFT, 0);  // a release of Shift
        break;
    }
    Pump();
    ASSERT_TRUE(IsLiveWnd(wnd));
    ASSERT_LE(wnd->markCount, 20) << step;
    ASSERT_GE(wnd->markCount, 0) << step;
    marked += wnd->markCount > 0;
    maxMarks = std::max<int>(maxMarks, wnd->markCount);
    for (LONG i = 0; i < wnd->markCount; ++i) {
      const CellRect &m = wnd->marks[i];
      ASSERT_LE(m.firstColumn, m.lastColumn) << step;
      ASSERT_LE(m.firstRow, m.lastRow) << step;
      ASSERT_GE(m.firstColumn, 0);
      ASSERT_LE(m.lastColumn, 255);
      ASSERT_GE(m.firstRow, 0);
      ASSERT_LE(m.lastRow, WKS_LASTROW);
    }
    ASSERT_GE(wnd->activeRow, 0);
    ASSERT_LE(wnd->activeRow, WKS_LASTROW);
    ASSERT_GE(wnd->activeColumn, 0);
    ASSERT_LE(wnd->activeColumn, 255);
    if (step % 20 == 19) {
      std::vector<COLORREF> now = Picture();
      InvalidateRect(wnd->grid, nullptr, TRUE);
      UpdateWindow(wnd->grid);
      ASSERT_EQ(Picture(), now) << "the picture drifted from a repaint by step " << step;
    }
  }
  EXPECT_GT(marked, 40);  // the sequence did make marks
  // Ctrl+clicks past the limit: the count stops at 20.
  for (int i = 0; i < 30; ++i) {
    int x = static_cast<int>(5 * cw + random() % 500), y = static_cast<int>(3 * wnd->rowHeight + random() % 250);
    ZrTestPostMouse(wnd->grid, WM_LBUTTONDOWN, x, y, MK_CONTROL);
    Pump();
    ZrTestPostMouse(wnd->grid, WM_LBUTTONUP, x, y, 0);
    Pump();
    ASSERT_LE(wnd->markCount, 20);
  }
  EXPECT_EQ(wnd->markCount, 20);
  printf("steps with marks %d, most marks %d\n", marked, maxMarks);
}

TEST_F(GridRandom, ScrollsByARowOrAColumnLeaveThePictureOfARepaint) {
  for (LONG r = 0; r < 60; ++r) Set(r, (r * 7) % 9, static_cast<float>(r) / 3.0f);
  Pump();
  struct Step {
    const char *what;
    UINT message;
    WPARAM code;
  } steps[] = {
      {"a row down", WM_VSCROLL, SB_LINEDOWN},    {"another row down", WM_VSCROLL, SB_LINEDOWN},
      {"a row up", WM_VSCROLL, SB_LINEUP},        {"a column right", WM_HSCROLL, SB_LINEDOWN},
      {"another column right", WM_HSCROLL, SB_LINEDOWN}, {"a column left", WM_HSCROLL, SB_LINEUP},
      {"a row up to the top", WM_VSCROLL, SB_LINEUP},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    ZrTestTraceGdi(TRUE);
    SendMessage(window, s.message, s.code, 0);
    Pump();
    int moves = 0;
    for (int i = 0; i < ZrTestGdiCallCount(); ++i) moves += strcmp(ZrTestGdiCall(i)->name, "ScrollDC") == 0;
    ZrTestTraceGdi(FALSE);
    EXPECT_EQ(moves, 1) << "the pixels were not moved";
    std::vector<COLORREF> scrolled = Picture(1);
    InvalidateRect(wnd->grid, nullptr, TRUE);
    UpdateWindow(wnd->grid);
    std::vector<COLORREF> repainted = Picture(1);
    ASSERT_EQ(scrolled.size(), repainted.size());
    size_t differ = 0;
    for (size_t i = 0; i < scrolled.size(); ++i) differ += scrolled[i] != repainted[i];
    EXPECT_EQ(differ, 0u) << "pixels unlike a repaint";
  }
}

}  // namespace
