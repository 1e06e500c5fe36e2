// The default window procedure.

#include "internal.h"
#include "win/gdi.h"
#include "user/draw.h"
#include "user/window.h"

using namespace zrwin;

extern "C" {

// Gives the standard answer to messages that a window procedure passes on. An unknown window gets
// 0, colour requests are answered by range, and the rest goes through one switch. Some cases send
// further messages: SC_CLOSE leads to WM_CLOSE and that to DestroyWindow, and a position change
// leads to WM_SIZE and WM_MOVE. Handlers of those messages may destroy the window, so its record
// must be looked up again before it is used after a send.
LRESULT WINAPI DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return 0;
  // The colour messages have consecutive numbers, so a range test covers them; wParam is the
  // device context.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    return DefaultControlColors(reinterpret_cast<HDC>(wParam), message);
  switch (message) {
    case WM_NCCREATE: {
      auto *cs = reinterpret_cast<const CREATESTRUCT *>(lParam);
      // A name that is a resource number is no pointer to text and must not be read.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      for (ScrollBarState &b : w->bars) b.max = 100;
      w->bars[SB_HORZ].shown = (w->style & WS_HSCROLL) != 0;
      w->bars[SB_VERT].shown = (w->style & WS_VSCROLL) != 0;
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char *>(lParam) : "";
      // WS_CAPTION consists of two bits, one of them WS_BORDER, so a plain bit test would also
      // match a window with only a border.
      if ((w->style & WS_CAPTION) == WS_CAPTION) RedrawFrame(window);
      return TRUE;
    case WM_GETTEXT:
      return CopyText(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->wc.hbrBackground;
      // Without a class brush nothing is filled, and 0 reports the background as not erased.
      if (brush == nullptr) return 0;
      RECT r;
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_WINDOWPOSCHANGED: {
      auto *wp = reinterpret_cast<const WINDOWPOS *>(lParam);
      if (wp == nullptr) return 0;
      // A changed frame can alter the client area even when the outer size stays.
      if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
        RECT c;
        GetClientRect(window, &c);
        WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                      : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                 : SIZE_RESTORED;
        SendMessage(window, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
      }
      // The WM_SIZE handler may have destroyed the window, so the record is fetched anew.
      if (!(wp->flags & SWP_NOMOVE) && (w = FindWindowRecord(window)) != nullptr) {
        RECT in = FrameInsets(*w);
        // WM_MOVE reports the corner of the client area: a left edge of 10 with an inset of 3
        // gives 13.
        SendMessage(window, WM_MOVE, 0, MAKELPARAM(w->rect.left + in.left, w->rect.top + in.top));
      }
      return 0;
    }
    case WM_SETCURSOR:
      // The parent is asked first and can settle the cursor by returning nonzero.
      if (IsChildWindow(*w) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The class cursor is that of the window under the cursor (wParam), so
      // a parent asked first does not put its own over a child's.
      w = FindWindowRecord(reinterpret_cast<HWND>(wParam));
      if (w == nullptr) w = FindWindowRecord(window);
      if (w != nullptr && LOWORD(lParam) == HTCLIENT && w->cls->wc.hCursor) {
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
      }
      return FALSE;
    case WM_NCHITTEST: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(window, &p);
      RECT c;
      GetClientRect(window, &c);
      return PtInRect(&c, p) ? HTCLIENT : HTNOWHERE;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
        HWND f = GetFocus();
        // A focus already inside the window is left where it is.
        if (f != window && !IsChild(window, f)) SetFocus(window);
      }
      return 0;
    case WM_NCACTIVATE:
      if (w->frameActive != (wParam != 0)) {
        w->frameActive = wParam != 0;
        RedrawFrame(window);
      }
      return TRUE;
    case WM_NCPAINT:
      PaintFrame(window);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_CANCELMODE:
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are for the system's own use: 0xF063 still means SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(window, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(window, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_CONTEXTMENU:
    case WM_HELP:
      // Passed up from child to parent until a window handles it or a top-level window is reached.
      if (IsChildWindow(*w)) SendMessage(w->parent, message, wParam, lParam);
      return 0;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // Tells the list box to carry out its own action for the key.
      return -1;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(w->cls->wc.hIcon);
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    default:
      return 0;
  }
}

}  // extern "C"
