// Unit tests of the worksheet's commands on a live worksheet window: a
// frame that records every message the library sends it, an MDI client,
// and one window showing the test's document, current, with its marks set
// by hand.
#pragma once

#include <string.h>

#include <functional>
#include <vector>

#include "tests/unit.h"
#include "win/test.h"

class SheetWindow : public UnitSheet {
 public:
  struct Notice {
    UINT message;
    WPARAM wParam;
    CellRect cells;  // of WM_USER+3004 with a rectangle
    bool hasCells;
  };

  void SetUp() override {
    UnitSheet::SetUp();
    ZrTestSetFontDirectory("/usr/share/fonts/truetype/dejavu");
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "SheetWindowFrame";
    RegisterClass(&wc);
    frame = CreateWindow("SheetWindowFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                         wc.hInstance, nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 5000};
    client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 620, 440, frame, nullptr,
                          wc.hInstance, &ccs);
    doc->instance->frame = frame;
    doc->instance->mdiClient = client;
    doc->instance->mainWindow = frame;
    RECT place = {0, 0, 600, 420};
    window = wksCreateWindow(handle, &place, 0);
    ASSERT_NE(window, nullptr);
    wnd = WndFromWindow(window);
    ASSERT_NE(wnd, nullptr);
    ASSERT_EQ(PushWksWnd(wnd), 1);
    Notices().clear();
    Action() = nullptr;
    ZrTestScriptClear();
    host.Clear();
  }
  void TearDown() override {
    Action() = nullptr;
    ZrTestScriptClear();
    if (IsWindow(window)) wksDestroyWindow(window);
    doc = DocFromHandle(handle);
    if (doc) doc->instance->frame = doc->instance->mdiClient = doc->instance->mainWindow = nullptr;
    DestroyWindow(frame);
    UnitSheet::TearDown();
  }

  // Marks of the window, each (first column, first row, last column, last row).
  void SetMarks(const std::vector<CellRect> &marks) {
    wnd->markCount = 0;
    for (const CellRect &m : marks) wnd->marks[wnd->markCount++] = m;
  }
  // The texts of the reports that reached the host, in order.
  std::vector<std::string> Reported() const {
    std::vector<std::string> out;
    for (const auto &r : host.Texts()) out.push_back(r.text);
    return out;
  }
  // Runs the code once, from the first message pumped after a status
  // dialog opened (it disables the frame, the host's main window).
  void DuringPump(std::function<void()> f) { Action() = std::move(f); }
  // The cells of WM_USER+3004 notices since the last clear.
  std::vector<CellRect> CellsChanged() const {
    std::vector<CellRect> out;
    for (const Notice &n : Notices())
      if (n.message == WM_USER + 3004 && n.hasCells) out.push_back(n.cells);
    return out;
  }

  // The notices of one message since the last clear.
  static std::vector<Notice> NoticesOf(UINT message) {
    std::vector<Notice> out;
    for (const Notice &n : Notices())
      if (n.message == message) out.push_back(n);
    return out;
  }

  static constexpr UINT kRunAction = WM_USER + 900;
  static std::vector<Notice> &Notices() {
    static std::vector<Notice> notices;
    return notices;
  }
  static std::function<void()> &Action() {
    static std::function<void()> action;
    return action;
  }
  static bool StatusDialogOpen() {
    const WksDoc *d = gWks.currentDoc;
    return d && d->instance && d->instance->statusDialog;
  }
  static LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENABLE && !wParam && Action() && StatusDialogOpen()) PostMessage(w, kRunAction, 0, 0);
    if (message == kRunAction) {
      std::function<void()> f = std::move(Action());
      Action() = nullptr;
      if (f) f();
      return 0;
    }
    if (message >= WM_USER) {
      Notice n{message, wParam, {}, false};
      if (message == WM_USER + 3004 && lParam) {
        memcpy(&n.cells, reinterpret_cast<const void *>(lParam), sizeof n.cells);
        n.hasCells = true;
      }
      Notices().push_back(n);
    }
    return DefWindowProc(w, message, wParam, lParam);
  }

  HWND frame = nullptr, client = nullptr, window = nullptr;
  WksWnd *wnd = nullptr;
};

inline bool operator==(const CellRect &a, const CellRect &b) {
  return a.firstColumn == b.firstColumn && a.firstRow == b.firstRow && a.lastColumn == b.lastColumn &&
         a.lastRow == b.lastRow;
}
inline std::ostream &operator<<(std::ostream &os, const CellRect &r) {
  return os << "(" << r.firstColumn << ", " << r.firstRow << ", " << r.lastColumn << ", " << r.lastRow << ")";
}
