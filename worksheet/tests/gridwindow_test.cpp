// Worksheet windows through the host's table: a frame that records the
// host notifications, an MDI client, and the library loaded by name.

#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/test.h"
#include "wkshost.h"

namespace {

constexpr const char *kFonts = "/usr/share/fonts/truetype/dejavu";

// The host's frame: records what the library sends and posts it, and lets
// a test act from inside a notification.
struct HostFrame {
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  HostFrame() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "WksGridTestFrame";
    RegisterClass(&wc);
    frame = CreateWindow("WksGridTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                         nullptr, wc.hInstance, nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 5000};
    client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600, 400, frame, nullptr,
                          wc.hInstance, &ccs);
    Messages().clear();
    Hook() = nullptr;
  }
  ~HostFrame() {
    Hook() = nullptr;
    if (frame) DestroyWindow(frame);
  }
  static std::vector<Message> &Messages() {
    static std::vector<Message> m;
    return m;
  }
  static std::function<void(const Message &)> &Hook() {
    static std::function<void(const Message &)> hook;
    return hook;
  }
  static std::vector<Message> Of(UINT message) {
    std::vector<Message> out;
    for (const Message &m : Messages())
      if (m.message == message) out.push_back(m);
    return out;
  }
  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER + 3000 && message <= WM_USER + 3011) {
      Messages().push_back({message, wParam, lParam});
      if (Hook()) Hook()({message, wParam, lParam});
      return 0;
    }
    return DefWindowProc(w, message, wParam, lParam);
  }
  HWND frame = nullptr;
  HWND client = nullptr;
};

void Pump() {
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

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

}  // namespace
