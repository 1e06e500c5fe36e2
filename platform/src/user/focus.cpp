// The keyboard focus, the active window, the mouse capture, the caret and
// the enabled state of windows.

#include "internal.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

// Holds one shared record of which window has the focus, is active, has the capture or owns the
// caret. Setters store the new value before they send messages, so a handler that asks sees the
// new state. Handlers may call back in, so the focus and activation code checks the record again
// before it sends the second half of a change. SetFocus activates the top-level window first,
// while disabling or removing a window takes focus and capture away from it and its children.
struct Focus {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HWND caretWindow = nullptr;
  POINT caretPos{};
  SIZE caretSize{};
  int caretHidden = 1;  // ShowCaret counts down to visible at 0
};

Focus &State() {
  static Focus *s = new Focus;
  return *s;
}

// Climbs through the parents until a window is not a child. The result is null when a record on
// the way is missing.
HWND TopLevel(HWND window) {
  Window *w = FindWindowRecord(window);
  while (w && IsChildWindow(*w)) w = FindWindowRecord(w->parent);
  return w ? w->handle : nullptr;
}

bool Inside(HWND ancestor, HWND window) { return window == ancestor || IsChild(ancestor, window); }

}  // namespace

// Must run while the window's record still exists, since parent and owner are read from it. The
// focus goes to the parent and the activation to the owner, unless that window is being destroyed
// too.
void ForgetWindowFocus(HWND window) {
  Focus &s = State();
  if (s.capture && Inside(window, s.capture)) ReleaseCapture();
  if (s.caretWindow == window) DestroyCaret();
  if (s.focus && Inside(window, s.focus)) {
    Window *w = FindWindowRecord(window);
    HWND next = (w && IsChildWindow(*w) && !FindWindowRecord(w->parent)->destroying) ? w->parent : nullptr;
    SetFocus(next);
  }
  if (s.active == window) {
    Window *w = FindWindowRecord(window);
    // Cleared first, so SetActiveWindow sees no old window and sends no deactivation to the one
    // going away.
    s.active = nullptr;
    if (w && w->owner && IsWindow(w->owner) && !FindWindowRecord(w->owner)->destroying) SetActiveWindow(w->owner);
  }
}

// Sends no messages, so no window learns that it lost focus or capture.
void ResetFocus() { State() = Focus{}; }

}  // namespace zrwin

using namespace zrwin;

extern "C" {

HWND WINAPI SetFocus(HWND window) {
  Focus &s = State();
  if (window && CheckWindow(window) == nullptr) return nullptr;
  HWND old = s.focus;
  if (old == window) return old;
  if (window) {
    HWND top = TopLevel(window);
    if (top && top != s.active && !IsDesktop(top)) SetActiveWindow(top);
    // The activation handler may already have set the focus here; going on would send the messages
    // twice.
    if (s.focus == window) return old;
  }
  // Read again, because activation may have moved the focus, and WM_KILLFOCUS must go to the
  // window that has it now.
  old = s.focus;
  s.focus = window;
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // The WM_KILLFOCUS handler may have moved the focus or destroyed the window.
  if (window && s.focus == window && IsWindow(window))
    SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND WINAPI GetFocus(void) { return State().focus; }

HWND WINAPI SetActiveWindow(HWND window) {
  Focus &s = State();
  if (window) {
    Window *w = CheckWindow(window);
    if (w == nullptr) return nullptr;
    // A child stands for its top-level window, so only top-level windows become active.
    window = TopLevel(window);
  }
  HWND old = s.active;
  if (old == window) return old;
  s.active = window;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
  }
  if (window && s.active == window && IsWindow(window)) {
    // Raises the window without moving or resizing it; SWP_NOACTIVATE keeps this call from
    // starting another activation.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(window, WM_NCACTIVATE, TRUE, 0);
    SendMessage(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

HWND WINAPI GetActiveWindow(void) { return State().active; }

BOOL WINAPI SetForegroundWindow(HWND window) {
  if (CheckWindow(window) == nullptr) return FALSE;
  SetActiveWindow(window);
  return TRUE;
}

HWND WINAPI GetForegroundWindow(void) { return State().active; }

HWND WINAPI SetCapture(HWND window) {
  Focus &s = State();
  if (window && CheckWindow(window) == nullptr) return nullptr;
  HWND old = s.capture;
  s.capture = window;
  // Taking the capture again for the same window sends nothing.
  if (old && old != window && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return old;
}

BOOL WINAPI ReleaseCapture(void) {
  Focus &s = State();
  HWND old = s.capture;
  s.capture = nullptr;
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND WINAPI GetCapture(void) { return State().capture; }

// Returns the earlier state, not success: FALSE means the window was enabled or the handle was
// invalid.
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  Window *w = CheckWindow(window);
  if (w == nullptr) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessage(window, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    w->style |= WS_DISABLED;
    Focus &s = State();
    // Lets the capturing window end a drag or similar mode before it stops getting input.
    if (s.capture && Inside(window, s.capture)) SendMessage(s.capture, WM_CANCELMODE, 0, 0);
    if (s.focus && Inside(window, s.focus)) SetFocus(nullptr);
    SendMessage(window, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// Looks only at the window's own style, so a child of a disabled parent still counts as enabled.
BOOL WINAPI IsWindowEnabled(HWND window) {
  Window *w = FindWindowRecord(window);
  return w && !(w->style & WS_DISABLED);
}

BOOL WINAPI CreateCaret(HWND window, HBITMAP, int width, int height) {
  if (CheckWindow(window) == nullptr) return FALSE;
  Focus &s = State();
  s.caretWindow = window;
  s.caretSize = {width, height};
  s.caretPos = {0, 0};
  // A new caret starts hidden and needs one ShowCaret to appear.
  s.caretHidden = 1;
  return TRUE;
}

BOOL WINAPI DestroyCaret(void) {
  Focus &s = State();
  if (s.caretWindow == nullptr) return FALSE;
  s.caretWindow = nullptr;
  s.caretHidden = 1;
  return TRUE;
}

BOOL WINAPI ShowCaret(HWND window) {
  Focus &s = State();
  // A null window stands for whichever window owns the caret.
  if (s.caretWindow == nullptr || (window && window != s.caretWindow)) return FALSE;
  // Stops at 0, so extra calls are not saved up against a later HideCaret.
  if (s.caretHidden > 0) --s.caretHidden;
  return TRUE;
}

BOOL WINAPI HideCaret(HWND window) {
  Focus &s = State();
  if (s.caretWindow == nullptr || (window && window != s.caretWindow)) return FALSE;
  // Calls add up: after one HideCaret on a new caret the count is 2, and two ShowCaret calls are
  // needed.
  ++s.caretHidden;
  return TRUE;
}

BOOL WINAPI SetCaretPos(int x, int y) {
  Focus &s = State();
  if (s.caretWindow == nullptr) return FALSE;
  s.caretPos = {x, y};
  return TRUE;
}

// Succeeds without a caret too, giving the last stored position, which DestroyCaret does not
// clear.
BOOL WINAPI GetCaretPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  *point = State().caretPos;
  return TRUE;
}

}  // extern "C"
