// Helpers of the window-manager tests.

#include "user_support.h"

namespace usertest {
namespace {

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Logged{window, message, wParam, lParam});
  return DefWindowProc(window, message, wParam, lParam);
}

void RegisterOnce() {
  WNDCLASS wc{};
  if (GetClassInfo(Module(), "UserTestWindow", &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = RecordingProc;
  wc.cbWndExtra = 16;
  wc.hInstance = Module();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "UserTestWindow";
  RegisterClass(&wc);
}

}  // namespace

std::vector<Logged> &Log() {
  static std::vector<Logged> log;
  return log;
}

std::vector<UINT> Messages(HWND window) {
  std::vector<UINT> out;
  for (const Logged &l : Log())
    if (window == nullptr || l.window == window) out.push_back(l.message);
  return out;
}

int Count(UINT message, HWND window) {
  int n = 0;
  for (const Logged &l : Log())
    if (l.message == message && (window == nullptr || l.window == window)) ++n;
  return n;
}

HINSTANCE Module() { return GetModuleHandle(nullptr); }

HWND MakeWindow(HWND parent, DWORD style, int x, int y, int w, int h, int id) {
  RegisterOnce();
  if (parent) style |= WS_CHILD;
  return CreateWindowEx(0, "UserTestWindow", "test", style, x, y, w, h, parent,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), Module(), nullptr);
}

int Pump(int limit) {
  MSG msg;
  int n = 0;
  while (n < limit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++n;
  }
  return n;
}

int PumpAccelerated(HWND window, HACCEL table, int limit) {
  MSG msg;
  int n = 0;
  while (n < limit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!TranslateAccelerator(window, table, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    ++n;
  }
  return n;
}

std::vector<WPARAM> Commands() {
  std::vector<WPARAM> out;
  for (const Logged &l : Log())
    if (l.message == WM_COMMAND) out.push_back(l.wParam);
  return out;
}

void UserTest::SetUp() {
  ZrTestReset();
  ZrTestSetFontDirectory(kDejaVu);
  Log().clear();
}

void UserTest::TearDown() {
  ZrTestReset();
  Log().clear();
}

}  // namespace usertest
