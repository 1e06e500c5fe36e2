// The spin button: reports of presses and messages, its range rules,
// auto-repeat on the virtual clock, disabled input and its painting.

#include <algorithm>
#include <vector>

#include "grid/updown.h"
#include "tests/unit.h"
#include "win/test.h"

namespace {

// Drives the spin button with window messages and checks what its notification window receives.
// The tests create controls under a parent whose TargetProc appends WM_COMMAND and scroll messages
// to the global gSent, and Reports() reduces that list to (code, position) pairs. Because gSent is
// shared, SetUp and Make empty it, so a test sees just what followed its latest control. Direct
// sends take effect at once, while timers and posted input need Pump(). Tests of repeat timing
// first stop the clock's automatic advance, and TearDown turns it back on.
struct Sent {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Sent> gSent;

LRESULT CALLBACK TargetProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WM_VSCROLL || message == WM_HSCROLL)
    gSent.push_back({message, wParam, lParam});
  return DefWindowProc(w, message, wParam, lParam);
}

class UpDownControl : public UnitSheet {
 public:
  void SetUp() override {
    UnitSheet::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = TargetProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "UpDownTarget";
    RegisterClass(&wc);
    parent = CreateWindow("UpDownTarget", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                          wc.hInstance, nullptr);
    gSent.clear();
  }
  void TearDown() override {
    // Destroying the parent destroys its child controls with it, which frees their state, so most
    // tests leave their controls alone.
    DestroyWindow(parent);
    ZrTestSetClockAutoAdvance(1);
    UnitSheet::TearDown();
  }
  HWND Make(DWORD style, const char *text = "", int w = 16, int h = 24) {
    // The child has no border, so with the default size its client height is 24 and the arrows
    // divide at y 12. For a child window the menu argument carries the control id, here 77, which
    // comes back in the low word of WM_COMMAND.
    HWND c = CreateWindow("ZR_UpDown", text, WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), GetModuleHandle(nullptr), nullptr);
    gSent.clear();
    return c;
  }
  // Both messages are handled before this returns, so no repeat timer survives into the next
  // press.
  static void Press(HWND c, int x, int y) {
    SendMessage(c, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
    SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // The reports as (code, position).
  static std::vector<std::pair<int, int>> Reports(UINT message = WM_VSCROLL) {
    std::vector<std::pair<int, int>> out;
    for (const Sent &s : gSent)
      if (s.message == message) out.emplace_back(LOWORD(s.wParam), HIWORD(s.wParam));
    return out;
  }
  static void Pump() {
    MSG m;
    // PeekMessage returns when nothing is waiting, where GetMessage would block; the cap of 1000
    // keeps a timer that stays due from holding the loop forever.
    for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
  }
  HWND parent = nullptr;
};

using Reports_ = std::vector<std::pair<int, int>>;

// A new control starts at 5 in the range 0 to 9 and the first arrow counts down, so eight presses
// give 4 down to 0 and then three more reports of 0. At a limit a press is still reported unless
// the quiet style is set.
TEST_F(UpDownControl, PressesStepWithinTheRange) {
  HWND c = Make(0x0001);
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 8; ++i) Press(c, 8, 2);
  EXPECT_EQ(Reports(), (Reports_{{0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
  gSent.clear();
  Press(c, 8, 20);
  EXPECT_EQ(Reports(), (Reports_{{1, 1}}));
  EXPECT_EQ(gSent[0].lParam, reinterpret_cast<LPARAM>(c));

  HWND quiet = Make(0x0001 | 0x0004);
  for (int i = 0; i < 8; ++i) Press(quiet, 8, 2);
  EXPECT_EQ(Reports().size(), 5u);
  // Reversing swaps the direction but not the code: the first arrow still reports 0, now with
  // position 6.
  HWND reversed = Make(0x0001 | 0x0010);
  Press(reversed, 8, 2);
  EXPECT_EQ(Reports(), (Reports_{{0, 6}}));
  // Horizontal: left and right halves, WM_HSCROLL.
  HWND across = Make(0x0002, "", 24, 16);
  Press(across, 2, 8);
  Press(across, 20, 8);
  EXPECT_EQ(Reports(WM_HSCROLL), (Reports_{{0, 4}, {1, 5}}));
  // A double click counts as a press.
  gSent.clear();
  SendMessage(c, WM_LBUTTONDBLCLK, 0, MAKELPARAM(8, 20));
  SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(8, 20));
  EXPECT_EQ(Reports(), (Reports_{{1, 2}}));
}

TEST_F(UpDownControl, OneBoundaryDecidesTheArrow) {
  HWND c = Make(0x0001, "", 16, 24);
  Press(c, 8, 12);  // exactly half the height: the first arrow
  Press(c, 8, 13);
  EXPECT_EQ(Reports(), (Reports_{{0, 4}, {1, 5}}));
  // Holding the first arrow, the mouse at y 13 has left it; at 12 it is back.
  gSent.clear();
  ZrTestSetClockAutoAdvance(0);
  SendMessage(c, WM_LBUTTONDOWN, 0, MAKELPARAM(8, 12));
  SendMessage(c, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 13));
  // The first timer runs out while the mouse is off the arrow: it starts the 50 ms timer but makes
  // no step, so the count stays at the one report from the press.
  ZrTestAdvanceClock(400);
  Pump();
  EXPECT_EQ(Reports().size(), 1u);
  SendMessage(c, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 12));
  ZrTestAdvanceClock(50);
  Pump();
  EXPECT_EQ(Reports().size(), 2u);
  SendMessage(c, WM_LBUTTONUP, 0, 0);
}

// The press counts up from 50 to 51, the 400 ms timer gives 52, three repeats give 55, and the one
// after the mouse returns gives 56, the last report checked before the cancelled press.
TEST_F(UpDownControl, AutoRepeatOnTheClock) {
  ZrTestSetClockAutoAdvance(0);
  HWND c = Make(0x0001);
  SendMessage(c, UDM_SETRANGE, 0, MAKELPARAM(0, 100));
  SendMessage(c, UDM_SETPOS, 50, 0);
  gSent.clear();
  SendMessage(c, WM_LBUTTONDOWN, 0, MAKELPARAM(8, 20));
  EXPECT_EQ(Reports().size(), 1u);  // at once
  EXPECT_EQ(GetCapture(), c);
  ZrTestAdvanceClock(399);
  Pump();
  EXPECT_EQ(Reports().size(), 1u);
  ZrTestAdvanceClock(1);
  Pump();
  EXPECT_EQ(Reports().size(), 2u);  // at 400 ms
  for (int i = 0; i < 3; ++i) {
    ZrTestAdvanceClock(50);
    Pump();
  }
  EXPECT_EQ(Reports().size(), 5u);  // then every 50 ms
  // Off the arrow the steps stop and the capture stays; back, they go on.
  SendMessage(c, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 2));
  ZrTestAdvanceClock(200);
  Pump();
  EXPECT_EQ(Reports().size(), 5u);
  EXPECT_EQ(GetCapture(), c);
  SendMessage(c, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 20));
  ZrTestAdvanceClock(50);
  Pump();
  EXPECT_EQ(Reports().size(), 6u);
  SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(8, 20));
  EXPECT_NE(GetCapture(), c);
  ZrTestAdvanceClock(500);
  Pump();
  EXPECT_EQ(Reports().size(), 6u);  // the timers died with the release
  EXPECT_EQ(Reports().back(), std::make_pair(1, 56));
  // WM_CANCELMODE ends a press the same way.
  SendMessage(c, WM_LBUTTONDOWN, 0, MAKELPARAM(8, 20));
  SendMessage(c, WM_CANCELMODE, 0, 0);
  ZrTestAdvanceClock(500);
  Pump();
  EXPECT_EQ(Reports().size(), 7u);
  EXPECT_NE(GetCapture(), c);
}

TEST_F(UpDownControl, RangeAndPositionMessages) {
  HWND c = Make(0x0001);
  // Ranges are packed with the maximum in the high word and the minimum in the low one, so the
  // default 0 to 9 reads as 9 << 16. A successful set returns the old range in the same form.
  EXPECT_EQ(SendMessage(c, UDM_GETRANGE, 0, 0), 9 << 16);
  EXPECT_EQ(SendMessage(c, UDM_SETRANGE, 0, MAKELPARAM(10, 20)), 9 << 16);
  // The old position 5 is outside 10 to 20, so it moves to (10 + 20) / 2 = 15.
  EXPECT_EQ(SendMessage(c, UDM_GETPOS, 0, 0), 15);
  ASSERT_EQ(gSent.size(), 2u);
  EXPECT_EQ(gSent[0].message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(HIWORD(gSent[0].wParam), 3);
  EXPECT_EQ(LOWORD(gSent[0].wParam), 77);
  EXPECT_EQ(Reports(), (Reports_{{5, 15}}));
  EXPECT_EQ(SendMessage(c, UDM_SETRANGE, 0, MAKELPARAM(20, 10)), -1);
  EXPECT_EQ(SendMessage(c, UDM_SETRANGE, 0, MAKELPARAM(10, 10)), -1);
  EXPECT_EQ(SendMessage(c, UDM_GETRANGE, 0, 0), (20 << 16) | 10);
  // A position outside the range is refused, not clamped.
  EXPECT_EQ(SendMessage(c, UDM_SETPOS, 21, 0), -1);
  EXPECT_EQ(SendMessage(c, UDM_SETPOS, 9, 0), -1);
  gSent.clear();
  // Unlike a range change, setting the position accepts both ends of the range.
  EXPECT_EQ(SendMessage(c, UDM_SETPOS, 20, 0), 15);
  EXPECT_EQ(Reports(), (Reports_{{5, 20}}));
  // An end of the range is not strictly inside the new one: to the middle.
  EXPECT_EQ(SendMessage(c, UDM_SETRANGE, 0, MAKELPARAM(0, 20)), (20 << 16) | 10);
  EXPECT_EQ(SendMessage(c, UDM_GETPOS, 0, 0), 10);
}

TEST_F(UpDownControl, TargetsFlagsAndColours) {
  HWND c = Make(0x0001);
  EXPECT_EQ(SendMessage(c, UDM_GETTARGET, 0, 0), reinterpret_cast<LRESULT>(parent));
  EXPECT_EQ(SendMessage(c, UDM_SETTARGET, reinterpret_cast<WPARAM>(uintptr_t{0x12345}), 0), -1);
  HWND other = CreateWindow("UpDownTarget", "", 0, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandle(nullptr), nullptr);
  gSent.clear();
  EXPECT_EQ(SendMessage(c, UDM_SETTARGET, reinterpret_cast<WPARAM>(other), 0), reinterpret_cast<LRESULT>(parent));
  ASSERT_EQ(gSent.size(), 2u);
  EXPECT_EQ(HIWORD(gSent[0].wParam), 2);                                             // to the old target
  EXPECT_EQ(HIWORD(gSent[1].wParam), 1);                                             // to the new one
  EXPECT_EQ(SendMessage(c, UDM_GETTARGET, 0, 0), reinterpret_cast<LRESULT>(other));  // the whole handle
  DestroyWindow(other);

  // The setters return the previous setting as 0 or 1, while the getters return the style bit
  // itself, 4 or 16.
  EXPECT_EQ(SendMessage(c, UDM_SETQUIETLIMITS, 1, 0), 0);
  EXPECT_EQ(SendMessage(c, UDM_GETQUIETLIMITS, 0, 0), 4);
  EXPECT_EQ(SendMessage(c, UDM_SETQUIETLIMITS, 0, 0), 1);
  EXPECT_EQ(SendMessage(c, UDM_SETREVERSED, 1, 0), 0);
  EXPECT_EQ(SendMessage(c, UDM_GETREVERSED, 0, 0), 16);
  EXPECT_EQ(SendMessage(c, UDM_SETREVERSED, 0, 0), 1);

  EXPECT_EQ(SendMessage(c, UDM_GETCOLOR, 0, 0), -1);
  EXPECT_EQ(SendMessage(c, UDM_SETCOLOR, 0, RGB(255, 0, 0)), -1);
  EXPECT_EQ(SendMessage(c, UDM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(255, 0, 0)));
  HBITMAP picture = ZrTestWindowPicture(c);
  ASSERT_NE(picture, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  // Pixel (4, 6) lies inside the bevel and beside the first arrow, whose triangle spans x 5 to 11,
  // so it shows slot 0.
  EXPECT_EQ(GetPixel(dc, 4, 6) & 0xFFFFFF, RGB(255, 0, 0));  // the face repainted at once
  SelectObject(dc, old);
  DeleteObject(picture);
  EXPECT_EQ(SendMessage(c, UDM_SETCOLOR, 0, -1), static_cast<LRESULT>(RGB(255, 0, 0)));
  picture = ZrTestWindowPicture(c);
  old = SelectObject(dc, picture);
  EXPECT_EQ(GetPixel(dc, 4, 6) & 0xFFFFFF, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteObject(picture);
  DeleteDC(dc);
  // Slots 5 and above, and negative ones, are no slots.
  for (WPARAM slot : {WPARAM{5}, WPARAM{100}, static_cast<WPARAM>(-1)}) {
    EXPECT_EQ(SendMessage(c, UDM_SETCOLOR, slot, 0), 0);
    EXPECT_EQ(SendMessage(c, UDM_GETCOLOR, slot, 0), 0);
  }
}

TEST_F(UpDownControl, RangeFromTheWindowText) {
  struct Case {
    const char *text;
    // The last case casts before it shifts, since 0xFFFF << 16 does not fit a 32-bit int.
    LRESULT range, position;
  } cases[] = {
      {"1,120,9", (120 << 16) | 1, 9},
      {"1,120", 9 << 16, 5},
      {"", 9 << 16, 5},
      {"1,,9", 9 << 16, 5},
      {"a,5,3", 9 << 16, 5},
      {"5,2,3", 9 << 16, 5},              // max not above min
      {"0,70000,3", 9 << 16, 5},          // above 65,535
      {"10,20,99", (20 << 16) | 10, 15},  // outside: the middle
      {"0,65535,65535", static_cast<LRESULT>(0xFFFF) << 16, 65535},
  };
  for (const Case &c : cases) {
    HWND w = Make(0x0001 | 0x0008, c.text);
    EXPECT_EQ(SendMessage(w, UDM_GETRANGE, 0, 0), c.range) << c.text;
    EXPECT_EQ(SendMessage(w, UDM_GETPOS, 0, 0), c.position) << c.text;
    DestroyWindow(w);
  }
  HWND plain = Make(0x0001, "1,120,9");  // without the style the text is not read
  EXPECT_EQ(SendMessage(plain, UDM_GETRANGE, 0, 0), 9 << 16);
}

TEST_F(UpDownControl, ADisabledControlTakesNoPresses) {
  HWND c = Make(0x0001);
  EnableWindow(c, FALSE);
  int refused = ZrTestRefusedInputCount();
  // These go through the message queue, because input to a disabled window is stopped before its
  // window procedure. A WM_LBUTTONDOWN sent directly would reach the press handler, which does not
  // look at the disabled state.
  ZrTestPostMouse(c, WM_LBUTTONDOWN, 8, 2, 0);
  ZrTestPostMouse(c, WM_LBUTTONUP, 8, 2, 0);
  Pump();
  EXPECT_TRUE(Reports().empty());
  EXPECT_GT(ZrTestRefusedInputCount(), refused);
  EnableWindow(c, TRUE);
  ZrTestPostMouse(c, WM_LBUTTONDOWN, 8, 2, 0);
  ZrTestPostMouse(c, WM_LBUTTONUP, 8, 2, 0);
  Pump();
  // The position is 4, one step below the default, so the refused press had moved nothing.
  EXPECT_EQ(Reports(), (Reports_{{0, 4}}));
}

TEST_F(UpDownControl, NoStateNoWindow) {
  // Makes the allocation in WM_NCCREATE fail, and the FALSE returned there makes CreateWindow give
  // null. The failure is switched off before the check so that it cannot reach later calls.
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  HWND c =
      CreateWindow("ZR_UpDown", "", WS_CHILD | 1, 0, 0, 16, 24, parent, nullptr, GetModuleHandle(nullptr), nullptr);
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 0);
  EXPECT_EQ(c, nullptr);
}

TEST_F(UpDownControl, PaintsRaisedPressedAndEtched) {
  HWND c = Make(0x0001, "", 16, 24);
  auto colours = [&]() {
    HBITMAP picture = ZrTestWindowPicture(c);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    std::vector<COLORREF> out;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 16; ++x) out.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    return out;
  };
  auto has = [](const std::vector<COLORREF> &p, COLORREF c) {
    return std::find(p.begin(), p.end(), c & 0xFFFFFF) != p.end();
  };
  UpdateWindow(c);
  std::vector<COLORREF> raised = colours();
  EXPECT_TRUE(has(raised, GetSysColor(COLOR_BTNTEXT)));    // the arrows
  EXPECT_TRUE(has(raised, GetSysColor(COLOR_BTNSHADOW)));  // the bevels
  EXPECT_TRUE(has(raised, RGB(255, 255, 255)));
  SendMessage(c, WM_LBUTTONDOWN, 0, MAKELPARAM(8, 2));
  std::vector<COLORREF> pressed = colours();
  // The press repaints synchronously, so the picture can be read without Pump() or UpdateWindow.
  EXPECT_NE(pressed, raised);
  SendMessage(c, WM_LBUTTONUP, 0, MAKELPARAM(8, 2));
  EXPECT_EQ(colours(), raised);
  EnableWindow(c, FALSE);
  // WM_ENABLE only invalidates the control, so the paint has to be forced here.
  UpdateWindow(c);
  EXPECT_NE(colours(), raised);
}

}  // namespace
