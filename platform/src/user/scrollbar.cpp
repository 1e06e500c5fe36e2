// Scroll bars: the state of a window's own bars (SB_HORZ, SB_VERT) and the
// scroll-bar control (SB_CTL), which reports clicks to its parent.

#include <algorithm>

#include "user/control_states.h"
#include "user/controls.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

// Keeps range, page and position for a window's own two bars and for the scroll-bar control,
// behind one set of calls. Bar picks the record, and changes to range, page or position pass
// through SetScrollInfo, which clamps them and shows or hides a window's own bar through Reshow.
// ScrollBarProc turns clicks and keys into messages to the parent; it leaves the position alone,
// so the parent has to set the new one.
ScrollBarState *Bar(HWND window, int bar) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return nullptr;
  if (bar == SB_CTL) {
    if (!IsSystemClass(w->cls, "SCROLLBAR")) return nullptr;
    auto *c = ControlState<ScrollControl>(window);
    return c ? &c->bar : nullptr;
  }
  if (bar == SB_HORZ || bar == SB_VERT) return &w->bars[bar];
  return nullptr;
}

// The last position that still shows a full page: 90 for 0 to 99 with page 10. A range shrunk to 0
// to 9 under an old page of 50 would give -40, so the minimum is the floor.
int MaxPos(const ScrollBarState &b) {
  int top = b.max - (b.page ? static_cast<int>(b.page) - 1 : 0);
  return std::max(b.min, top);
}

// A window's bar shows while its range is not empty; the frame follows.
void Reshow(HWND window, int bar, bool keep) {
  Window *w = FindWindowRecord(window);
  // This comes before the indexing below: bars has entries for SB_HORZ and SB_VERT only.
  if (w == nullptr || bar == SB_CTL) return;
  ScrollBarState &b = w->bars[bar];
  // A page covering the whole range leaves nothing to scroll: for 0 to 9, page 9 shows the bar and
  // page 10 hides it unless `keep` is set.
  bool want = keep || (b.max > b.min && (b.page == 0 || static_cast<int>(b.page) <= b.max - b.min));
  DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  bool has = (w->style & bit) != 0;
  b.shown = want;
  if (want == has) return;
  if (want)
    w->style |= bit;
  else
    w->style &= ~bit;
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The part of the bar under a point: an arrow, the thumb (SB_THUMBTRACK)
// or the track before or after it.
int HitPart(HWND window, const ScrollBarState &bar, bool vertical, POINT p) {
  RECT r;
  GetClientRect(window, &r);
  BarLayout l = LayoutScrollBar(r, vertical, bar);
  int at = vertical ? p.y : p.x;
  if (at < (vertical ? l.less.bottom : l.less.right)) return SB_LINEUP;
  if (at >= (vertical ? l.more.top : l.more.left)) return SB_LINEDOWN;
  if (!l.hasThumb)
    return at < (vertical ? l.track.top + l.track.bottom : l.track.left + l.track.right) / 2 ? SB_PAGEUP : SB_PAGEDOWN;
  if (at < (vertical ? l.thumb.top : l.thumb.left)) return SB_PAGEUP;
  if (at >= (vertical ? l.thumb.bottom : l.thumb.right)) return SB_PAGEDOWN;
  return SB_THUMBTRACK;
}

// The position travels in the high word, so only its low 16 bits arrive: 70000 becomes 4464. The
// parent's handler runs before this returns and may destroy the control.
void Report(HWND control, int code, int pos) {
  Window *w = FindWindowRecord(control);
  if (w == nullptr || !IsChildWindow(*w)) return;
  UINT message = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(w->parent, message, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(control));
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return 0;
  // The window record owns this state; messages that come before it exists go to DefWindowProc.
  if (message == WM_NCCREATE) w->control = std::make_shared<ScrollControl>();
  auto *s = ControlState<ScrollControl>(window);
  if (s == nullptr) return DefWindowProc(window, message, wParam, lParam);
  bool vertical = (w->style & SBS_VERT) != 0;
  switch (message) {
    case SBM_SETPOS:
      return SetScrollPos(window, SB_CTL, static_cast<int>(wParam), lParam != 0);
    case SBM_GETPOS:
      return s->bar.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      SetScrollRange(window, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), message == SBM_SETRANGEREDRAW);
      return s->bar.pos;
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int *>(wParam) = s->bar.min;
      if (lParam) *reinterpret_cast<int *>(lParam) = s->bar.max;
      return 0;
    case SBM_SETSCROLLINFO:
      return SetScrollInfo(window, SB_CTL, reinterpret_cast<const SCROLLINFO *>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO:
      return GetScrollInfo(window, SB_CTL, reinterpret_cast<SCROLLINFO *>(lParam));
    case SBM_ENABLE_ARROWS:
      s->bar.enabled = wParam != ESB_DISABLE_BOTH;
      return TRUE;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      if (!s->bar.enabled) return 0;
      int code = HitPart(window, s->bar, vertical, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      s->pressedCode = code;
      // Capture brings the button-up here even when the pointer has left the control.
      SetCapture(window);
      InvalidateRect(window, nullptr, FALSE);
      Report(window, code, code == SB_THUMBTRACK ? s->bar.pos : 0);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (s->pressedCode < 0) return 0;
      int code = s->pressedCode;
      // Cleared before the calls below, so a message sent during them finds no press to finish.
      s->pressedCode = -1;
      InvalidateRect(window, nullptr, FALSE);
      if (GetCapture() == window) ReleaseCapture();
      // Releasing the capture can send messages, so the state is looked up again rather than
      // trusted. Report makes its own lookup and does nothing if the window is gone.
      if (code == SB_THUMBTRACK && (s = ControlState<ScrollControl>(window)) != nullptr)
        Report(window, SB_THUMBPOSITION, s->bar.pos);
      Report(window, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_KEYDOWN: {
      // No key is -1 because SB_LINEUP is 0.
      int code = -1;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT:
          code = SB_LINEUP;
          break;
        case VK_DOWN:
        case VK_RIGHT:
          code = SB_LINEDOWN;
          break;
        case VK_PRIOR:
          code = SB_PAGEUP;
          break;
        case VK_NEXT:
          code = SB_PAGEDOWN;
          break;
        case VK_HOME:
          code = SB_TOP;
          break;
        case VK_END:
          code = SB_BOTTOM;
          break;
        default:
          break;
      }
      if (code >= 0) {
        Report(window, code, 0);
        Report(window, SB_ENDSCROLL, 0);
      }
      return 0;
    }
    default:
      return ControlDefault(window, message, wParam, lParam, PaintScrollBar);
  }
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

int WINAPI SetScrollInfo(HWND window, int bar, const SCROLLINFO *info, BOOL redraw) {
  ScrollBarState *b = Bar(window, bar);
  if (b == nullptr || info == nullptr) return 0;
  if (info->fMask & SIF_RANGE) {
    b->min = info->nMin;
    // A maximum below the minimum gives a range of one position instead of an error.
    b->max = std::max(info->nMin, info->nMax);
  }
  // Measured against the range just stored, so range must come first; 0 to 99 allows a page of up
  // to 100.
  if (info->fMask & SIF_PAGE) b->page = std::min<UINT>(info->nPage, static_cast<UINT>(b->max - b->min + 1));
  if (info->fMask & SIF_POS) b->pos = info->nPos;
  // Runs even when no position was given: at position 95 in 0 to 99, setting page 20 pulls it back
  // to 80.
  b->pos = std::clamp(b->pos, b->min, MaxPos(*b));
  // Read before Reshow, whose SetWindowPos can send messages to the window, so the record is not
  // needed afterwards.
  int pos = b->pos;
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) Reshow(window, bar, (info->fMask & SIF_DISABLENOSCROLL) != 0);
  // A window's own bar is part of its frame: only the frame is redrawn.
  if (redraw && bar == SB_CTL) InvalidateRect(window, nullptr, FALSE);
  if (redraw && bar != SB_CTL) RedrawFrame(window);
  return pos;
}

BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  ScrollBarState *b = Bar(window, bar);
  if (b == nullptr || info == nullptr) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = b->min;
    info->nMax = b->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b->page;
  if (info->fMask & SIF_POS) info->nPos = b->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->pos;
  return TRUE;
}

int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  ScrollBarState *b = Bar(window, bar);
  if (b == nullptr) return 0;
  // The return value is the position before the change, whereas SetScrollInfo returns the one now
  // in effect.
  int old = b->pos;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(window, bar, &si, redraw);
  return old;
}

int WINAPI GetScrollPos(HWND window, int bar) {
  ScrollBarState *b = Bar(window, bar);
  return b ? b->pos : 0;
}

BOOL WINAPI SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  // A reversed range is refused here, though SetScrollInfo would collapse it. This error code also
  // replaces the one CheckWindow sets for a bad handle.
  if (Bar(window, bar) == nullptr || minPos > maxPos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(window, bar, &si, redraw);
  return TRUE;
}

BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos) {
  ScrollBarState *b = Bar(window, bar);
  if (b == nullptr) return FALSE;
  if (minPos) *minPos = b->min;
  if (maxPos) *maxPos = b->max;
  return TRUE;
}

BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return FALSE;
  if (bar == SB_CTL) return ShowWindow(window, show ? SW_SHOW : SW_HIDE), TRUE;
  // Values other than SB_HORZ and SB_VERT select both bars.
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL;
  DWORD old = w->style;
  if (show)
    w->style |= bits;
  else
    w->style &= ~bits;
  // Keeps `shown` in step with the style bits. The choice lasts until a range or page is next set,
  // when Reshow decides again.
  w->bars[SB_HORZ].shown = (w->style & WS_HSCROLL) != 0;
  w->bars[SB_VERT].shown = (w->style & WS_VSCROLL) != 0;
  if (old != w->style)
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  if (bar == SB_BOTH) return EnableScrollBar(window, SB_HORZ, arrows) && EnableScrollBar(window, SB_VERT, arrows);
  ScrollBarState *b = Bar(window, static_cast<int>(bar));
  if (b == nullptr) return FALSE;
  b->enabled = arrows != ESB_DISABLE_BOTH;
  return TRUE;
}

}  // extern "C"
