// The static control: text, frames and rectangles; with SS_NOTIFY it
// reports clicks.

#include "user/controls.h"
#include "user/window.h"

namespace zrwin {

// Handles the static control's messages: it reports clicks to the parent only under SS_NOTIFY,
// keeps its icon handle as a window property, and leaves the rest to ControlDefault with
// PaintStatic.
LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return 0;
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // HTTRANSPARENT lets the mouse reach the window underneath.
      return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY) NotifyParent(window, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (w->style & SS_NOTIFY) NotifyParent(window, STN_DBLCLK);
      return 0;
    case WM_SETTEXT: {
      // The text is stored first, and then the erase clears what remains of a longer old one.
      LRESULT r = DefWindowProc(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return r;
    }
    case STM_SETICON: {
      // Read before it is overwritten; the caller gets the old handle back, undestroyed.
      HANDLE old = GetProp(window, "ZrStaticIcon");
      SetProp(window, "ZrStaticIcon", reinterpret_cast<HANDLE>(wParam));
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
      return reinterpret_cast<LRESULT>(GetProp(window, "ZrStaticIcon"));
    default:
      return ControlDefault(window, message, wParam, lParam, PaintStatic);
  }
}

}  // namespace zrwin
