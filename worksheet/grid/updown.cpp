// "ZR_UpDown": two arrow buttons that step a position within a range and
// report every press, and every auto-repeat step while one is held, to a
// notification window as a scroll message.

#include "grid/updown.h"

#include <stdlib.h>
#include <string.h>

#include <initializer_list>


namespace {

// Runs the control around one UpDown block per window, allocated in WM_NCCREATE, filled in
// WM_CREATE, reached through the window's extra bytes and freed in WM_NCDESTROY. Mouse presses and
// two timers lead to Step, which moves the position and has Report send it to the target; EndPress
// undoes a press. Control answers the WM_USER messages that read and change the settings. The
// target is called synchronously and may destroy the control meanwhile, so after a send the block
// is touched again only once IsWindow has confirmed the window. The class must be registered
// before a control can be created.
const char kClass[] = "ZR_UpDown";
constexpr UINT_PTR kFirstTimer = 500, kRepeatTimer = 501;
// A press held from time 0 steps at 0, 400, 450, 500 ms and so on.
constexpr UINT kFirstDelay = 400, kRepeatDelay = 50;

// These are the low five bits of the window style. Vertical wins where both directions are set,
// and a control with neither behaves as horizontal.
constexpr DWORD kVertical = 0x0001, kHorizontal = 0x0002, kQuiet = 0x0004, kFromText = 0x0008, kReversed = 0x0010;
// kLeft means the mouse has moved off the held arrow; the pressed bit stays set meanwhile, so the
// press can resume.
constexpr WORD kDisabled = 0x01, kHidden = 0x02, kLeft = 0x04, kFirstPressed = 0x08, kSecondPressed = 0x10;
constexpr int kSlots = 5;

// From WM_CREATE on, the minimum is below the maximum, both fit in 16 unsigned bits, and the
// position lies within the range, ends included. The code that packs these into words relies on
// it.
struct UpDown {
  HWND target;
  DWORD styles;
  LONG minimum, maximum, position;
  WORD state;
  COLORREF colours[kSlots];  // CLR_INVALID: the system colour
};

// Null before WM_NCCREATE has stored the block and again once WM_NCDESTROY has cleared it.
UpDown *StateOf(HWND w) { return reinterpret_cast<UpDown *>(GetWindowLongPtr(w, 0)); }

bool Vertical(const UpDown *s) { return (s->styles & kVertical) != 0; }

// Reads "min,max,pos": three fields of digits, each at most 65,535, with
// the maximum above the minimum; false leaves the defaults.
bool ParseRange(const char *text, LONG out[3]) {
  const char *p = text;
  for (int i = 0; i < 3; ++i) {
    const char *start = p;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + (*p - '0');
      // Checked after every digit, so v never passes 655,359 and a long run of digits cannot
      // overflow.
      if (v > 0xFFFF) return false;
      ++p;
    }
    if (p == start) return false;
    if (i < 2 && *p++ != ',') return false;
    out[i] = v;
  }
  return *p == '\0' && out[1] > out[0];
}

COLORREF Colour(const UpDown *s, int slot) {
  // The -1 entry stands for no system colour and comes out white.
  static const int kSystem[kSlots] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNSHADOW, -1, COLOR_WINDOWFRAME};
  if (s->colours[slot] != CLR_INVALID) return s->colours[slot];
  return kSystem[slot] < 0 ? RGB(255, 255, 255) : GetSysColor(kSystem[slot]);
}

// The first arrow's half holds the points up to half the length; one rule
// for the press and for leaving the arrow.
bool InFirstHalf(HWND w, const UpDown *s, int x, int y) {
  RECT r;
  GetClientRect(w, &r);
  // For a height of 24, y 12 is the first arrow and y 13 the second. Negative coordinates count as
  // the first half, so WM_MOUSEMOVE has to check the bounds itself.
  return Vertical(s) ? y <= r.bottom / 2 : x <= r.right / 2;
}

// The halves share the dividing line: at height 24 the first covers rows 0 to 12 and the second
// rows 12 to 23, so repainting either one includes the line.
RECT HalfRect(HWND w, const UpDown *s, bool first) {
  RECT r;
  GetClientRect(w, &r);
  if (Vertical(s)) {
    if (first)
      r.bottom = r.bottom / 2 + 1;
    else
      r.top = r.bottom / 2;
  } else {
    if (first)
      r.right = r.right / 2 + 1;
    else
      r.left = r.right / 2;
  }
  return r;
}

void RepaintHalf(HWND w, const UpDown *s, bool first) {
  RECT r = HalfRect(w, s, first);
  InvalidateRect(w, &r, FALSE);
  UpdateWindow(w);
}

void Notify(HWND w, HWND target, WORD code) {
  if (target && IsWindow(target))
    SendMessage(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), code), reinterpret_cast<LPARAM>(w));
}

void Report(HWND w, const UpDown *s, WORD code) {
  HWND target = s->target;
  if (target && IsWindow(target))
    SendMessage(target, Vertical(s) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(s->position)),
                reinterpret_cast<LPARAM>(w));
}

void Step(HWND w, UpDown *s, bool first) {
  // The first arrow decreases unless reversed, and the second does the opposite. The code reported
  // below names the arrow, not the direction: when reversed, a first-arrow press at 5 reports code
  // 0 with position 6.
  bool decrease = first != ((s->styles & kReversed) != 0);
  LONG old = s->position;
  if (decrease && s->position > s->minimum) --s->position;
  if (!decrease && s->position < s->maximum) ++s->position;
  if (s->position == old && (s->styles & kQuiet)) return;
  Report(w, s, first ? 0 : 1);
}

void EndPress(HWND w, UpDown *s, bool repaint) {
  KillTimer(w, kFirstTimer);
  KillTimer(w, kRepeatTimer);
  // Read before the flags are cleared, since the repaint needs to know which half was down; the
  // clearing then comes before the repaint so that the half is drawn raised.
  bool first = (s->state & kFirstPressed) != 0, pressed = (s->state & (kFirstPressed | kSecondPressed)) != 0;
  s->state &= static_cast<WORD>(~(kLeft | kFirstPressed | kSecondPressed));
  if (GetCapture() == w) ReleaseCapture();
  if (repaint && pressed) RepaintHalf(w, s, first);
}

void Triangle(HDC dc, int cx, int cy, bool vertical, bool outward, int shift) {
  POINT p[3];
  cx += shift;
  cy += shift;
  if (vertical) {
    // For a centre of (8, 6) with outward set, the base runs from (5, 8) to (11, 8) and the tip is
    // at (8, 3).
    int d = outward ? 2 : -2;  // outward: up for the first arrow
    p[0] = {cx - 3, cy + d};
    p[1] = {cx + 3, cy + d};
    p[2] = {cx, cy - d + (outward ? -1 : 1)};
  } else {
    int d = outward ? 2 : -2;
    p[0] = {cx + d, cy - 3};
    p[1] = {cx + d, cy + 3};
    p[2] = {cx - d + (outward ? -1 : 1), cy};
  }
  Polygon(dc, p, 3);
}

void PaintHalf(HDC dc, const UpDown *s, RECT r, bool first, bool pressed, bool vertical) {
  HPEN highlight = CreatePen(PS_SOLID, 1, Colour(s, 3));
  HPEN shadow = CreatePen(PS_SOLID, 1, Colour(s, 2));
  HGDIOBJ old = SelectObject(dc, pressed ? shadow : highlight);
  MoveToEx(dc, r.left + 1, r.bottom - 2, nullptr);
  LineTo(dc, r.left + 1, r.top + 1);
  LineTo(dc, r.right - 1, r.top + 1);
  if (!pressed) {
    SelectObject(dc, shadow);
    for (int i = 1; i <= 2; ++i) {
      MoveToEx(dc, r.left + i, r.bottom - 1 - i, nullptr);
      LineTo(dc, r.right - 1 - i, r.bottom - 1 - i);
      LineTo(dc, r.right - 1 - i, r.top + i - 1);
    }
  }
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  if (!(s->state & kDisabled)) {
    HPEN arrowPen = CreatePen(PS_SOLID, 1, Colour(s, 1));
    HBRUSH arrowBrush = CreateSolidBrush(Colour(s, 1));
    SelectObject(dc, arrowPen);
    HGDIOBJ oldBrush = SelectObject(dc, arrowBrush);
    Triangle(dc, cx, cy, vertical, first, pressed ? 1 : 0);
    SelectObject(dc, oldBrush);
    // Pens and brushes must be out of the device context before they are deleted, so the original
    // pen goes back first.
    SelectObject(dc, old);
    DeleteObject(arrowPen);
    DeleteObject(arrowBrush);
  } else {
    // Etched: the upper and left strokes dark, the lower and right light.
    HPEN dark = CreatePen(PS_SOLID, 1, Colour(s, 1));
    SelectObject(dc, dark);
    MoveToEx(dc, cx - 3, cy + 2, nullptr);
    LineTo(dc, cx, cy - 2);
    SelectObject(dc, highlight);
    LineTo(dc, cx + 3, cy + 2);
    LineTo(dc, cx - 3, cy + 2);
    SelectObject(dc, old);
    DeleteObject(dark);
  }
  SelectObject(dc, old);
  DeleteObject(highlight);
  DeleteObject(shadow);
}

void Paint(HWND w, UpDown *s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (dc == nullptr) return;
  RECT r;
  GetClientRect(w, &r);
  HBRUSH face = CreateSolidBrush(Colour(s, 0));
  FillRect(dc, &r, face);
  DeleteObject(face);
  HBRUSH frame = CreateSolidBrush(Colour(s, 4));
  FrameRect(dc, &r, frame);
  DeleteObject(frame);
  HPEN line = CreatePen(PS_SOLID, 1, Colour(s, 4));
  HGDIOBJ old = SelectObject(dc, line);
  const bool vertical = Vertical(s);
  if (vertical) {
    MoveToEx(dc, 0, r.bottom / 2, nullptr);
    LineTo(dc, r.right, r.bottom / 2);
  } else {
    MoveToEx(dc, r.right / 2, 0, nullptr);
    LineTo(dc, r.right / 2, r.bottom);
  }
  SelectObject(dc, old);
  DeleteObject(line);
  for (bool first : {true, false}) {
    // An arrow looks pressed only while the mouse is on it, the same condition under which the
    // timer steps.
    bool pressed = (s->state & (first ? kFirstPressed : kSecondPressed)) && !(s->state & kLeft);
    PaintHalf(dc, s, HalfRect(w, s, first), first, pressed, vertical);
  }
  EndPaint(w, &ps);
}

LRESULT Control(HWND w, UpDown *s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message - WM_USER) {
    case 1: {  // set target
      HWND target = reinterpret_cast<HWND>(wParam);
      if (!IsWindow(target)) return -1;
      HWND old = s->target;
      Notify(w, old, 2);
      // The old target hears of the change before it happens and may destroy the control in reply,
      // which frees s.
      if (!IsWindow(w)) return reinterpret_cast<LRESULT>(old);
      s->target = target;
      Notify(w, target, 1);
      return reinterpret_cast<LRESULT>(old);
    }
    case 2:
      return reinterpret_cast<LRESULT>(s->target);
    case 3: {  // set range
      LONG minimum = LOWORD(lParam), maximum = HIWORD(lParam);
      if (maximum <= minimum) return -1;
      LRESULT old = (static_cast<LRESULT>(s->maximum) << 16) | static_cast<WORD>(s->minimum);
      Notify(w, s->target, 3);
      if (!IsWindow(w)) return old;
      s->minimum = minimum;
      s->maximum = maximum;
      // The test is strict, so a position on a new limit moves as well: 20 in a new range of 0 to
      // 20 becomes 10.
      if (s->position <= minimum || s->position >= maximum) {
        s->position = (minimum + maximum) / 2;
        Report(w, s, 5);
      }
      return old;
    }
    case 4:
      return (static_cast<LRESULT>(s->maximum) << 16) | static_cast<WORD>(s->minimum);
    case 5: {
      LONG position = static_cast<WORD>(wParam);
      if (position < s->minimum || position > s->maximum) return -1;
      LONG old = s->position;
      s->position = position;
      Report(w, s, 5);
      return static_cast<WORD>(old);
    }
    case 6:
      return s->position;
    case 7:
    case 9: {
      DWORD bit = message - WM_USER == 7 ? kQuiet : kReversed;
      bool was = (s->styles & bit) != 0;
      if (wParam)
        s->styles |= bit;
      else
        s->styles &= ~bit;
      return was ? 1 : 0;
    }
    case 8:
      return s->styles & kQuiet;
    case 10:
      return s->styles & kReversed;
    case 11: {
      if (wParam >= static_cast<WPARAM>(kSlots)) return 0;
      COLORREF old = s->colours[wParam];
      s->colours[wParam] = static_cast<COLORREF>(lParam);
      InvalidateRect(w, nullptr, FALSE);
      UpdateWindow(w);
      // Going through LONG sign-extends CLR_INVALID, so an unset slot reads as -1 in a 64-bit
      // result.
      return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case 12:
      if (wParam >= static_cast<WPARAM>(kSlots)) return 0;
      return static_cast<LRESULT>(static_cast<LONG>(s->colours[wParam]));
  }
  return 0;
}

LRESULT CALLBACK UpDownProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  UpDown *s = StateOf(w);
  switch (message) {
    case WM_NCCREATE: {
      auto *made = static_cast<UpDown *>(LocalAlloc(LPTR, sizeof(UpDown)));
      if (made == nullptr) return FALSE;
      SetWindowLongPtr(w, 0, reinterpret_cast<LONG_PTR>(made));
      // DefWindowProc stores the window text at this message, and WM_CREATE may read the range
      // from it.
      return DefWindowProc(w, message, wParam, lParam);
    }
    case WM_NCDESTROY:
      if (s) {
        // Cleared before the block is freed, so that later messages find null and go to
        // DefWindowProc.
        SetWindowLongPtr(w, 0, 0);
        LocalFree(s);
      }
      return DefWindowProc(w, message, wParam, lParam);
    default:
      break;
  }
  if (s == nullptr) return DefWindowProc(w, message, wParam, lParam);
  if (message > WM_USER && message <= WM_USER + 12) return Control(w, s, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      auto *cs = reinterpret_cast<CREATESTRUCT *>(lParam);
      s->target = cs->hwndParent;
      s->styles = cs->style & 0x001F;
      if (s->styles & kVertical) s->styles &= ~kHorizontal;
      s->minimum = 0;
      s->maximum = 9;
      s->position = 5;
      for (COLORREF &c : s->colours) c = CLR_INVALID;
      char text[64] = "";
      LONG range[3];
      if ((s->styles & kFromText) && GetWindowText(w, text, sizeof text) > 0 && ParseRange(text, range)) {
        s->minimum = range[0];
        s->maximum = range[1];
        s->position = range[2] < range[0] || range[2] > range[1] ? (range[0] + range[1]) / 2 : range[2];
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      bool first = InFirstHalf(w, s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      s->state = static_cast<WORD>((s->state & ~(kFirstPressed | kSecondPressed | kLeft)) |
                                   (first ? kFirstPressed : kSecondPressed));
      // The order matters: the arrow is drawn down before the target is called, and the capture
      // and timer start only after it returns, so the 400 ms count from when the target has dealt
      // with the first report.
      RepaintHalf(w, s, first);
      Step(w, s, first);
      if (!IsWindow(w)) return 0;  // the target closed its dialog
      SetCapture(w);
      SetTimer(w, kFirstTimer, kFirstDelay, nullptr);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!(s->state & (kFirstPressed | kSecondPressed))) return 0;
      bool first = (s->state & kFirstPressed) != 0;
      bool over = InFirstHalf(w, s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))) == first;
      RECT r;
      GetClientRect(w, &r);
      int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      // InFirstHalf looks at one axis and has no outer limits, so leaving the control by its sides
      // or ends is caught here.
      if (x < 0 || y < 0 || x >= r.right || y >= r.bottom) over = false;
      WORD before = s->state;
      if (over)
        s->state &= static_cast<WORD>(~kLeft);
      else
        s->state |= kLeft;
      if (before != s->state) RepaintHalf(w, s, first);
      return 0;
    }
    case WM_TIMER:
      if (wParam != kFirstTimer && wParam != kRepeatTimer) return 0;
      if (wParam == kFirstTimer) {
        // The first timer hands over to the repeat timer and then goes on to a step of its own.
        // The handover happens even with the mouse off the arrow, so steps resume within one
        // repeat period of its return.
        KillTimer(w, kFirstTimer);
        SetTimer(w, kRepeatTimer, kRepeatDelay, nullptr);
      }
      if ((s->state & (kFirstPressed | kSecondPressed)) && !(s->state & kLeft))
        Step(w, s, (s->state & kFirstPressed) != 0);
      return 0;
    case WM_LBUTTONUP:
      EndPress(w, s, true);
      return 0;
    // EnableWindow sends this when it disables a window, so a held arrow stops repeating then as
    // well.
    case WM_CANCELMODE:
      EndPress(w, s, false);
      return 0;
    case WM_ENABLE:
      if (wParam)
        s->state &= static_cast<WORD>(~kDisabled);
      else
        s->state |= kDisabled;
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_SHOWWINDOW:
      if (wParam)
        s->state &= static_cast<WORD>(~kHidden);
      else
        s->state |= kHidden;
      return DefWindowProc(w, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 1;  // the paint fills the whole control
    case WM_PAINT:
      Paint(w, s);
      return 0;
  }
  return DefWindowProc(w, message, wParam, lParam);
}

}  // namespace

int RegisterUpDownClass(HINSTANCE module) {
  WNDCLASS found;
  if (GetClassInfo(module, kClass, &found)) return 1;
  WNDCLASS wc;
  memset(&wc, 0, sizeof wc);
  // CS_DBLCLKS makes the second of two quick presses arrive as WM_LBUTTONDBLCLK, which is why
  // UpDownProc handles that as a press. The redraw flags repaint everything on a resize, since the
  // dividing line moves with the size.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = UpDownProc;
  wc.cbWndExtra = sizeof(UpDown *);
  wc.hInstance = module;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kClass;
  return RegisterClass(&wc) != 0;
}

// UnregisterClass fails while a window of the class still exists, so the controls must be
// destroyed first.
void UnregisterUpDownClass(HINSTANCE module) { UnregisterClass(kClass, module); }
