// Pictures of windows: a window's backing bitmap with the bitmaps of its
// visible descendants drawn over it in z-order, each clipped to its
// parent's client area.

#include <algorithm>

#include "internal.h"
#include "user/window.h"
#include "win/gdi.h"
#include "win/test.h"

namespace zrwin {
namespace {

// Copies the window's pixels to `dc` at `at` (the window's top left in the
// picture), within `clip` (picture coordinates), then its children.
void Compose(HWND window, HDC dc, POINT at, RECT clip) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr || !(w->style & WS_VISIBLE)) return;
  HBITMAP surface;
  RECT client;
  if (!WindowSurface(window, &surface, nullptr, &client)) return;
  RECT whole{at.x, at.y, at.x + w->surfaceSize.cx, at.y + w->surfaceSize.cy};
  RECT part;
  if (IntersectRect(&part, &whole, &clip)) {
    RECT all{0, 0, w->surfaceSize.cx, w->surfaceSize.cy};
    HDC source = CreateSurfaceDC(nullptr, surface, 0, 0, all);
    if (source) {
      BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, source, part.left - at.x,
             part.top - at.y, SRCCOPY);
      ReleaseSurfaceDC(source);
    }
  }
  OffsetRect(&client, at.x, at.y);
  RECT inner;
  if (!IntersectRect(&inner, &client, &clip)) return;
  std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {  // the bottom first
    Window *c = FindWindowRecord(*it);
    if (c == nullptr) continue;
    Compose(*it, dc, POINT{client.left + c->rect.left, client.top + c->rect.top}, inner);
  }
}

}  // namespace

}  // namespace zrwin

using namespace zrwin;

extern "C" {

ZRWIN_API HBITMAP ZrTestWindowPicture(HWND window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return nullptr;
  int width = std::max<LONG>(1, w->rect.right - w->rect.left), height = std::max<LONG>(1, w->rect.bottom - w->rect.top);
  HBITMAP picture = CreateSurfaceBitmap(width, height);
  RECT all{0, 0, width, height};
  HDC dc = picture ? CreateSurfaceDC(nullptr, picture, 0, 0, all) : nullptr;
  if (dc == nullptr) {
    if (picture) DeleteObject(picture);
    return nullptr;
  }
  bool visible = (w->style & WS_VISIBLE) != 0;
  w->style |= WS_VISIBLE;  // a picture of a hidden window shows what it holds
  Compose(window, dc, POINT{0, 0}, all);
  if (!visible) w->style &= ~WS_VISIBLE;
  ReleaseSurfaceDC(dc);
  return picture;
}

}  // extern "C"
