// Where windows are: frames, rectangles, coordinate mapping, moving,
// sizing, z-order and showing, and the system metrics of the screen.

#include <algorithm>

#include "internal.h"
#include "user/window.h"
#include "win/kernel.h"
#include "win/test.h"

namespace zrwin {
namespace {

// Works out where windows and their client areas lie, and changes it. A window's rect is stored in
// its parent's client coordinates; FrameInsets gives the thickness around the client area, and
// WindowOrigin and ClientOrigin call each other up the parent chain to reach screen coordinates.
// MoveWindow, BringWindowToTop and ShowWindow all go through SetWindowPos, which announces the
// change, stores it and then reports it. A parent's children list is the z-order, front first, and
// hit testing walks it in that order. The sizes below serve both FrameInsets and GetSystemMetrics,
// which keeps layout and painting in step.
constexpr int kBorder = 1, kDialogFrame = 3, kThickFrame = 4, kCaption = 19, kMenuBar = 19, kScrollBar = 16;

struct Screen {
  int width = 1024;
  int height = 768;
};

// Created on first use and never freed, so it stays usable while other static objects are being
// destroyed at exit.
Screen &ScreenState() {
  static Screen *s = new Screen;
  return *s;
}

// The rectangle a maximized window takes, in its parent's client coordinates.
RECT MaximizedRect(const Window &w) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // A child window fills its parent's client area instead of the screen.
  if (IsChildWindow(w)) GetClientRect(w.parent, &area);
  RECT in = FrameInsets(w);
  return {area.left - in.left, area.top - in.top, area.right + in.right, area.bottom + in.bottom};
}

// Moves w within its parent's children, where the first entry is the frontmost. The handle is
// removed before the search, so it cannot appear twice and the iterator found stays valid. In {A,
// B, C}, placing A after B gives {B, C} and then {B, A, C}. An insertAfter that is not a sibling
// puts the window in front.
void Reorder(Window &w, HWND insertAfter) {
  Window *p = FindWindowRecord(w.parent);
  if (p == nullptr) return;
  auto &c = p->children;
  c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    c.insert(c.begin(), w.handle);
  } else if (insertAfter == HWND_BOTTOM) {
    c.push_back(w.handle);
  } else {
    auto it = std::find(c.begin(), c.end(), insertAfter);
    c.insert(it == c.end() ? c.begin() : it + 1, w.handle);
  }
}

}  // namespace

void ResetScreen() { ScreenState() = Screen{}; }

// The space between window edge and client area on each side. Only one border kind counts, with
// the sizing frame first, then the dialog frame, then the thin line. A sizing frame with caption
// and menu gives 4 left, right and bottom, and 4 + 19 + 19 = 42 at the top. PaintFrame draws the
// same layers, so a change here needs one there.
RECT FrameInsets(DWORD style, DWORD exStyle, bool hasMenu) {
  int b = 0;
  if (style & WS_THICKFRAME)
    b = kThickFrame;
  else if ((style & WS_CAPTION) == WS_DLGFRAME || (exStyle & WS_EX_DLGMODALFRAME))
    b = kDialogFrame;
  else if (style & WS_BORDER)
    b = kBorder;
  RECT r{b, b, b, b};
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += kCaption;
  if (hasMenu) r.top += kMenuBar;
  // The client edge wins when both edge styles are set; the two are not added up.
  int edge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
  r.left += edge;
  r.top += edge;
  r.right += edge;
  r.bottom += edge;
  if (style & WS_VSCROLL) r.right += kScrollBar;
  if (style & WS_HSCROLL) r.bottom += kScrollBar;
  return r;
}

// The menu field of a child window is not counted as a menu bar; in Win32 it carries the control's
// identifier.
RECT FrameInsets(const Window &w) { return FrameInsets(w.style, w.exStyle, !IsChildWindow(w) && w.menu != nullptr); }

RECT ClientInWindow(const Window &w) {
  RECT in = FrameInsets(w);
  LONG width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  RECT r{in.left, in.top, width - in.right, height - in.bottom};
  // A window smaller than its frame gets an empty client area, never a negative one: 5 wide with
  // insets of 4 gives right = 1, raised to left = 4.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Adds the parent's client origin to the stored position. A button at (10, 20) inside a captioned
// sizing-frame window at (100, 50) has a parent client origin of (104, 73), so it lies at (114,
// 93) on the screen.
POINT WindowOrigin(const Window &w) {
  POINT p{w.rect.left, w.rect.top};
  if (Window *parent = FindWindowRecord(w.parent)) {
    POINT o = ClientOrigin(*parent);
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}

POINT ClientOrigin(const Window &w) {
  // The desktop ends the mutual recursion with WindowOrigin, and its client origin is the
  // screen's.
  if (IsDesktop(w.handle)) return {0, 0};
  POINT p = WindowOrigin(w);
  RECT in = FrameInsets(w);
  return {p.x + in.left, p.y + in.top};
}

// A window is seen only if it and each ancestor up to the desktop has WS_VISIBLE, so a child keeps
// its own bit while a hidden parent hides it.
bool ReallyVisible(const Window &w) {
  for (const Window *c = &w; c; c = FindWindowRecord(c->parent)) {
    if (!(c->style & WS_VISIBLE)) return false;
    if (IsDesktop(c->handle)) return true;
  }
  return true;
}

bool TakesInput(const Window &w) {
  if (!ReallyVisible(w)) return false;
  for (const Window *c = &w; c && !IsDesktop(c->handle); c = FindWindowRecord(c->parent)) {
    if (c->style & WS_DISABLED) return false;
    // A disabled parent blocks its children, but the walk ends at the first window that is not a
    // child, after that window's own check.
    if (!IsChildWindow(*c)) break;
  }
  return true;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) return FALSE;
  *rect = {left, top, right, bottom};
  return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL WINAPI CopyRect(LPRECT to, const RECT *from) {
  if (to == nullptr || from == nullptr) return FALSE;
  *to = *from;
  return TRUE;
}

// Negative amounts shrink the rectangle, with no check that the sides cross: {0, 0, 10, 10} by -1
// becomes {1, 1, 9, 9}.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left -= dx;
  rect->top -= dy;
  rect->right += dx;
  rect->bottom += dy;
  return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

// A null rectangle counts as empty, and so does one with its sides reversed.
BOOL WINAPI IsRectEmpty(const RECT *rect) {
  return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL WINAPI IntersectRect(LPRECT out, const RECT *a, const RECT *b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Built in a local first, so out may be the same rectangle as a or b. Rectangles that merely
  // touch have no overlap, because right and bottom are exclusive.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *out = {0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL WINAPI UnionRect(LPRECT out, const RECT *a, const RECT *b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  // An empty input is ignored rather than stretching the result to its coordinates.
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *out = {0, 0, 0, 0};
    return FALSE;
  }
  if (ea) {
    *out = *b;
  } else if (eb) {
    *out = *a;
  } else {
    *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

// Returns whether anything is left of a. Taking {60, 0, 120, 50} from {0, 0, 100, 50} gives an
// overlap of {60, 0, 100, 50}, which spans the full height and touches the right side, so right
// becomes 60. A hole, a corner or a strip through the middle leaves a unchanged. When b covers a,
// left and right meet and the result is empty.
BOOL WINAPI SubtractRect(LPRECT out, const RECT *a, const RECT *b) {
  if (out == nullptr || a == nullptr || b == nullptr) return FALSE;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    // Only a cut across a whole side leaves a rectangle.
    if (i.top <= r.top && i.bottom >= r.bottom) {
      if (i.left <= r.left) r.left = std::min(i.right, r.right);
      if (i.right >= r.right) r.right = std::max(i.left, r.left);
    } else if (i.left <= r.left && i.right >= r.right) {
      if (i.top <= r.top) r.top = std::min(i.bottom, r.bottom);
      if (i.bottom >= r.bottom) r.bottom = std::max(i.top, r.top);
    }
  }
  *out = r;
  return !IsRectEmpty(out);
}

BOOL WINAPI EqualRect(const RECT *a, const RECT *b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Left and top belong to the rectangle, right and bottom do not, so two adjacent rectangles never
// both claim a point.
BOOL WINAPI PtInRect(const RECT *rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  Window *w = CheckWindow(window);
  if (w == nullptr || rect == nullptr) return FALSE;
  POINT o = WindowOrigin(*w);
  *rect = {o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  Window *w = CheckWindow(window);
  if (w == nullptr || rect == nullptr) return FALSE;
  RECT c = ClientInWindow(*w);
  *rect = {0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  // Scroll bars are masked out, as in Win32, so a caller who wants them must add their size. With
  // a sizing frame, caption and menu, a client of {0, 0, 640, 480} becomes {-4, -42, 644, 484}.
  RECT in = FrameInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  Window *w = CheckWindow(window);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT o = ClientOrigin(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  Window *w = CheckWindow(window);
  if (w == nullptr || point == nullptr) return FALSE;
  POINT o = ClientOrigin(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// A null window stands for the screen. The shift is the difference of the two client origins: from
// (104, 73) to (114, 93) it is (-10, -20), so (15, 25) becomes (5, 5). The return value packs dx
// in the low word and dy in the high word; 0 means either no shift or an invalid window.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Window *w = CheckWindow(from);
    if (w == nullptr) return 0;
    a = ClientOrigin(*w);
  }
  if (to) {
    Window *w = CheckWindow(to);
    if (w == nullptr) return 0;
    b = ClientOrigin(*w);
  }
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// The first hit is the frontmost, as children are in z-order. The test uses the whole window
// rectangle, frame included, in screen coordinates.
static HWND ChildAt(HWND parent, POINT screen, bool visibleOnly) {
  Window *p = FindWindowRecord(parent);
  if (p == nullptr) return nullptr;
  for (HWND c : p->children) {
    Window *w = FindWindowRecord(c);
    if (w == nullptr || (visibleOnly && !(w->style & WS_VISIBLE))) continue;
    RECT r;
    GetWindowRect(c, &r);
    if (PtInRect(&r, screen)) return c;
  }
  return nullptr;
}

HWND WINAPI WindowFromPoint(POINT point) {
  HWND found = ChildAt(Desktop().handle, point, true);
  // Goes one level down per round until no visible child contains the point; found then holds the
  // deepest hit, or null if there was none at the top level.
  for (HWND deeper = found; deeper; deeper = ChildAt(found, point, true)) found = deeper;
  return found;
}

HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
  Window *p = CheckWindow(parent);
  if (p == nullptr) return nullptr;
  RECT client;
  GetClientRect(parent, &client);
  if (!PtInRect(&client, point)) return nullptr;
  ClientToScreen(parent, &point);
  // Only direct children are searched, hidden ones included, unlike WindowFromPoint. A point on
  // bare client area yields the parent itself.
  HWND c = ChildAt(parent, point, false);
  return c ? c : parent;
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window *w = CheckWindow(window);
  if (w == nullptr || IsDesktop(window)) return FALSE;
  WINDOWPOS wp{window, insertAfter, x, y, cx, cy, flags};
  // Filled in before the message is sent, so its receiver sees the real position and size instead
  // of arguments the flags say to ignore.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING)) SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // The receiver may have changed wp or destroyed the window, so the record is looked up again and
  // the values are taken from wp from here on.
  if ((w = FindWindowRecord(window)) == nullptr) return FALSE;
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  RECT old = w->rect;
  RECT now{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  bool moved = now.left != old.left || now.top != old.top;
  bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
  w->rect = now;
  if (!(wp.flags & SWP_NOZORDER)) Reorder(*w, wp.hwndInsertAfter);
  // These record actual changes of visibility; showing a window that already has WS_VISIBLE counts
  // as neither.
  bool shown = false, hidden = false;
  if ((wp.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
    w->style |= WS_VISIBLE;
    shown = true;
  }
  if ((wp.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
    w->style &= ~WS_VISIBLE;
    hidden = true;
  }
  // Tells the receiver of WM_WINDOWPOSCHANGED what really changed, even if the caller asked for a
  // move to the same place.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  // A pure move does not invalidate the window; a new size, showing it or a changed frame does.
  if (sized || shown || (wp.flags & SWP_FRAMECHANGED)) InvalidateWhole(*w, true);
  if (hidden) ForgetWindowFocus(window);
  SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  // The window may be gone after the message, but the change was made, so the call still succeeds.
  if ((w = FindWindowRecord(window)) == nullptr) return TRUE;
  if (shown && !IsChildWindow(*w) && !(flags & SWP_NOACTIVATE)) SetActiveWindow(window);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL WINAPI BringWindowToTop(HWND window) {
  // The zeros are replaced by the current rectangle because of the two flags. No activation
  // follows, since SetWindowPos activates only a window it has just made visible.
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window was visible before, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND window, int command) {
  Window *w = CheckWindow(window);
  if (w == nullptr || IsDesktop(window)) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    SendMessage(window, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Looked up again after the messages. Hiding the active top-level window passes activation to
    // its owner.
    if ((w = FindWindowRecord(window)) && !IsChildWindow(*w) && GetActiveWindow() == window) SetActiveWindow(w->owner);
    return TRUE;
  }
  bool activate =
      command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  RECT target = w->rect;
  DWORD state = w->style & (WS_MAXIMIZE | WS_MINIMIZE);
  // Commands not listed below, such as SW_SHOW, keep the current state and rectangle.
  DWORD wanted = state;
  switch (command) {
    case SW_SHOWMAXIMIZED:
      wanted = WS_MAXIMIZE;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      wanted = WS_MINIMIZE;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      wanted = 0;
      break;
    default:
      break;
  }
  if (wanted != state) {
    // Saved only when leaving the normal state, so going from maximized to minimized keeps the
    // normal rectangle for a later restore.
    if (state == 0) w->restore = w->rect;
    if (wanted == WS_MAXIMIZE)
      target = MaximizedRect(*w);
    else if (wanted == WS_MINIMIZE)
      target = {w->restore.left, w->restore.top, w->restore.left + 160, w->restore.top + 24};
    else
      target = w->restore;
    // Set before any message goes out, so handlers that ask IsIconic or IsZoomed get the new
    // state.
    w->style = (w->style & ~(WS_MAXIMIZE | WS_MINIMIZE)) | wanted;
  }
  if (!wasVisible) SendMessage(window, WM_SHOWWINDOW, TRUE, 0);
  UINT flags = SWP_NOZORDER | SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE);
  if (wanted != state) flags |= SWP_FRAMECHANGED;
  SetWindowPos(window, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top, flags);
  return wasVisible;
}

BOOL WINAPI IsWindowVisible(HWND window) {
  Window *w = FindWindowRecord(window);
  return w && ReallyVisible(*w);
}

BOOL WINAPI IsIconic(HWND window) {
  Window *w = FindWindowRecord(window);
  return w && (w->style & WS_MINIMIZE) != 0;
}

BOOL WINAPI IsZoomed(HWND window) {
  Window *w = FindWindowRecord(window);
  return w && (w->style & WS_MAXIMIZE) != 0;
}

int WINAPI GetSystemMetrics(int index) {
  const Screen &s = ScreenState();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
      return s.width;
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
      return s.height;
    case SM_CYFULLSCREEN:
      return s.height - kCaption;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return kScrollBar;
    case SM_CYCAPTION:
      return kCaption;
    case SM_CYMENU:
      return kMenuBar;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kThickFrame;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMINTRACK:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_CMOUSEBUTTONS:
      return 3;
    case SM_SWAPBUTTON:
      return 0;
    default:
      return 0;
  }
}

DWORD WINAPI GetSysColor(int index) {
  static const COLORREF colors[] = {
      RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
      RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
      RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225)};
  // The table is indexed by the COLOR_ numbers, so its order is fixed. It holds 25 entries;
  // indexes outside 0 to 24 give 0, which is black.
  if (index < 0 || index >= static_cast<int>(sizeof colors / sizeof colors[0])) return 0;
  return colors[index];
}

// Later metrics use the new size, but existing windows are neither moved nor told. Sizes that are
// not positive are ignored.
ZRWIN_API void ZrTestSetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  ScreenState().width = width;
  ScreenState().height = height;
}

}  // extern "C"
