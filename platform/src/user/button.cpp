// The button control: push and default push buttons, check boxes (plain,
// automatic, three-state), radio buttons (plain and automatic) and group
// boxes.

#include "user/controls.h"
#include "user/window.h"

namespace zrwin {
namespace {

struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  bool pressing = false;  // the mouse button went down on it
};

UINT Kind(const Window &w) { return w.style & BS_TYPEMASK; }

bool IsRadio(UINT kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(UINT kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, TRUE); }

// An automatic radio button clears the other radio buttons of its group.
void CheckInGroup(HWND window) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr || !IsChildWindow(*w)) return;
  HWND parent = w->parent;
  for (HWND h = GetNextDlgGroupItem(parent, window, FALSE); h && h != window;) {
    Window *o = FindWindowRecord(h);
    if (o && o->cls == w->cls && IsRadio(Kind(*o))) SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
    HWND next = GetNextDlgGroupItem(parent, h, FALSE);
    if (next == h) break;
    h = next;
  }
  SendMessage(window, BM_SETCHECK, BST_CHECKED, 0);
}

void Click(HWND window) {
  Window *w = FindWindowRecord(window);
  auto *s = ControlState<ButtonState>(window);
  if (w == nullptr || s == nullptr) return;
  switch (Kind(*w)) {
    case BS_AUTOCHECKBOX:
      SendMessage(window, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      SendMessage(window, BM_SETCHECK, (s->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      CheckInGroup(window);
      break;
    default:
      break;
  }
  NotifyParent(window, BN_CLICKED);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window *w = FindWindowRecord(window);
  if (w == nullptr) return 0;
  if (message == WM_NCCREATE) w->control = std::make_shared<ButtonState>();
  auto *s = ControlState<ButtonState>(window);
  if (s == nullptr) return DefWindowProc(window, message, wParam, lParam);
  UINT kind = Kind(*w);
  switch (message) {
    case WM_GETDLGCODE:
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case BM_GETCHECK:
      return s->check;
    case BM_SETCHECK: {
      UINT v = static_cast<UINT>(wParam);
      if (!IsCheck(kind) && !IsRadio(kind)) return 0;
      if (v > BST_INDETERMINATE || (v == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE))
        v = BST_CHECKED;
      if (v != s->check) {
        s->check = v;
        // A checked radio button takes the tab stop of its group.
        if (kind == BS_AUTORADIOBUTTON && IsChildWindow(*w)) {
          if (v) w->style |= WS_TABSTOP;
        }
        Repaint(window);
      }
      return 0;
    }
    case BM_GETSTATE:
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      if (s->pushed != (wParam != 0)) {
        s->pushed = wParam != 0;
        Repaint(window);
      }
      return 0;
    case BM_SETSTYLE:
      w->style = (w->style & ~0xFFFFu) | LOWORD(wParam);
      if (lParam) Repaint(window);
      return 0;
    case BM_CLICK:
      if (!TakesInput(*w)) return 0;
      SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessage(window, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (kind == BS_GROUPBOX) return 0;
      s->pressing = true;
      SetCapture(window);
      if (GetFocus() != window) SetFocus(window);
      SendMessage(window, BM_SETSTATE, TRUE, 0);
      return 0;
    case WM_LBUTTONUP: {
      if (!s->pressing) return 0;
      s->pressing = false;
      bool wasPushed = s->pushed;
      if (GetCapture() == window) ReleaseCapture();
      if ((s = ControlState<ButtonState>(window)) == nullptr) return 0;
      SendMessage(window, BM_SETSTATE, FALSE, 0);
      if (wasPushed) Click(window);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (s->pressing && reinterpret_cast<HWND>(lParam) != window) {
        s->pressing = false;
        SendMessage(window, BM_SETSTATE, FALSE, 0);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && kind != BS_GROUPBOX) {
        s->pressing = true;
        SendMessage(window, BM_SETSTATE, TRUE, 0);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && s->pressing) {
        s->pressing = false;
        SendMessage(window, BM_SETSTATE, FALSE, 0);
        Click(window);
      }
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      Repaint(window);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      if (s->pressing) {
        s->pressing = false;
        if (GetCapture() == window) ReleaseCapture();
        SendMessage(window, BM_SETSTATE, FALSE, 0);
      }
      Repaint(window);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(window, message, wParam, lParam);
      Repaint(window);
      return r;
    }
    default:
      return ControlDefault(window, message, wParam, lParam, PaintButton);
  }
}

}  // namespace zrwin
