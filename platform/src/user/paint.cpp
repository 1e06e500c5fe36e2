// Painting: update regions, WM_PAINT, device contexts of windows drawing
// into each window's backing bitmap through GDI, and scrolling.

#include <algorithm>
#include <set>

#include "internal.h"
#include "win/gdi.h"
#include "user/input.h"
#include "user/window.h"
#include "win/test.h"

namespace zrwin {
namespace {

struct Paint {
  std::set<HDC> handedOut;  // DCs of GetDC, GetWindowDC and BeginPaint
};

Paint &State() {
  static Paint *s = new Paint;
  return *s;
}

// The backing bitmap of the whole window, made or remade at its size.
HBITMAP EnsureSurface(Window &w) {
  LONG width = std::max<LONG>(1, w.rect.right - w.rect.left), height = std::max<LONG>(1, w.rect.bottom - w.rect.top);
  if (w.surface && w.surfaceSize.cx == width && w.surfaceSize.cy == height) return w.surface;
  // A DC of the window may still draw into the old surface: it goes with
  // the last of them.
  if (w.surface) RetireSurfaceBitmap(w.surface);
  w.surface = CreateSurfaceBitmap(width, height);
  w.surfaceSize = {width, height};
  return w.surface;
}

HDC MakeDC(Window &w, bool wholeWindow, const RECT *clip) {
  HBITMAP surface = EnsureSurface(w);
  RECT client = ClientInWindow(w);
  RECT visible = wholeWindow ? RECT{0, 0, w.surfaceSize.cx, w.surfaceSize.cy} : client;
  if (clip) IntersectRect(&visible, &visible, clip);
  POINT origin = wholeWindow ? POINT{0, 0} : POINT{client.left, client.top};
  HDC dc = CreateSurfaceDC(w.handle, surface, origin.x, origin.y, visible);
  if (dc) State().handedOut.insert(dc);
  return dc;
}

void AddUpdate(Window &w, const RECT &r, bool erase) {
  RECT area = ClientInWindow(w);
  RECT add;
  if (!IntersectRect(&add, &r, &area)) return;
  UnionRect(&w.update, &w.update, &add);
  if (erase) w.updateErase = true;
}

// A client rectangle (or the whole client area) in window coordinates.
RECT ToWindow(const Window &w, const RECT *clientRect) {
  RECT c = ClientInWindow(w);
  if (clientRect == nullptr) return c;
  RECT r = *clientRect;
  OffsetRect(&r, c.left, c.top);
  return r;
}

HWND FindPaint(HWND window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr || !(w->style & WS_VISIBLE)) return nullptr;
  if (!IsRectEmpty(&w->update)) return window;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (HWND h = FindPaint(*it)) return h;
  return nullptr;
}

void Invalidate(HWND window, const RECT *rect, bool erase, bool children) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return;
  AddUpdate(*w, ToWindow(*w, rect), erase);
  if (!children) return;
  for (HWND c : w->children) Invalidate(c, nullptr, erase, true);
}

// Invalidates (with erasing) the part of `whole` outside `hole`, as up to
// four bands: above, below, left and right of the hole.
void InvalidateDifference(HWND window, const RECT &whole, const RECT &hole) {
  RECT h;
  if (!IntersectRect(&h, &whole, &hole)) {
    InvalidateRect(window, &whole, TRUE);
    return;
  }
  const RECT bands[] = {{whole.left, whole.top, whole.right, h.top},
                        {whole.left, h.bottom, whole.right, whole.bottom},
                        {whole.left, h.top, h.left, h.bottom},
                        {h.right, h.top, whole.right, h.bottom}};
  for (const RECT &b : bands)
    if (!IsRectEmpty(&b)) InvalidateRect(window, &b, TRUE);
}

}  // namespace

void InvalidateWhole(Window &w, bool erase) { AddUpdate(w, ClientInWindow(w), erase); }

void ForgetWindowSurface(Window &w) {
  if (w.surface) RetireSurfaceBitmap(w.surface);
  w.surface = nullptr;
  w.surfaceSize = {0, 0};
}

// DCs not released when the windows go are released with them.
void ResetPaint() {
  std::set<HDC> dcs = std::move(State().handedOut);
  State().handedOut.clear();
  for (HDC dc : dcs) ReleaseSurfaceDC(dc);
}

HWND WindowToPaint(HWND filter) {
  if (filter && filter != reinterpret_cast<HWND>(-1)) return FindPaint(filter);
  if (filter) return nullptr;
  for (HWND top : Desktop().children)
    if (HWND h = FindPaint(top)) return h;
  return nullptr;
}

bool WindowSurface(HWND window, HBITMAP *surface, POINT *clientOrigin, RECT *visible) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return false;
  HBITMAP s = EnsureSurface(*w);
  RECT client = ClientInWindow(*w);
  if (surface) *surface = s;
  if (clientOrigin) *clientOrigin = {client.left, client.top};
  if (visible) *visible = client;
  return s != nullptr;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

BOOL WINAPI InvalidateRect(HWND window, const RECT *rect, BOOL erase) {
  if (window == nullptr) {
    for (HWND top : Desktop().children) Invalidate(top, nullptr, erase != FALSE, true);
    return TRUE;
  }
  if (CheckWindow(window) == nullptr) return FALSE;
  Invalidate(window, rect, erase != FALSE, false);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT *rect) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return FALSE;
  if (rect == nullptr) {
    w->update = {0, 0, 0, 0};
    w->updateErase = false;
    return TRUE;
  }
  RECT r = ToWindow(*w, rect);
  SubtractRect(&w->update, &w->update, &r);
  if (IsRectEmpty(&w->update)) w->updateErase = false;
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return FALSE;
  bool any = !IsRectEmpty(&w->update);
  if (rect) {
    RECT c = ClientInWindow(*w);
    *rect = any ? w->update : RECT{0, 0, 0, 0};
    if (any) OffsetRect(rect, -c.left, -c.top);
  }
  if (any && erase && w->updateErase) {
    HDC dc = GetDC(window);
    if (dc && SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0))
      if (Window *again = FindWindowRecord(window)) again->updateErase = false;
    if (dc) ReleaseDC(window, dc);
  }
  return any;
}

BOOL WINAPI UpdateWindow(HWND window) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return FALSE;
  if (!IsRectEmpty(&w->update) && ReallyVisible(*w)) SendMessage(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL WINAPI RedrawWindow(HWND window, const RECT *update, HRGN, UINT flags) {
  if (window == nullptr) window = Desktop().handle;
  Window *w = CheckWindow(window);
  if (w == nullptr) return FALSE;
  bool children = (flags & RDW_ALLCHILDREN) != 0;
  if (flags & RDW_INVALIDATE) Invalidate(window, update, (flags & RDW_ERASE) != 0, children);
  if (flags & RDW_VALIDATE) ValidateRect(window, update);
  if ((flags & RDW_INVALIDATE) && (flags & RDW_FRAME)) RedrawFrame(window);
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(window);
    if (children)
      for (HWND h : AllWindows())
        if (IsChild(window, h)) UpdateWindow(h);
  }
  return TRUE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  Window *w = CheckWindow(window);
  if (w == nullptr || paint == nullptr) return nullptr;
  *paint = PAINTSTRUCT{};
  if (w->frameDirty && HasFrame(*w)) {
    SendMessage(window, WM_NCPAINT, 1, 0);
    if ((w = FindWindowRecord(window)) == nullptr) return nullptr;
  }
  w->frameDirty = false;
  HideCaret(window);
  RECT update = w->update;
  bool erase = w->updateErase;
  w->update = {0, 0, 0, 0};
  w->updateErase = false;
  w->paints++;
  HDC dc = MakeDC(*w, false, &update);
  paint->hdc = dc;
  RECT c = ClientInWindow(*w);
  paint->rcPaint = update;
  if (!IsRectEmpty(&update)) OffsetRect(&paint->rcPaint, -c.left, -c.top);
  paint->fErase = erase;
  if (erase && dc) paint->fErase = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint) {
  if (paint && paint->hdc) {
    State().handedOut.erase(paint->hdc);
    ReleaseSurfaceDC(paint->hdc);
  }
  ShowCaret(window);
  return TRUE;
}

HDC WINAPI GetDC(HWND window) {
  Window *w = window ? CheckWindow(window) : &Desktop();
  if (w == nullptr) return nullptr;
  return MakeDC(*w, false, nullptr);
}

HDC WINAPI GetWindowDC(HWND window) {
  Window *w = window ? CheckWindow(window) : &Desktop();
  if (w == nullptr) return nullptr;
  return MakeDC(*w, true, nullptr);
}

int WINAPI ReleaseDC(HWND, HDC dc) {
  if (dc == nullptr || State().handedOut.erase(dc) == 0) return 0;
  ReleaseSurfaceDC(dc);
  return 1;
}

BOOL WINAPI ScrollWindow(HWND window, int dx, int dy, const RECT *scroll, const RECT *clip) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return FALSE;
  RECT client, area, limit;
  GetClientRect(window, &client);
  area = client;
  if (scroll) IntersectRect(&area, &area, scroll);
  limit = client;
  if (clip) IntersectRect(&limit, &limit, clip);
  if (scroll == nullptr) {
    // The whole client area moves: what waited for a paint moves with its
    // pixels, and so do the children.
    if (!IsRectEmpty(&w->update)) {
      RECT pending = w->update;
      bool erase = w->updateErase;
      w->update = RECT{0, 0, 0, 0};
      w->updateErase = false;
      OffsetRect(&pending, dx, dy);
      AddUpdate(*w, pending, erase);
    }
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
      Window *c = FindWindowRecord(child);
      if (c == nullptr) continue;
      SetWindowPos(child, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!IsWindow(window)) return FALSE;
  }
  // The pixels inside the area move within the clip.
  if (HDC dc = GetDC(window)) {
    ScrollDC(dc, dx, dy, &area, &limit, nullptr, nullptr);
    ReleaseDC(window, dc);
  }
  // What the scroll uncovers inside the clip waits for the next paint: the
  // area less where its pixels went. Pixels that come in from outside the
  // clip cover their place.
  RECT target, moved = area;
  OffsetRect(&moved, dx, dy);
  if (!IntersectRect(&target, &area, &limit)) return TRUE;
  if (!IntersectRect(&moved, &moved, &limit)) moved = RECT{0, 0, 0, 0};
  InvalidateDifference(window, target, moved);
  return TRUE;
}

BOOL WINAPI LockWindowUpdate(HWND) { return TRUE; }

ZRWIN_API int ZrTestPaintCount(HWND window) {
  Window *w = FindWindowRecord(window);
  return w ? w->paints : 0;
}

}  // extern "C"
