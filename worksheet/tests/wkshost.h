// Integration tests: the worksheet library loaded by name through the
// platform's loader, as a host does, with one host instance.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wks.h"
#include "zrtest.h"

// A window of the test program that records the messages it gets.
struct RecordingWindow {
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  RecordingWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "WksTestWindow";
    RegisterClass(&wc);  // once for the program; later calls find it there
    window = CreateWindow("WksTestWindow", "frame", 0, 0, 0, 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
    Messages().clear();
  }
  ~RecordingWindow() {
    if (window) DestroyWindow(window);
  }
  static std::vector<Message> &Messages() {
    static std::vector<Message> messages;
    return messages;
  }
  // The messages of one kind, in order.
  static std::vector<Message> Of(UINT message) {
    std::vector<Message> out;
    for (const Message &m : Messages())
      if (m.message == message) out.push_back(m);
    return out;
  }
  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER) Messages().push_back({message, wParam, lParam});
    return DefWindowProc(w, message, wParam, lParam);
  }
  HWND window = nullptr;
};

class Worksheet {
 public:
  // Loads ZRWKS32.DLL and opens an instance with `key` for the host.
  explicit Worksheet(zrtest::RecordingHost &host, WKSKEY key = 1, const char *file = "ZRWKS32.DLL",
                     HWND frame = nullptr, HWND mdiClient = nullptr)
      : host_(host) {
    module = LoadLibrary(file);
    if (module == nullptr) return;
    getInfo = reinterpret_cast<WksGetInfoProc>(GetProcAddress(module, "wksGetInfo"));
    init = reinterpret_cast<WksInitProc>(GetProcAddress(module, "wksInit"));
    if (getInfo == nullptr || init == nullptr) return;
    record = Record(key);
    record.frame = frame;
    record.mdiClient = mdiClient;
    opened = init(&record, &table) == 1;
  }
  ~Worksheet() {
    if (opened) table.wksDone(record.hostKey);
    if (module) FreeLibrary(module);
  }
  Worksheet(const Worksheet &) = delete;
  Worksheet &operator=(const Worksheet &) = delete;

  WksInitRec Record(WKSKEY key) const {
    WksInitRec r{};
    r.callerWord = 0x1234;
    r.hostKey = key;
    r.appName = "TestHost";
    r.profilePath = host_.profile().c_str();
    r.callback = zrtest::RecordingHost::Callback();
    return r;
  }

  // A document with some cells: numbers by row in column A, "x" in B1.
  HWKS Create() { return table.wksCreate(record.hostKey); }
  int SetNumber(HWKS doc, LONG row, LONG column, float v) { return table.wksSetCell(doc, row, column, &v, WKS_NUMBER); }
  int SetText(HWKS doc, LONG row, LONG column, const char *t) {
    return table.wksSetCell(doc, row, column, t, WKS_TEXT);
  }
  std::string Formatted(HWKS doc, LONG row, LONG column, int size = 64) {
    std::string buffer(static_cast<size_t>(size > 0 ? size : 1), '#');
    table.wksGetFormattedCell(doc, row, column, buffer.data(), size);
    return buffer.c_str();
  }

  HMODULE module = nullptr;
  WksGetInfoProc getInfo = nullptr;
  WksInitProc init = nullptr;
  WksInitRec record{};
  WKS_TABLE table{};
  bool opened = false;

 private:
  zrtest::RecordingHost &host_;
};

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

inline void Pump() {
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}
