// The static control: text (left, centred or right, wrapped at words),
// filled rectangles and hollow frames in the system colours; with
// SS_NOTIFY it reports clicks.

#include "user/controls.h"
#include "user/draw.h"
#include "user/window.h"

namespace zrwin {
namespace {

// The system colour of a rectangle or frame style, or -1.
int ShapeColor(UINT kind) {
  switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
      return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
      return COLOR_BACKGROUND;
    case SS_WHITERECT:
    case SS_WHITEFRAME:
      return COLOR_WINDOW;
    default:
      return -1;
  }
}

UINT TextFormat(DWORD style) {
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER:
      return format | DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
    case SS_RIGHT:
      return format | DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS;
    case SS_SIMPLE:
      return format | DT_LEFT | DT_SINGLELINE;
    case SS_LEFTNOWORDWRAP:
      return format | DT_LEFT | DT_EXPANDTABS;
    default:
      return format | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
  }
}

}  // namespace

void PaintStatic(HWND window) {
  ControlPaint p(window);
  Window *w = FindWindowRecord(window);
  if (!p.Ok() || w == nullptr) return;
  HDC dc = p.dc();
  RECT r = p.client();
  UINT kind = w->style & SS_TYPEMASK;
  int color = ShapeColor(kind);
  if (kind >= SS_BLACKFRAME && kind <= SS_WHITEFRAME) {
    // A frame is hollow: what lies under its inside shows through.
    Frame2(dc, r, color, color);
    SetShape(window, {{r.left, r.top, r.right, r.top + 1},
                      {r.left, r.bottom - 1, r.right, r.bottom},
                      {r.left, r.top, r.left + 1, r.bottom},
                      {r.right - 1, r.top, r.right, r.bottom}});
    return;
  }
  if (color >= 0) {
    Fill(dc, r, color);
    return;
  }
  FillRect(dc, &r, p.Colors(WM_CTLCOLORSTATIC));
  if (w->style & SS_SUNKEN) DrawEdge3D(dc, r, Edge::Static);
  if (kind == SS_ICON || kind == SS_BITMAP || kind == SS_OWNERDRAW) return;
  p.Text(w->text, r, TextFormat(w->style), (w->style & WS_DISABLED) ? COLOR_GRAYTEXT : -1);
}

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return 0;
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      return (w->style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY) NotifyParent(window, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (w->style & SS_NOTIFY) NotifyParent(window, STN_DBLCLK);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return r;
    }
    case STM_SETICON: {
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
