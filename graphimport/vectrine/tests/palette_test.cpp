// The pen palette control "ZR_Palette" in a window of fixed client size
// whose parent records the notifications: scrolling and selection, keys,
// hit tests, painting.

#include <gtest/gtest.h>

#include <vector>

#include "vcthost.h"

using namespace vcttest;

namespace {

struct Note {
  WPARAM code;
  LPARAM value;
  RECT rect;
  LONG cell;
};

std::vector<Note> *gNotes = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 101 && gNotes) {
    Note n{wParam, lParam, {}, -1};
    if (wParam == 100) {
      struct Draw {
        HWND window;
        HDC dc;
        RECT rect;
        LONG cell;
      };
      auto *d = static_cast<Draw *>(GlobalLock(reinterpret_cast<HGLOBAL>(lParam)));
      if (d) {
        n.rect = d->rect;
        n.cell = d->cell;
        GlobalUnlock(reinterpret_cast<HGLOBAL>(lParam));
      }
    }
    gNotes->push_back(n);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vct.ok());
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "VctTestParent";
    RegisterClass(&wc);
    parent = CreateWindowEx(0, "VctTestParent", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                            nullptr, nullptr);
    // Client 201 x 101: ten rows of 10 pixels, two columns of 100.
    palette = CreateWindowEx(0, "ZR_Palette", "", WS_CHILD | WS_VISIBLE, 0, 0, 201, 101, parent,
                             reinterpret_cast<HMENU>(101), vct.lib.module, nullptr);
    ASSERT_NE(palette, nullptr);
    RECT r;
    GetClientRect(palette, &r);
    ASSERT_EQ(r.right, 201);
    ASSERT_EQ(r.bottom, 101);
    Shape(10, 2, 32);
    gNotes = &notes;
  }
  void TearDown() override {
    gNotes = nullptr;
    DestroyWindow(parent);
  }
  void Shape(int rows, int columns, int count) {
    SendMessage(palette, WM_USER, 0, MAKELPARAM(rows, columns));
    SendMessage(palette, WM_USER + 1, static_cast<WPARAM>(count), 0);
  }
  int Selection() { return static_cast<int>(SendMessage(palette, WM_USER + 4, 0, 0)); }
  void Select(int cell) { SendMessage(palette, WM_USER + 3, static_cast<WPARAM>(cell), 0); }
  int Top() { return GetScrollPos(palette, SB_VERT); }
  void Click(UINT message, int x, int y) { SendMessage(palette, message, 0, MAKELPARAM(x, y)); }

  VctHost vct;
  HWND parent = nullptr, palette = nullptr;
  std::vector<Note> notes;
};

TEST_F(Palette, ScrollRangeAndSelection) {
  int low = -1, high = -1;
  GetScrollRange(palette, SB_VERT, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 15);
  EXPECT_EQ(SendMessage(palette, WM_USER + 2, 0, 0), 32);
  EXPECT_EQ(Selection(), -1);
  Select(31);
  EXPECT_EQ(Selection(), 31);
  EXPECT_EQ(Top(), 6);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().code, 101u);
  EXPECT_EQ(notes.back().value, 31);
  Select(2);
  EXPECT_EQ(Top(), 1);
  // Outside the cells nothing changes.
  Select(32);
  EXPECT_EQ(Selection(), 2);
  // A count below the selection selects the last cell.
  Select(20);
  SendMessage(palette, WM_USER + 1, 10, 0);
  EXPECT_EQ(Selection(), 9);
  GetScrollRange(palette, SB_VERT, &low, &high);
  EXPECT_EQ(high, 0);
  // No cells: nothing to select.
  SendMessage(palette, WM_USER + 1, 0, 0);
  EXPECT_EQ(Selection(), -1);
  Select(3);
  EXPECT_EQ(Selection(), -1);
  // A shape of no rows or no columns is refused.
  Shape(0, 2, 32);
  Shape(10, 0, 32);
  GetScrollRange(palette, SB_VERT, &low, &high);
  EXPECT_EQ(high, 15);
  EXPECT_EQ(SendMessage(palette, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(Palette, Keys) {
  struct Row {
    int count, from;
    UINT key;
    int to;
  } rows[] = {
      {32, 3, VK_NEXT, 23},  {32, 23, VK_NEXT, 31}, {32, 31, VK_NEXT, 31}, {32, 31, VK_PRIOR, 11},
      {32, 11, VK_PRIOR, 1}, {32, 1, VK_PRIOR, 1},  {32, 0, VK_LEFT, 0},   {32, 31, VK_RIGHT, 31},
      {32, 30, VK_DOWN, 30}, {32, 1, VK_UP, 1},     {32, 5, VK_LEFT, 4},   {32, 5, VK_UP, 3},
      {32, 5, VK_DOWN, 7},   {32, 5, VK_RIGHT, 6},  {31, 11, VK_NEXT, 29}, {31, 30, VK_NEXT, 30},
      {31, 29, VK_NEXT, 29},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::Message() << row.count << " cells, " << row.from << " key " << row.key);
    Shape(10, 2, row.count);
    Select(row.from);
    notes.clear();
    SendMessage(palette, WM_KEYDOWN, row.key, 0);
    EXPECT_EQ(Selection(), row.to);
    EXPECT_EQ(notes.empty(), row.to == row.from);
  }
  Select(4);
  notes.clear();
  SendMessage(palette, WM_KEYDOWN, VK_SPACE, 0);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, 102u);
  EXPECT_EQ(notes[0].value, 4);
}

TEST_F(Palette, HitTestsWhileScrolled) {
  Select(31);  // top row 6
  notes.clear();
  Click(WM_LBUTTONDOWN, 5, 5);
  EXPECT_EQ(Selection(), 12);
  Click(WM_LBUTTONDOWN, 150, 95);
  EXPECT_EQ(Selection(), 31);
  Click(WM_LBUTTONDOWN, 0, 0);  // the border
  EXPECT_EQ(Selection(), 31);
  notes.clear();
  Click(WM_LBUTTONDBLCLK, 150, 25);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, 102u);
  EXPECT_EQ(notes[0].value, 31);
  // Below the last row nothing is selected.
  Shape(10, 2, 5);
  Select(0);
  Click(WM_LBUTTONDOWN, 150, 45);
  EXPECT_EQ(Selection(), 0);
  Click(WM_LBUTTONDOWN, 150, 15);
  EXPECT_EQ(Selection(), 3);
  notes.clear();
  Click(WM_LBUTTONDBLCLK, 150, 45);
  EXPECT_TRUE(notes.empty());
}

TEST_F(Palette, PaintNotifiesEachVisibleCell) {
  Select(31);
  notes.clear();
  InvalidateRect(palette, nullptr, TRUE);
  UpdateWindow(palette);
  ASSERT_EQ(notes.size(), 22u);
  // The scroll bar takes its width from the client area.
  RECT client;
  GetClientRect(palette, &client);
  int width = (client.right - 1) / 2;
  EXPECT_EQ(notes.front().code, 103u);
  EXPECT_EQ(notes.back().code, 104u);
  for (int i = 0; i < 20; ++i) {
    const Note &n = notes[static_cast<size_t>(i) + 1];
    SCOPED_TRACE(i);
    EXPECT_EQ(n.code, 100u);
    EXPECT_EQ(n.cell, 12 + i);
    int row = i / 2, column = i % 2;
    EXPECT_EQ(n.rect.left, 1 + column * width);
    EXPECT_EQ(n.rect.right, n.rect.left + width - 1);
    EXPECT_EQ(n.rect.top, row * 10 + 1);
    EXPECT_EQ(n.rect.bottom, n.rect.top + 9);
  }
  // Only the cells in the region.
  notes.clear();
  RECT one{width + 1, 11, 2 * width, 20};
  InvalidateRect(palette, &one, TRUE);
  UpdateWindow(palette);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[1].cell, 15);
  // WM_USER+6 repaints one visible cell; a hidden one not at all.
  notes.clear();
  SendMessage(palette, WM_USER + 6, 14, 0);
  UpdateWindow(palette);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[1].cell, 14);
  notes.clear();
  SendMessage(palette, WM_USER + 6, 2, 0);
  UpdateWindow(palette);
  EXPECT_TRUE(notes.empty());
}

TEST_F(Palette, ScrollBar) {
  SendMessage(palette, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Top(), 1);
  SendMessage(palette, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(Top(), 11);
  SendMessage(palette, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Top(), 15);
  SendMessage(palette, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(Top(), 15);
  SendMessage(palette, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 3), 0);
  EXPECT_EQ(Top(), 15);
  SendMessage(palette, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3), 0);
  EXPECT_EQ(Top(), 3);
  SendMessage(palette, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Top(), 0);
  SendMessage(palette, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(Top(), 0);
  // A click in the top row after scrolling selects the cell drawn there.
  SendMessage(palette, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4), 0);
  Click(WM_LBUTTONDOWN, 5, 5);
  EXPECT_EQ(Selection(), 8);
}

}  // namespace
