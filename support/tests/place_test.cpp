// PlaceWindow: centring in the parent's client area, x on a multiple of 8,
// the window kept on the screen.

#include <gtest/gtest.h>

#include "place/place.h"
#include "zrtest.h"

namespace supporttest {
namespace {

HWND Popup(int x, int y, int w, int h) {
  return CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

struct Placement {
  const char *what;
  bool desktop;       // the parent is null
  RECT parent;        // a borderless popup: its client area
  int width, height;  // the window placed
  POINT expected;     // its new top left corner, on the screen
};

const Placement kPlacements[] = {
    {"340 left beside 300, half of it rounded to 8", false, {0, 0, 640, 480}, 300, 100, {168, 190}},
    {"y is not rounded", false, {0, 0, 640, 480}, 300, 101, {168, 190}},  // 189.5 rounds half away from zero
    {"the parent's client origin is added", false, {100, 50, 740, 530}, 300, 100, {268, 240}},
    {"a null parent is the desktop", true, {}, 300, 100, {360, 334}},
    {"wider than the screen: x 0", true, {}, 1200, 100, {0, 334}},
    {"taller than the screen: y 0", true, {}, 300, 900, {360, 0}},
    {"kept inside the screen's right edge", false, {900, 0, 1400, 200}, 300, 100, {724, 50}},
};

TEST(PlaceWindow, CentresOnTheParentAndStaysOnTheScreen) {
  zrtest::RecordingHost host;  // a fresh stand-in: a 1024 x 768 screen
  for (const Placement &p : kPlacements) {
    SCOPED_TRACE(p.what);
    HWND parent =
        p.desktop ? nullptr
                  : Popup(p.parent.left, p.parent.top, p.parent.right - p.parent.left, p.parent.bottom - p.parent.top);
    HWND window = Popup(5, 7, p.width, p.height);
    PlaceWindow(parent, window, 1, 2, 1, 2);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, p.expected.x);
    EXPECT_EQ(r.top, p.expected.y);
    EXPECT_EQ(r.right - r.left, p.width);
    EXPECT_EQ(r.bottom - r.top, p.height);
    DestroyWindow(window);
    if (parent) DestroyWindow(parent);
  }
}

TEST(PlaceWindow, OtherFractionsOfTheRoom) {
  zrtest::RecordingHost host;
  HWND parent = Popup(0, 0, 640, 480);
  HWND window = Popup(0, 0, 240, 80);
  PlaceWindow(parent, window, 1, 4, 3, 4);  // 400 x 1/4 = 100 -> 104; 400 x 3/4 = 300
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 104);
  EXPECT_EQ(r.top, 300);
  DestroyWindow(window);
  DestroyWindow(parent);
}

}  // namespace
}  // namespace supporttest
