// Windows: creation and destruction, the tree, longs, properties, classes,
// geometry, showing, enabling and focus.

#include <stdio.h>

#include <algorithm>

#include "user_support.h"
#include "zrtest.h"

using namespace usertest;

namespace {

class Windows : public UserTest {};

size_t IndexOf(const std::vector<UINT> &v, UINT m) {
  return static_cast<size_t>(std::find(v.begin(), v.end(), m) - v.begin());
}

TEST_F(Windows, CreationAndDestructionSendTheirMessagesInOrder) {
  HWND top = MakeWindow();
  ASSERT_NE(top, nullptr);
  HWND child = MakeWindow(top, WS_VISIBLE, 0, 0, 50, 50, 7);
  ASSERT_NE(child, nullptr);
  std::vector<UINT> made = Messages(top);
  ASSERT_GE(made.size(), 4u);
  EXPECT_EQ(made[0], static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(made[1], static_cast<UINT>(WM_CREATE));
  EXPECT_LT(IndexOf(made, WM_SIZE), IndexOf(made, WM_MOVE));
  EXPECT_EQ(Count(WM_PARENTNOTIFY, top), 1);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetDlgCtrlID(child), 7);

  Log().clear();
  ASSERT_TRUE(DestroyWindow(top));
  // WM_DESTROY parents first, WM_NCDESTROY children first.
  std::vector<Logged> log = Log();
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged &l : log)
    if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) order.emplace_back(l.window, l.message);
  std::vector<std::pair<HWND, UINT>> expected{
      {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(Windows, ADestroyedHandleIsRefusedEverywhere) {
  HWND w = MakeWindow();
  DestroyWindow(w);
  SetLastError(0);
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), 1400u);
  RECT r;
  EXPECT_FALSE(GetWindowRect(w, &r));
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_FALSE(SetWindowText(w, "x"));
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
  EXPECT_EQ(CreateWindowEx(0, "UserTestWindow", "", WS_CHILD, 0, 0, 1, 1, w, nullptr, Module(), nullptr), nullptr);
  // A new window never gets the old handle back.
  EXPECT_NE(MakeWindow(), w);
}

TEST_F(Windows, ExtraBytesAreBoundedAndPointerSized) {
  HWND w = MakeWindow();  // 16 extra bytes
  int dummy = 0;
  EXPECT_EQ(SetWindowLongPtr(w, 8, reinterpret_cast<LONG_PTR>(&dummy)), 0);
  EXPECT_EQ(GetWindowLongPtr(w, 8), reinterpret_cast<LONG_PTR>(&dummy));
  EXPECT_EQ(SetWindowLong(w, 12, 0x12345678), static_cast<LONG>(reinterpret_cast<LONG_PTR>(&dummy) >> 32));
  EXPECT_EQ(GetWindowLong(w, 12), 0x12345678);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtr(w, 9), 0);  // 9 + 8 > 16
  EXPECT_EQ(GetLastError(), 1413u);
  EXPECT_EQ(SetWindowLong(w, 13, 1), 0);
  EXPECT_EQ(GetWindowLong(w, -100), 0);
  SetWindowLongPtr(w, GWLP_USERDATA, 99);
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_USERDATA), 99);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
}

LRESULT CALLBACK Subclass(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 5) return 55;
  auto old = reinterpret_cast<WNDPROC>(GetProp(w, "old"));
  return CallWindowProc(old, w, m, wp, lp);
}

TEST_F(Windows, SubclassingAndPropertiesWork) {
  HWND w = MakeWindow();
  LONG_PTR old = SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass));
  ASSERT_NE(old, 0);
  EXPECT_TRUE(SetProp(w, "old", reinterpret_cast<HANDLE>(old)));
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 0, 0), 55);
  Log().clear();
  SendMessage(w, WM_USER + 6, 0, 0);
  EXPECT_EQ(Count(WM_USER + 6, w), 1);                          // passed on to the old procedure
  EXPECT_EQ(GetProp(w, "OLD"), reinterpret_cast<HANDLE>(old));  // names ignore case
  EXPECT_EQ(RemoveProp(w, "old"), reinterpret_cast<HANDLE>(old));
  EXPECT_EQ(GetProp(w, "old"), nullptr);
  SetProp(w, MAKEINTATOM(5), reinterpret_cast<HANDLE>(1));
  EXPECT_EQ(GetProp(w, MAKEINTATOM(5)), reinterpret_cast<HANDLE>(1));
  // A 32-bit SetWindowLong cannot hold a procedure.
  EXPECT_EQ(SetWindowLong(w, GWLP_WNDPROC, 1), 0);
}

TEST_F(Windows, AClassWithWindowsCannotBeUnregistered) {
  HWND w = MakeWindow();
  EXPECT_FALSE(UnregisterClass("UserTestWindow", Module()));
  EXPECT_EQ(GetLastError(), 1412u);
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("UserTestWindow", Module()));
  EXPECT_NE(MakeWindow(), nullptr);  // registered again on use
  char name[32];
  HWND b = CreateWindow("button", "x", WS_CHILD, 0, 0, 10, 10, MakeWindow(), nullptr, nullptr, nullptr);
  EXPECT_EQ(GetClassName(b, name, sizeof name), 6);
  EXPECT_STREQ(name, "BUTTON");
  EXPECT_EQ(CreateWindow("NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, Module(), nullptr), nullptr);
  EXPECT_EQ(GetLastError(), 1407u);
}

TEST_F(Windows, ZOrderAndTheTree) {
  HWND top = MakeWindow();
  HWND a = MakeWindow(top, 0, 0, 0, 10, 10, 1);
  HWND b = MakeWindow(top, 0, 0, 0, 10, 10, 2);
  HWND c = MakeWindow(top, 0, 0, 0, 10, 10, 3);
  // Children keep their creation order, the first on top.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), c);
  SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
  EXPECT_TRUE(IsChild(top, c));
  HWND popup = CreateWindow("UserTestWindow", "", WS_POPUP, 0, 0, 10, 10, c, nullptr, Module(), nullptr);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);  // the owner is the top-level window
  EXPECT_EQ(GetParent(popup), top);
  EXPECT_FALSE(IsChild(top, popup));
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(popup));  // owned windows go with their owner
}

TEST_F(Windows, FramesRectanglesAndMapping) {
  // Caption 19 and thick frame 4 around the client area.
  HWND top = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW, 100, 50, 300, 200);
  RECT r, c;
  GetWindowRect(top, &r);
  GetClientRect(top, &c);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(c.right, 300 - 8);
  EXPECT_EQ(c.bottom, 200 - 8 - 19);
  POINT p{0, 0};
  ClientToScreen(top, &p);
  EXPECT_EQ(p.x, 104);
  EXPECT_EQ(p.y, 50 + 4 + 19);
  HWND child = MakeWindow(top, WS_BORDER | WS_VSCROLL, 10, 10, 100, 50);
  GetClientRect(child, &c);
  EXPECT_EQ(c.right, 100 - 2 - 16);
  EXPECT_EQ(c.bottom, 48);
  POINT q{5, 5};
  MapWindowPoints(child, top, &q, 1);
  EXPECT_EQ(q.x, 5 + 10 + 1);
  EXPECT_EQ(q.y, 5 + 10 + 1);
  RECT adj{0, 0, 100, 100};
  AdjustWindowRectEx(&adj, WS_CAPTION | WS_BORDER, TRUE, 0);
  EXPECT_EQ(adj.top, -1 - 19 - 19);
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(out.left, 5);
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_EQ(out.right, 20);
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
}

TEST_F(Windows, MovingSizingAndShowing) {
  HWND w = MakeWindow(nullptr, WS_POPUP, 0, 0, 100, 100);
  EXPECT_FALSE(IsWindowVisible(w));
  Log().clear();
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));  // was hidden
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(Count(WM_SHOWWINDOW, w), 1);
  EXPECT_EQ(GetActiveWindow(), w);
  Log().clear();
  MoveWindow(w, 5, 6, 70, 80, TRUE);
  EXPECT_EQ(Count(WM_WINDOWPOSCHANGED, w), 1);
  EXPECT_EQ(Count(WM_SIZE, w), 1);
  EXPECT_EQ(Count(WM_MOVE, w), 1);
  Log().clear();
  SetWindowPos(w, nullptr, 9, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(Count(WM_SIZE, w), 0);
  EXPECT_EQ(Count(WM_MOVE, w), 1);
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  ShowWindow(w, SW_RESTORE);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 9);
  EXPECT_EQ(r.right - r.left, 70);
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
}

// The window manager and GDI report one screen, set by one control.
TEST_F(Windows, OneScreenForMetricsDesktopAndDeviceCaps) {
  auto expectScreen = [](int width, int height, int dpi, int bits) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
    RECT r;
    GetWindowRect(GetDesktopWindow(), &r);
    EXPECT_EQ(r.right, width);
    EXPECT_EQ(r.bottom, height);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), width);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), height);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), bits);
    ReleaseDC(nullptr, dc);
  };
  expectScreen(1024, 768, 96, 24);
  ZrTestSetScreen(640, 480, 120, 8, TRUE);
  expectScreen(640, 480, 120, 8);
  ZrTestSetScreen(800, 600, 0, 0, FALSE);  // keeps resolution and depth
  expectScreen(800, 600, 120, 8);
  // A maximized window takes the screen.
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  RECT r;
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 800);
  ZrTestReset();
  expectScreen(1024, 768, 96, 24);
}

TEST_F(Windows, FocusFollowsEnablingHidingAndDestruction) {
  HWND top = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = MakeWindow(top, WS_VISIBLE, 0, 0, 10, 10, 1);
  HWND b = MakeWindow(top, WS_VISIBLE, 0, 0, 10, 10, 2);
  Log().clear();
  SetFocus(a);
  EXPECT_EQ(GetFocus(), a);
  SetFocus(b);
  ASSERT_EQ(Count(WM_KILLFOCUS, a), 1);
  EXPECT_EQ(Count(WM_SETFOCUS, b), 1);
  EXPECT_FALSE(EnableWindow(b, FALSE));  // was enabled
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(b));
  EXPECT_EQ(Count(WM_ENABLE, b), 1);
  EXPECT_TRUE(EnableWindow(b, TRUE));
  SetFocus(a);
  ShowWindow(a, SW_HIDE);
  EXPECT_NE(GetFocus(), a);
  SetFocus(b);
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), top);
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  DestroyWindow(a);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Windows, TextGoesThroughMessages) {
  HWND w = MakeWindow();
  char buf[8];
  EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "test");
  SetWindowText(w, "a longer caption");
  EXPECT_EQ(GetWindowTextLength(w), 16);
  EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 7);  // cut to the buffer
  EXPECT_STREQ(buf, "a longe");
  EXPECT_EQ(FindWindow("usertestwindow", "a longer caption"), w);
  EXPECT_EQ(FindWindow(nullptr, "nothing"), nullptr);
}

}  // namespace

namespace {

LRESULT CALLBACK ProcOfA(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return m == WM_USER + 1 ? 'A' : DefWindowProc(w, m, wp, lp);
}
LRESULT CALLBACK ProcOfB(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return m == WM_USER + 1 ? 'B' : DefWindowProc(w, m, wp, lp);
}

ATOM RegisterIn(HINSTANCE module, WNDPROC proc, UINT style = 0, int classBytes = 0) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbClsExtra = classBytes;
  wc.cbWndExtra = sizeof(void *);
  wc.hInstance = module;
  wc.lpszClassName = "Shared_Gauge";
  return RegisterClass(&wc);
}

}  // namespace

// Every plug-in registers its own class of one name: each module sees its
// own, another module none, and one leaving takes only its own.
TEST_F(Windows, ClassesOfOneNameBelongToTheirModules) {
  ZrTestSetLibraryPath(ZRTEST_TESTBIN_DIR);
  HMODULE a = LoadLibrary("ZRKMOD.DLL"), b = LoadLibrary("ZRKMOD2.DLL");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(RegisterIn(a, ProcOfA, 0, 8), 0);
  ASSERT_NE(RegisterIn(b, ProcOfB), 0);
  EXPECT_EQ(RegisterIn(a, ProcOfB), 0);  // once per module
  EXPECT_EQ(GetLastError(), 1410u);
  WNDCLASS wc{};
  struct {
    HINSTANCE module;
    WNDPROC proc;  // null: the module sees no such class
  } seen[] = {{a, ProcOfA}, {b, ProcOfB}, {Module(), nullptr}};
  for (const auto &s : seen) {
    EXPECT_EQ(GetClassInfo(s.module, "shared_gauge", &wc), s.proc != nullptr);
    if (s.proc) {
      EXPECT_EQ(wc.lpfnWndProc, s.proc);
    }
    HWND w = CreateWindow("Shared_Gauge", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, s.module, nullptr);
    EXPECT_EQ(w != nullptr, s.proc != nullptr);
    if (w) {
      EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), s.proc == ProcOfA ? 'A' : 'B');
      EXPECT_EQ(GetClassLongPtr(w, GCLP_HMODULE), reinterpret_cast<ULONG_PTR>(s.module));
      DestroyWindow(w);
    }
  }
  // Class bytes: bounded by the class's own count, shared by its windows.
  HWND one = CreateWindow("Shared_Gauge", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, a, nullptr);
  HWND two = CreateWindow("Shared_Gauge", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, a, nullptr);
  EXPECT_EQ(SetClassLongPtr(one, 0, 1234), 0u);
  EXPECT_EQ(GetClassLongPtr(two, 0), 1234u);
  EXPECT_EQ(GetClassLong(two, 4), 0u);
  SetLastError(0);
  EXPECT_EQ(GetClassLongPtr(two, 1), 0u);  // 1 + 8 > 8
  EXPECT_EQ(GetLastError(), 1413u);
  EXPECT_EQ(GetClassLongPtr(two, GCL_CBCLSEXTRA), 8u);
  DestroyWindow(one);
  DestroyWindow(two);
  // Another module cannot take it away; its own module can.
  EXPECT_FALSE(UnregisterClass("Shared_Gauge", Module()));
  EXPECT_TRUE(UnregisterClass("Shared_Gauge", a));
  EXPECT_FALSE(GetClassInfo(a, "Shared_Gauge", &wc));
  EXPECT_TRUE(GetClassInfo(b, "Shared_Gauge", &wc));
  EXPECT_EQ(wc.lpfnWndProc, ProcOfB);
  // A global class is seen from every module.
  EXPECT_TRUE(UnregisterClass("Shared_Gauge", b));
  ASSERT_NE(RegisterIn(b, ProcOfB, CS_GLOBALCLASS), 0);
  EXPECT_TRUE(GetClassInfo(Module(), "Shared_Gauge", &wc));
  EXPECT_TRUE(UnregisterClass("Shared_Gauge", b));
  FreeLibrary(a);
  FreeLibrary(b);
  ZrTestSetLibraryPath(nullptr);
}

// Atoms of classes no longer registered are given out again: a plug-in
// that registers its class at every load and unregisters it at every free
// can be loaded any number of times, whatever its classes are named.
TEST_F(Windows, ClassAtomsAreReusedOnceTheirClassesAreGone) {
  ZrTestSetLibraryPath(ZRTEST_TESTBIN_DIR);
  HMODULE a = LoadLibrary("ZRKMOD.DLL"), b = LoadLibrary("ZRKMOD2.DLL");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // One name, one atom: held while any module's class of that name is.
  ATOM first = RegisterIn(a, ProcOfA);
  ASSERT_GE(first, 0xC000);
  EXPECT_EQ(RegisterIn(b, ProcOfB), first);
  EXPECT_TRUE(UnregisterClass("Shared_Gauge", a));
  EXPECT_EQ(RegisterIn(a, ProcOfA), first);
  EXPECT_TRUE(UnregisterClass("Shared_Gauge", a));
  EXPECT_TRUE(UnregisterClass("Shared_Gauge", b));
  // More rounds than there are atoms, with one name and with a new name
  // each time.
  int failed = 0;
  for (int i = 0; i < 0x4100 * 2; ++i) {
    char name[32];
    snprintf(name, sizeof name, i % 2 ? "Round_%d" : "Shared_Gauge", i);
    WNDCLASS wc{};
    wc.lpfnWndProc = ProcOfA;
    wc.hInstance = a;
    wc.lpszClassName = name;
    ATOM atom = RegisterClass(&wc);
    if (atom < 0xC000 || !UnregisterClass(name, a)) ++failed;
  }
  EXPECT_EQ(failed, 0);
  FreeLibrary(a);
  FreeLibrary(b);
  ZrTestSetLibraryPath(nullptr);
}

// One caret for the whole thread: made by one window, taken by the next
// that makes one, and gone with its window.
TEST_F(Windows, TheCaretBelongsToOneWindowAtATime) {
  HWND a = MakeWindow(), b = MakeWindow();
  POINT p{-1, -1};
  EXPECT_FALSE(SetCaretPos(3, 4));  // no caret yet
  EXPECT_FALSE(ShowCaret(nullptr));
  EXPECT_FALSE(DestroyCaret());
  ASSERT_TRUE(CreateCaret(a, nullptr, 1, 12));
  EXPECT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_TRUE(SetCaretPos(7, 8));
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 8);
  EXPECT_TRUE(ShowCaret(a));
  EXPECT_FALSE(ShowCaret(b));  // not b's
  EXPECT_FALSE(HideCaret(b));
  EXPECT_TRUE(HideCaret(nullptr));  // the caret's own window
  // b makes its own: a's is gone, at a new place.
  ASSERT_TRUE(CreateCaret(b, nullptr, 2, 10));
  EXPECT_FALSE(ShowCaret(a));
  EXPECT_TRUE(ShowCaret(b));
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 0);
  // It goes with its window.
  DestroyWindow(b);
  EXPECT_FALSE(SetCaretPos(1, 1));
  EXPECT_FALSE(DestroyCaret());
  EXPECT_FALSE(CreateCaret(b, nullptr, 1, 1));  // a destroyed window makes none
  EXPECT_FALSE(GetCaretPos(nullptr));
}
