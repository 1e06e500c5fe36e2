// Menus and accelerators as state, the multiple-document client, cursors,
// help records and scroll bars.

#include "user_support.h"

using namespace usertest;

namespace {

class Menus : public UserTest {};

enum { kNew = 10121, kCopy = 10133, kPaste = 10134 };

TEST_F(Menus, ItemsTheirStatesAndPopups) {
  HMENU bar = CreateMenu();
  HMENU edit = CreatePopupMenu();
  AppendMenu(edit, MF_STRING, kCopy, "&Copy\tCtrl+C");
  AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenu(edit, MF_STRING | MF_GRAYED, kPaste, "&Paste");
  EXPECT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit"));
  EXPECT_FALSE(AppendMenu(bar, MF_POPUP, 12345, "bad"));  // not a menu
  EXPECT_EQ(GetMenuItemCount(edit), 3);
  EXPECT_EQ(GetSubMenu(bar, 0), edit);
  EXPECT_EQ(GetMenuItemID(edit, 2), static_cast<UINT>(kPaste));
  EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(bar, kPaste, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));  // found in the popup
  EXPECT_EQ(EnableMenuItem(bar, kPaste, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(edit, 2, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(edit, 999, MF_GRAYED), -1);
  EXPECT_EQ(CheckMenuItem(edit, kCopy, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(edit, 0, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  char text[32];
  EXPECT_EQ(GetMenuString(edit, kCopy, text, sizeof text, MF_BYCOMMAND), 12);
  EXPECT_STREQ(text, "&Copy\tCtrl+C");
  ModifyMenu(edit, kCopy, MF_BYCOMMAND | MF_STRING, kCopy, "Copy again");
  GetMenuString(edit, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Copy again");
  InsertMenu(edit, 0, MF_BYPOSITION | MF_STRING, kNew, "&New");
  EXPECT_EQ(GetMenuItemID(edit, 0), static_cast<UINT>(kNew));
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));  // destroys the popup
  EXPECT_FALSE(IsMenu(edit));
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(Menus, ChoosingItemsAndAccelerators) {
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU bar = CreateMenu();
  HMENU edit = CreatePopupMenu();
  AppendMenu(edit, MF_STRING, kCopy, "&Copy");
  AppendMenu(edit, MF_STRING | MF_GRAYED, kPaste, "&Paste");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  RECT before, after;
  GetClientRect(w, &before);
  SetMenu(w, bar);
  GetClientRect(w, &after);
  EXPECT_EQ(after.bottom, before.bottom - 19);  // the menu bar takes its row
  Log().clear();
  EXPECT_TRUE(ZrTestChooseMenu(w, kCopy));
  EXPECT_EQ(Count(WM_INITMENU, w), 1);
  EXPECT_EQ(Count(WM_INITMENUPOPUP, w), 1);
  ASSERT_EQ(Count(WM_COMMAND, w), 1);
  EXPECT_FALSE(ZrTestChooseMenu(w, kPaste));  // grayed
  EXPECT_EQ(Count(WM_COMMAND, w), 1);

  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'C', kCopy}, {FVIRTKEY | FCONTROL, 'V', kPaste}, {FVIRTKEY, VK_F3, kNew}};
  HACCEL table = CreateAcceleratorTable(keys, 3);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 3);
  Log().clear();
  for (UINT vk : {static_cast<UINT>('C'), static_cast<UINT>('V'), static_cast<UINT>(VK_F3)}) {
    ZrTestPostKey(w, vk, vk == VK_F3 ? 0 : MK_CONTROL);
    PumpAccelerated(w, table);
  }
  // Ctrl+V is swallowed for the grayed item; F3 is not in the menu and goes through.
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(kCopy, 1), MAKEWPARAM(kNew, 1)}));
  EXPECT_EQ(Count(WM_CHAR, w), 0);  // the accelerated Ctrl+C made no character
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  MSG m{w, WM_KEYDOWN, 'C', 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAccelerator(w, table, &m), 0);

  HMENU system = GetSystemMenu(w, FALSE);
  EXPECT_EQ(GetSystemMenu(w, FALSE), system);
  EXPECT_EQ(GetMenuItemCount(system), 7);
  EXPECT_TRUE(ZrTestChooseMenu(w, SC_CLOSE));  // WM_SYSCOMMAND, then WM_CLOSE destroys
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsMenu(bar));  // destroyed with its window
}

WNDPROC gRecordingProc = nullptr;

// Sets the Edit popup's states only when it opens, as a window of the
// worksheet does: Copy grayed, Paste offered.
LRESULT CALLBACK LateStatesProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP && HIWORD(lParam) == FALSE) {
    auto popup = reinterpret_cast<HMENU>(wParam);
    EnableMenuItem(popup, kCopy, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(popup, kPaste, MF_BYCOMMAND | MF_ENABLED);
  }
  return CallWindowProc(gRecordingProc, w, message, wParam, lParam);
}

// An accelerator of a menu item opens the menu as a user would: WM_INITMENU,
// then WM_INITMENUPOPUP for the popup that holds the item, with its
// position; the item's state after them decides. A minimized window
// chooses no menu item by a key, while a key outside the menu still gives
// its command.
TEST_F(Menus, AnAcceleratorTakesTheStateTheWindowGivesItsItemAsTheMenuOpens) {
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), edit = CreatePopupMenu();
  AppendMenu(file, MF_STRING, kNew, "&New");
  AppendMenu(edit, MF_STRING, kCopy, "&Copy");
  AppendMenu(edit, MF_STRING | MF_GRAYED, kPaste, "&Paste");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  SetMenu(w, bar);
  gRecordingProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LateStatesProc)));
  constexpr WORD kOutside = 4242;
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'C', kCopy}, {FVIRTKEY | FCONTROL, 'V', kPaste}, {FVIRTKEY, VK_F3, kOutside}};
  HACCEL table = CreateAcceleratorTable(keys, 3);
  ASSERT_NE(table, nullptr);
  auto press = [&](UINT vk, UINT modifiers) {
    ZrTestPostKey(w, vk, modifiers);
    PumpAccelerated(w, table);
  };
  Log().clear();
  press('C', MK_CONTROL);
  press('V', MK_CONTROL);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(kPaste, 1)}));
  std::vector<Logged> opened;
  for (const Logged &l : Log())
    if (l.message == WM_INITMENUPOPUP) opened.push_back(l);
  ASSERT_EQ(opened.size(), 2u);
  for (const Logged &l : opened) {
    EXPECT_EQ(l.wParam, reinterpret_cast<WPARAM>(edit));
    EXPECT_EQ(l.lParam, MAKELPARAM(1, FALSE));
  }
  EXPECT_EQ(Count(WM_INITMENU, w), 2);
  EXPECT_EQ(Count(WM_CHAR, w), 0);

  ShowWindow(w, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(w));
  Log().clear();
  press('V', MK_CONTROL);
  press(VK_F3, 0);
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(kOutside, 1)}));
  DestroyWindow(w);
  DestroyAcceleratorTable(table);
}

LPARAM gCreateParam;

LRESULT CALLBACK DocProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  Log().push_back(Logged{w, m, wp, lp});
  if (m == WM_CREATE)
    gCreateParam =
        static_cast<const MDICREATESTRUCT *>(reinterpret_cast<const CREATESTRUCT *>(lp)->lpCreateParams)->lParam;
  return DefMDIChildProc(w, m, wp, lp);
}

class Mdi : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    WNDCLASS wc{};
    if (!GetClassInfo(Module(), "TestDoc", &wc)) {
      wc.lpfnWndProc = DocProc;
      wc.cbWndExtra = 8;
      wc.hInstance = Module();
      wc.lpszClassName = "TestDoc";
      RegisterClass(&wc);
    }
    frame_ = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400);
    CLIENTCREATESTRUCT ccs{nullptr, 5000};
    client_ = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 500, 300, frame_,
                           nullptr, Module(), &ccs);
  }
  HWND Doc(const char *title, DWORD style = 0) {
    MDICREATESTRUCT mc{"TestDoc",     title, Module(), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, style, 77};
    return reinterpret_cast<HWND>(SendMessage(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  }
  // The WM_MDIACTIVATE messages a window got, as (deactivated, activated).
  std::vector<std::pair<HWND, HWND>> Activations(HWND w) {
    std::vector<std::pair<HWND, HWND>> out;
    for (const Logged &l : Log())
      if (l.window == w && l.message == WM_MDIACTIVATE)
        out.emplace_back(reinterpret_cast<HWND>(l.wParam), reinterpret_cast<HWND>(l.lParam));
    return out;
  }
  HWND frame_ = nullptr, client_ = nullptr;
};

TEST_F(Mdi, ChildrenAreCreatedActivatedAndDestroyed) {
  ASSERT_NE(client_, nullptr);
  HWND a = Doc("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetParent(a), client_);
  EXPECT_EQ(GetDlgCtrlID(a), 5000);
  // WM_CREATE carries the creation record, whose parameters point at the MDI record.
  EXPECT_EQ(gCreateParam, 77);
  HWND b = Doc("B");
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client_, WM_MDIGETACTIVE, 0, 0)), b);
  EXPECT_EQ(Activations(a), (std::vector<std::pair<HWND, HWND>>{{nullptr, a}, {a, b}}));
  EXPECT_EQ(GetFocus(), b);
  Log().clear();
  SendMessage(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(Activations(b), (std::vector<std::pair<HWND, HWND>>{{b, a}}));
  Log().clear();
  SendMessage(client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Activations(a), (std::vector<std::pair<HWND, HWND>>{{a, b}}));
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client_, WM_MDIGETACTIVE, 0, 0)), b);
  Log().clear();
  SendMessage(b, WM_CLOSE, 0, 0);  // the default child procedure asks the client
  EXPECT_FALSE(IsWindow(b));
  // The last child goes: no window follows.
  EXPECT_EQ(Activations(b), (std::vector<std::pair<HWND, HWND>>{{b, nullptr}}));
  EXPECT_EQ(SendMessage(client_, WM_MDIGETACTIVE, 0, 0), 0);
}

// Ctrl+F6 and WM_MDINEXT go through every child in turn, the one left
// going to the bottom; Shift goes back the other way; Ctrl+F4 closes.
TEST_F(Mdi, NextAndPreviousGoThroughEveryChild) {
  HWND a = Doc("A"), b = Doc("B"), c = Doc("C");
  auto active = [&] { return reinterpret_cast<HWND>(SendMessage(client_, WM_MDIGETACTIVE, 0, 0)); };
  ASSERT_EQ(active(), c);
  std::vector<HWND> seen;
  for (int i = 0; i < 3; ++i) {
    SendMessage(client_, WM_MDINEXT, 0, 0);
    seen.push_back(active());
  }
  EXPECT_EQ(seen, (std::vector<HWND>{b, a, c}));
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    SendMessage(client_, WM_MDINEXT, 0, 1);
    seen.push_back(active());
  }
  EXPECT_EQ(seen, (std::vector<HWND>{a, b, c}));
  // The keys, as a frame's loop hands them to the client first.
  auto press = [&](UINT vk, UINT modifiers) {
    ZrTestPostKey(GetFocus(), vk, modifiers);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (!TranslateMDISysAccel(client_, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
  };
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    press(VK_F6, MK_CONTROL);
    seen.push_back(active());
  }
  EXPECT_EQ(seen, (std::vector<HWND>{b, a, c}));
  press(VK_F6, MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(active(), a);
  press(VK_F4, MK_CONTROL);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b) && IsWindow(c));
  EXPECT_NE(active(), nullptr);
}

TEST_F(Mdi, TilingAndCascadingArrangeTheChildren) {
  HWND docs[] = {Doc("A"), Doc("B"), Doc("C")};
  EXPECT_TRUE(SendMessage(client_, WM_MDITILE, 0, 0));
  RECT r[3];
  for (int i = 0; i < 3; ++i) {
    GetWindowRect(docs[i], &r[i]);
    MapWindowPoints(nullptr, client_, reinterpret_cast<POINT *>(&r[i]), 2);
  }
  // Side by side or one above another: together they fill the client, no two overlap.
  long area = 0;
  for (int i = 0; i < 3; ++i) {
    area += (r[i].right - r[i].left) * (r[i].bottom - r[i].top);
    EXPECT_GE(r[i].left, 0);
    EXPECT_GE(r[i].top, 0);
    EXPECT_LE(r[i].right, 500);
    EXPECT_LE(r[i].bottom, 300);
    for (int j = 0; j < i; ++j) {
      RECT both;
      EXPECT_FALSE(IntersectRect(&both, &r[i], &r[j])) << i << " " << j;
    }
  }
  EXPECT_EQ(area, 500L * 300L);
  EXPECT_TRUE(SendMessage(client_, WM_MDICASCADE, 0, 0));
  RECT first, second;
  GetWindowRect(docs[0], &first);
  GetWindowRect(docs[1], &second);
  EXPECT_GT(second.left, first.left);
  EXPECT_GT(second.top, first.top);
  SendMessage(client_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(docs[1]), 0);
  EXPECT_TRUE(IsZoomed(docs[1]));
}

TEST_F(Mdi, MaximizedChildrenFillTheClient) {
  HWND a = Doc("A", WS_MAXIMIZE);
  BOOL maximized = FALSE;
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client_, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized))), a);
  EXPECT_TRUE(maximized);
  RECT c;
  GetClientRect(a, &c);
  EXPECT_EQ(c.right, 500);
  EXPECT_EQ(c.bottom, 300);
  SendMessage(client_, WM_MDIRESTORE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_FALSE(IsZoomed(a));
  HWND b = Doc("B");
  SendMessage(frame_, WM_COMMAND, 5000, 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client_, WM_MDIGETACTIVE, 0, 0)),
            b);  // DefWindowProc does nothing with it
  DefFrameProc(frame_, client_, WM_COMMAND, 5000, 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client_, WM_MDIGETACTIVE, 0, 0)), a);
  HMENU menu = CreateMenu();
  EXPECT_EQ(SendMessage(client_, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu), 0), 0);
  EXPECT_EQ(GetMenu(frame_), menu);
}

TEST_F(Menus, CursorsHelpAndScrollBars) {
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), wait);
  EXPECT_EQ(LoadCursor(Module(), MAKEINTRESOURCE(409)), nullptr);  // the program has no such resource
  HCURSOR old = SetCursor(wait);
  EXPECT_EQ(SetCursor(old), wait);
  ASSERT_EQ(ZrTestCursorCount(), 2);
  EXPECT_STREQ(ZrTestCursorName(ZrTestCursor(0)), "IDC_WAIT");
  int fake = 0;
  SetCursor(reinterpret_cast<HCURSOR>(&fake));  // not a cursor: refused
  EXPECT_EQ(GetCursor(), old);

  WinHelp(nullptr, "zarnow.hlp", HELP_CONTEXT, 14);
  ASSERT_EQ(ZrTestHelpCount(), 1);
  EXPECT_STREQ(ZrTestHelp(0)->file, "zarnow.hlp");
  EXPECT_EQ(ZrTestHelp(0)->data, 14u);

  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE);
  RECT c;
  GetClientRect(w, &c);
  int width = c.right;
  EXPECT_TRUE(SetScrollRange(w, SB_VERT, 0, 1000, FALSE));
  EXPECT_EQ(SetScrollPos(w, SB_VERT, 2000, TRUE), 0);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 1000);  // clamped
  SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 100, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 901);
  SetScrollRange(w, SB_VERT, 0, 0, TRUE);  // an empty range hides the bar
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, width + 16);
  HWND bar =
      CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 16, 100, w, nullptr, nullptr, nullptr);
  SendMessage(bar, SBM_SETRANGE, 0, 10);
  SetScrollPos(bar, SB_CTL, 4, FALSE);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 4);
  // 16-pixel arrows; the thumb, as long as the bar is wide, at 4 of 0..10
  // on the 68-pixel track: 16 + 52 * 4 / 10, rounded, so pixels 37 to 52.
  struct Case {
    int y;
    std::vector<LPARAM> codes;  // code and position of each WM_VSCROLL
  } cases[] = {{5, {SB_LINEUP, 0, SB_ENDSCROLL, 0}},
               {95, {SB_LINEDOWN, 0, SB_ENDSCROLL, 0}},
               {36, {SB_PAGEUP, 0, SB_ENDSCROLL, 0}},
               {53, {SB_PAGEDOWN, 0, SB_ENDSCROLL, 0}},
               {40, {SB_THUMBTRACK, 4, SB_THUMBPOSITION, 4, SB_ENDSCROLL, 0}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.y);
    Log().clear();
    ZrTestPostMouse(bar, WM_LBUTTONDOWN, 8, c.y, MK_LBUTTON);
    ZrTestPostMouse(bar, WM_LBUTTONUP, 8, c.y, 0);
    Pump();
    std::vector<LPARAM> codes;
    for (const Logged &l : Log())
      if (l.message == WM_VSCROLL) codes.insert(codes.end(), {LOWORD(l.wParam), HIWORD(l.wParam)});
    EXPECT_EQ(codes, c.codes);
  }
}

}  // namespace
