// The clipboard: ownership, formats in order, data owned by the clipboard,
// and delayed rendering.

#include <string.h>

#include "user_support.h"

using namespace usertest;

namespace {

class Clipboard : public UserTest {};

UINT gSylk;
int gRenders;

HGLOBAL Block(const char *text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  memcpy(GlobalLock(h), text, strlen(text) + 1);
  GlobalUnlock(h);
  return h;
}

std::string Text(HANDLE h) {
  const char *p = static_cast<const char *>(GlobalLock(h));
  std::string s = p ? p : "";
  GlobalUnlock(h);
  return s;
}

// An owner that promises text and renders it on request.
LRESULT CALLBACK OwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  Log().push_back(Logged{w, m, wp, lp});
  if (m == WM_RENDERFORMAT) {
    ++gRenders;
    SetClipboardData(static_cast<UINT>(wp), Block(wp == CF_TEXT ? "rendered" : "ID;PWKS"));
    return 0;
  }
  if (m == WM_RENDERALLFORMATS) {
    OpenClipboard(w);
    SendMessage(w, WM_RENDERFORMAT, CF_TEXT, 0);  // the text only: the other format is dropped
    CloseClipboard();
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

HWND MakeOwner() {
  WNDCLASS wc{};
  if (!GetClassInfo(Module(), "ClipOwner", &wc)) {
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = Module();
    wc.lpszClassName = "ClipOwner";
    RegisterClass(&wc);
  }
  return CreateWindow("ClipOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Module(), nullptr);
}

TEST_F(Clipboard, DelayedRenderingHappensOnFirstRequestOnly) {
  gRenders = 0;
  HWND owner = MakeOwner();
  gSylk = RegisterClipboardFormat("Sylk");
  EXPECT_EQ(RegisterClipboardFormat("SYLK"), gSylk);  // names ignore case
  ASSERT_TRUE(OpenClipboard(owner));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), owner);
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);  // promised
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(SetClipboardData(gSylk, nullptr), nullptr);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_EQ(gRenders, 0);

  HWND reader = MakeWindow();
  ASSERT_TRUE(OpenClipboard(reader));
  EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));  // in the order they were set
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), gSylk);
  EXPECT_EQ(EnumClipboardFormats(gSylk), 0u);
  char name[16];
  EXPECT_EQ(GetClipboardFormatName(gSylk, name, sizeof name), 4);
  EXPECT_STREQ(name, "Sylk");
  EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
  HANDLE text = GetClipboardData(CF_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Text(text), "rendered");
  EXPECT_EQ(GetClipboardData(CF_TEXT), text);
  EXPECT_EQ(gRenders, 1);
  EXPECT_EQ(Count(WM_RENDERFORMAT, owner), 1);
  // Emptying tells the owner, frees the data and makes the opener the owner.
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(Count(WM_DESTROYCLIPBOARD, owner), 1);
  EXPECT_EQ(GlobalFlags(text), static_cast<UINT>(GMEM_INVALID_HANDLE));
  EXPECT_EQ(GetClipboardOwner(), reader);
  EXPECT_EQ(CountClipboardFormats(), 0);
  CloseClipboard();
}

TEST_F(Clipboard, AnOwnerThatGoesAwayRendersWhatItPromised) {
  gRenders = 0;
  HWND owner = MakeOwner();
  OpenClipboard(owner);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, nullptr);
  SetClipboardData(CF_SYLK, nullptr);
  CloseClipboard();
  DestroyWindow(owner);
  EXPECT_EQ(Count(WM_RENDERALLFORMATS, owner), 1);
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  // What it rendered stays; what it did not is gone.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_SYLK));
  OpenClipboard(nullptr);
  EXPECT_EQ(Text(GetClipboardData(CF_TEXT)), "rendered");
  CloseClipboard();
}

TEST_F(Clipboard, OpeningAndHandlesAreChecked) {
  HWND a = MakeWindow(), b = MakeWindow();
  EXPECT_EQ(SetClipboardData(CF_TEXT, Block("x")), nullptr);  // not open
  EXPECT_EQ(GetLastError(), 1418u);
  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_FALSE(OpenClipboard(b));
  EXPECT_TRUE(OpenClipboard(a));
  EmptyClipboard();
  int notABlock = 0;
  EXPECT_EQ(SetClipboardData(CF_TEXT, &notABlock), nullptr);
  HGLOBAL first = Block("one");
  HGLOBAL second = Block("two");
  EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
  EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);  // replaces and frees the first
  EXPECT_EQ(GlobalFlags(first), static_cast<UINT>(GMEM_INVALID_HANDLE));
  EXPECT_EQ(CountClipboardFormats(), 1);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // not open
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  EXPECT_EQ(RegisterWindowMessage("Sylk"), RegisterClipboardFormat("Sylk"));
}

TEST_F(Clipboard, EditControlsCutCopyAndPaste) {
  HWND top = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND from = CreateWindow("EDIT", "hello world", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top, nullptr, nullptr, nullptr);
  HWND to = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 30, 100, 20, top, nullptr, nullptr, nullptr);
  SendMessage(from, EM_SETSEL, 6, 11);
  SendMessage(from, WM_CUT, 0, 0);
  char text[32];
  GetWindowText(from, text, sizeof text);
  EXPECT_STREQ(text, "hello ");
  SendMessage(to, WM_PASTE, 0, 0);
  SendMessage(to, WM_PASTE, 0, 0);
  GetWindowText(to, text, sizeof text);
  EXPECT_STREQ(text, "worldworld");
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
}

}  // namespace
