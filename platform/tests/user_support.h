// Helpers of the window-manager tests: a recording window class, a
// fixture that resets the stand-in, and pumping.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/test.h"
#include "win/win.h"

namespace usertest {

// The fonts every window-manager test sees: Debian's DejaVu faces.
constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu";

struct Logged {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message that reaches a window of the class "UserTestWindow".
std::vector<Logged> &Log();
// The messages of the log (optionally only those of one window), in order.
std::vector<UINT> Messages(HWND window = nullptr);
int Count(UINT message, HWND window = nullptr);
HINSTANCE Module();
// A window of the recording class; a child when parent is given.
HWND MakeWindow(HWND parent = nullptr, DWORD style = WS_OVERLAPPEDWINDOW, int x = 10, int y = 20, int w = 300,
                int h = 200, int id = 0);
// Dispatches every queued message (paints and due timers too); the count.
int Pump(int limit = 1000);
// The same, each message offered to the accelerator table first, as a
// host's loop does.
int PumpAccelerated(HWND window, HACCEL table, int limit = 1000);
// The wParam of every WM_COMMAND of the log, in order.
std::vector<WPARAM> Commands();

// Resets the stand-in and shows it only the DejaVu fonts.
class UserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace usertest
