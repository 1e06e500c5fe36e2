// Messages: sends, the posted queue and its filters, made-up paints and
// timers on the virtual clock, key translation, and nothing blocking.

#include "user_support.h"

using namespace usertest;

namespace {

class Messages : public UserTest {};

TEST_F(Messages, PostedMessagesComeInOrderThroughFilters) {
  HWND a = MakeWindow();
  HWND b = MakeWindow();
  HWND child = MakeWindow(a, 0, 0, 0, 5, 5, 1);
  PostMessage(a, WM_USER + 1, 1, 0);
  PostMessage(b, WM_USER + 2, 2, 0);
  PostMessage(child, WM_USER + 3, 3, 0);
  PostMessage(nullptr, WM_USER + 4, 4, 0);
  MSG m;
  // A window filter takes the window and its children.
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, child);
  EXPECT_FALSE(PeekMessage(&m, a, WM_USER, WM_USER + 10, PM_REMOVE));
  // A range filter.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 4, PM_REMOVE));
  EXPECT_EQ(m.wParam, 4u);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.hwnd, b);
  DispatchMessage(&m);
  EXPECT_EQ(Count(WM_USER + 2, b), 1);
  // Messages for a window that goes away are dropped.
  PostMessage(b, WM_USER + 9, 0, 0);
  DestroyWindow(b);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 100, PM_REMOVE));
}

TEST_F(Messages, GetMessageNeverBlocks) {
  MSG m;
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  PostQuitMessage(3);
  PostMessage(nullptr, WM_USER, 0, 0);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));  // posted messages come before the quit
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Messages, PaintsAreMadeUpForInvalidWindowsOnly) {
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Pump();
  EXPECT_EQ(ZrTestPaintCount(w), 1);  // shown: painted once
  Log().clear();
  EXPECT_EQ(Pump(), 0);
  RECT r{0, 0, 10, 10};
  InvalidateRect(w, &r, FALSE);
  PostMessage(w, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));  // posted messages first
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  RECT u;
  EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u.right, 10);
  DispatchMessage(&m);  // DefWindowProc validates
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(Pump(), 0);
  EXPECT_EQ(ZrTestPaintCount(w), 2);
  // A hidden window is not painted; UpdateWindow paints at once.
  HWND hidden = MakeWindow(nullptr, WS_POPUP);
  InvalidateRect(hidden, nullptr, TRUE);
  EXPECT_EQ(Pump(), 0);
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  EXPECT_EQ(ZrTestPaintCount(w), 3);
  EXPECT_EQ(Count(WM_ERASEBKGND, w), 1);  // the erasing invalidation, once painted
}

std::vector<std::pair<UINT_PTR, DWORD>> gFired;
void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD now) { gFired.emplace_back(id, now); }

TEST_F(Messages, TimersRunOnTheVirtualClock) {
  ZrTestSetClockAutoAdvance(0);
  ZrTestSetClock(1000);
  HWND w = MakeWindow();
  EXPECT_EQ(SetTimer(w, 7, 200, nullptr), 7u);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  ZrTestAdvanceClock(199);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  ZrTestAdvanceClock(1);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // started again
  // GetMessage moves the clock on to the next timer instead of waiting.
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(GetTickCount(), 1400u);
  EXPECT_TRUE(KillTimer(w, 7));
  EXPECT_FALSE(KillTimer(w, 7));
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  // A timer procedure is called by DispatchMessage; a window's timers die with it.
  gFired.clear();
  UINT_PTR id = SetTimer(nullptr, 0, 50, OnTimer);
  EXPECT_NE(id, 0u);
  ZrTestAdvanceClock(50);
  Pump();
  ASSERT_EQ(gFired.size(), 1u);
  EXPECT_EQ(gFired[0].first, id);
  KillTimer(nullptr, id);
  SetTimer(w, 1, 10, nullptr);
  DestroyWindow(w);
  ZrTestAdvanceClock(100);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

// Periods are kept within 10 ms and 0x7FFFFFFF ms, as Windows keeps them,
// so that a loop that empties the queue ends even while the clock moves on
// every read, and a huge period is not due at once.
TEST_F(Messages, TimerPeriodsAreKeptWithinTheirLimits) {
  HWND w = MakeWindow();
  MSG m;
  struct {
    UINT asked;
    DWORD firstAfter;  // ms until the first WM_TIMER
  } cases[] = {{0, 10}, {1, 10}, {9, 10}, {10, 10}, {0x80000000u, 0x7FFFFFFF}, {0xFFFFFFFFu, 0x7FFFFFFF}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.asked);
    ZrTestSetClockAutoAdvance(0);
    ZrTestSetClock(5000);
    ASSERT_EQ(SetTimer(w, 3, c.asked, nullptr), 3u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    ZrTestAdvanceClock(c.firstAfter - 1);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    ZrTestAdvanceClock(1);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    KillTimer(w, 3);
  }
  // The clock moves 1 ms on every read: emptying the queue ends.
  ZrTestSetClockAutoAdvance(1);
  SetTimer(w, 4, 1, nullptr);
  ZrTestAdvanceClock(10);
  int timers = 0;
  for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) timers += m.message == WM_TIMER;
  EXPECT_EQ(timers, 1);
  KillTimer(w, 4);
}

TEST_F(Messages, KeysAreTranslatedAndTracked) {
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Pump();
  Log().clear();
  ASSERT_TRUE(ZrTestPostKey(w, 'A', MK_SHIFT));
  ASSERT_TRUE(ZrTestPostKey(w, 'B', 0));
  ASSERT_TRUE(ZrTestPostKey(w, 'C', MK_CONTROL));
  ASSERT_TRUE(ZrTestPostKey(w, '1', MK_SHIFT));
  Pump();
  std::string chars;
  for (const Logged &l : Log())
    if (l.message == WM_CHAR) chars += static_cast<char>(l.wParam);
  EXPECT_EQ(chars, std::string("Ab\x03!"));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // released again
  // The state during the key is that of the messages taken so far.
  ZrTestPostKey(w, VK_F2, MK_SHIFT);
  MSG m;
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);  // Shift down
  PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);  // F2 down
  EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_F2));
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetKeyState(VK_F2), 0);
  Pump();
  // Alt makes system keys.
  Log().clear();
  ZrTestPostKey(w, 'X', 0x20);
  Pump();
  EXPECT_EQ(Count(WM_SYSKEYDOWN, w), 2);  // Alt and X
  EXPECT_EQ(Count(WM_SYSCHAR, w), 1);
}

TEST_F(Messages, InputToDisabledOrHiddenWindowsIsRefused) {
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = MakeWindow(w, WS_VISIBLE, 0, 0, 50, 50, 1);
  EnableWindow(w, FALSE);
  EXPECT_FALSE(ZrTestPostKey(child, 'A', 0));
  EXPECT_FALSE(ZrTestPostMouse(child, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON));
  EXPECT_EQ(ZrTestRefusedInputCount(), 2);
  EnableWindow(w, TRUE);
  ShowWindow(child, SW_HIDE);
  EXPECT_FALSE(ZrTestPostChars(child, "x"));
  ShowWindow(child, SW_SHOW);
  EXPECT_TRUE(ZrTestPostMouse(child, WM_LBUTTONDOWN, 3, 4, MK_LBUTTON));
  Pump();
  ASSERT_EQ(Count(WM_LBUTTONDOWN, child), 1);
  // The capture window takes the mouse, in its own coordinates.
  SetCapture(w);
  ZrTestPostMouse(child, WM_MOUSEMOVE, 3, 4, 0);
  Pump();
  EXPECT_EQ(Count(WM_MOUSEMOVE, child), 0);
  ASSERT_EQ(Count(WM_MOUSEMOVE, w), 1);
}

// SetCursorPos provokes one mouse move, even to where the cursor stands,
// for the capture window (else the window under the cursor) in its own
// coordinates; it waits for the clock to move on, so a pump ends.
TEST_F(Messages, SetCursorPosProvokesOneMouseMoveOnceTheClockMovesOn) {
  ZrTestSetClockAutoAdvance(0);
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
  HWND child = MakeWindow(w, WS_VISIBLE, 5, 6, 80, 60, 1);
  HWND other = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 20, 100, 100);
  Pump();
  POINT at{20, 30};
  ClientToScreen(child, &at);
  SetCursorPos(at.x, at.y);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));  // not before the clock moves
  ZrTestAdvanceClock(1);
  EXPECT_FALSE(PeekMessage(&m, other, 0, 0, PM_NOREMOVE));  // not for a window elsewhere
  ASSERT_TRUE(PeekMessage(&m, w, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, child);
  EXPECT_EQ(m.lParam, MAKELPARAM(20, 30));
  EXPECT_EQ(Pump(), 1);
  EXPECT_EQ(Count(WM_MOUSEMOVE, child), 1);
  ZrTestAdvanceClock(50);
  EXPECT_EQ(Pump(), 0);  // one move a call

  // With the capture, the capture window hears it: a window that answers
  // each move with another sees one move per step of the clock.
  SetCapture(w);
  Log().clear();
  for (int step = 0; step < 3; ++step) {
    GetCursorPos(&at);
    SetCursorPos(at.x, at.y);
    EXPECT_EQ(Pump(), 0);
    ZrTestAdvanceClock(10);
    EXPECT_EQ(Pump(), 1);
  }
  ASSERT_EQ(Count(WM_MOUSEMOVE, w), 3);
  POINT inW{20, 30};
  ClientToScreen(child, &inW);
  ScreenToClient(w, &inW);
  EXPECT_EQ(Log().back().lParam, MAKELPARAM(inW.x, inW.y));
  ReleaseCapture();

  // A move of the user's mouse takes its place, and a move over no window is lost.
  SetCursorPos(at.x, at.y);
  ZrTestPostMouse(child, WM_MOUSEMOVE, 2, 3, 0);
  ZrTestAdvanceClock(10);
  Log().clear();
  EXPECT_EQ(Pump(), 1);
  ASSERT_EQ(Count(WM_MOUSEMOVE, child), 1);
  for (const Logged &l : Log())
    if (l.message == WM_MOUSEMOVE) {
      EXPECT_EQ(l.lParam, MAKELPARAM(2, 3));
    }
  SetCursorPos(3000, 3000);
  ZrTestAdvanceClock(10);
  EXPECT_EQ(Pump(), 0);
  DestroyWindow(other);
  ZrTestSetClockAutoAdvance(1);
}

// The default handling of WM_SETCURSOR asks the parent first, and sets the
// class cursor of the window under the cursor, not the parent's own.
TEST_F(Messages, TheClassCursorIsThatOfTheWindowUnderTheCursor) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = Module();
  wc.hCursor = LoadCursor(nullptr, IDC_CROSS);
  wc.lpszClassName = "CursorParent";
  RegisterClass(&wc);
  wc.hCursor = nullptr;
  wc.lpszClassName = "CursorChild";
  RegisterClass(&wc);
  HWND parent = CreateWindow("CursorParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                             Module(), nullptr);
  HWND child = CreateWindow("CursorChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, nullptr, Module(), nullptr);
  int before = ZrTestCursorCount();
  EXPECT_FALSE(SendMessage(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(ZrTestCursorCount(), before);  // the child must set its own
  EXPECT_TRUE(SendMessage(parent, WM_SETCURSOR, reinterpret_cast<WPARAM>(parent), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  ASSERT_EQ(ZrTestCursorCount(), before + 1);
  EXPECT_STREQ(ZrTestCursorName(ZrTestCursor(before)), "IDC_CROSS");
  DestroyWindow(parent);
}

}  // namespace
