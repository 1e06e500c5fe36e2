// The controls of a dialog: finding them, their texts, numbers and checks,
// tab and group order, and the dialog keyboard (IsDialogMessage).

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "internal.h"
#include "user/dialog.h"
#include "user/window.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

// The controls of a dialog in tab order (z-order).
std::vector<HWND> Controls(HWND dialog) {
  // The copy lets the tab and group searches step through the controls by index, both ways and
  // with wrap-around.
  std::vector<HWND> out;
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
  return out;
}

// A control that can take the focus by its own styles (its dialog may be hidden still).
bool Usable(HWND h) {
  DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

// Moves the focus and, in a control that reports DLGC_HASSETSEL, selects the whole text (0 to -1),
// so that typing replaces it.
void Focus(HWND control) {
  SetFocus(control);
  if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
}

// Only notifies the dialog; the button itself gets no message. The button may be null, when a
// command is sent for a control that does not exist.
void ClickButton(HWND dialog, HWND button, int id) {
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Enter: the focused push button, else the default button, else IDOK.
void PressDefault(HWND dialog) {
  HWND f = GetFocus();
  if (f && IsChild(dialog, f) && (SendMessage(f, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    // A disabled button with the focus uses up the Enter key; the default button is not tried in
    // its place.
    if (IsWindowEnabled(f)) ClickButton(dialog, f, GetDlgCtrlID(f));
    return;
  }
  LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
  // The high word tells whether the low word holds an id. An answer of 0 means no default, and
  // IDOK is taken.
  int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  HWND b = GetDlgItem(dialog, id);
  // A missing button still sends its command, so a dialog without an OK button hears Enter; a
  // disabled one blocks it.
  if (b == nullptr || IsWindowEnabled(b)) ClickButton(dialog, b, id);
}

}  // namespace

}  // namespace zrwin

using namespace zrwin;

extern "C" {

// Searches direct children only. When ids repeat, the first in z-order wins.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
  if (CheckWindow(dialog) == nullptr) return nullptr;
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (static_cast<int>(GetWindowLongPtr(h, GWLP_ID)) == id) return h;
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND window) {
  Window *w = CheckWindow(window);
  return w && IsChildWindow(*w) ? static_cast<int>(w->id) : 0;
}

LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND h = GetDlgItem(dialog, id);
  // A missing control gives 0, which cannot be told from a control that answers 0.
  return h ? SendMessage(h, message, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND h = GetDlgItem(dialog, id);
  return h ? SetWindowText(h, text) : FALSE;
}

UINT WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  // Emptied first, so that the caller finds an empty string when the control is missing.
  if (buffer && size > 0) buffer[0] = '\0';
  HWND h = GetDlgItem(dialog, id);
  return h ? static_cast<UINT>(GetWindowText(h, buffer, size)) : 0;
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The longest text, "-2147483648", needs 12 bytes with its terminator.
  char text[16];
  if (isSigned)
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    snprintf(text, sizeof text, "%u", value);
  return SetDlgItemText(dialog, id, text);
}

// Accepts blanks, a sign if isSigned, digits and blanks again, and nothing else. The flag is
// cleared first and set only at the end, so a caller can tell the number 0 from a failure. Signed
// "-12" gives 0xFFFFFFF4; unsigned, the minus makes it fail.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND h = GetDlgItem(dialog, id);
  if (h == nullptr) return 0;
  // The whole text: a cut one could end in the middle of what makes it no
  // number.
  std::string text(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
  GetWindowText(h, text.data(), static_cast<int>(text.size()));
  const char *p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + static_cast<unsigned>(*p - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is;
    // 4294967296 already fails.
    if (v > 0xFFFFFFFFULL) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') return 0;
  // The negative range reaches one further: -2147483648 passes, 2147483648 does not.
  if (isSigned && v > (negative ? 0x80000000ULL : 0x7FFFFFFFULL)) return 0;
  if (translated) *translated = TRUE;
  // Negated in 64 bits, where 0x80000000 has a valid negative.
  return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND h = GetDlgItem(dialog, id);
  if (h == nullptr) return FALSE;
  SendMessage(h, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND h = GetDlgItem(dialog, id);
  return h ? static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (CheckWindow(dialog) == nullptr) return FALSE;
  // Ids without a control are skipped. A `check` outside the range leaves the whole range
  // unchecked.
  for (int id = first; id <= last; ++id)
    if (HWND h = GetDlgItem(dialog, id)) SendMessage(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

// Walks the z-order from the control, wrapping at the ends, to the next usable tab stop. The last
// step comes back to the control itself; if nothing fits, the control is returned, which may be
// null.
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (CheckWindow(dialog) == nullptr) return nullptr;
  std::vector<HWND> all = Controls(dialog);
  int n = static_cast<int>(all.size());
  if (n == 0) return nullptr;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (all[static_cast<size_t>(i)] == control) at = i;
  for (int k = 1; k <= n; ++k) {
    // An unknown or null control starts the search at the first child, or at the last when going
    // back. Otherwise the double remainder keeps the index positive: with 5 controls, one step
    // back from 0 gives -1, then 4.
    int i = at < 0 ? (previous ? n - k : k - 1) : ((at + (previous ? -k : k)) % n + n) % n;
    HWND h = all[static_cast<size_t>(i)];
    if ((Style(h) & WS_TABSTOP) && Usable(h)) return h;
  }
  return control;
}

// A group begins at the nearest control with WS_GROUP at or before the given one and ends before
// the next such control. The search wraps inside it, and disabled or hidden members are passed
// over.
HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (CheckWindow(dialog) == nullptr) return nullptr;
  std::vector<HWND> all = Controls(dialog);
  int n = static_cast<int>(all.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (all[static_cast<size_t>(i)] == control) at = i;
  if (at < 0) return n ? all.front() : nullptr;
  int start = at;
  while (start > 0 && !(Style(all[static_cast<size_t>(start)]) & WS_GROUP)) --start;
  // Begins after the control, whose own WS_GROUP would otherwise end the group at once.
  int end = at + 1;
  while (end < n && !(Style(all[static_cast<size_t>(end)]) & WS_GROUP)) ++end;
  int size = end - start;
  for (int k = 1; k < size; ++k) {
    // Wraps relative to the group's start: in a group of 3 starting at 2, one step on from 4 gives
    // 2 + 3 % 3 = 2.
    int i = start + ((at - start + (previous ? -k : k)) % size + size) % size;
    if (Usable(all[static_cast<size_t>(i)])) return all[static_cast<size_t>(i)];
  }
  return control;
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  DialogState *s = FindDialog(dialog);
  if (s == nullptr || rect == nullptr) return FALSE;
  // The base units are pixels per 4 horizontal and per 8 vertical dialog units: with 8 and 16, a
  // left of 10 becomes 20, and so does a top of 10.
  rect->left = MulDiv(rect->left, s->baseX, 4);
  rect->right = MulDiv(rect->right, s->baseX, 4);
  rect->top = MulDiv(rect->top, s->baseY, 8);
  rect->bottom = MulDiv(rect->bottom, s->baseY, 8);
  return TRUE;
}

BOOL WINAPI IsDialogMessage(HWND dialog, LPMSG msg) {
  if (msg == nullptr || CheckWindow(dialog) == nullptr) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  // The control sees the message itself, so it can claim just this one with DLGC_WANTMESSAGE.
  LRESULT code = msg->hwnd ? SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  // The question may have led to the dialog's end; the message then counts as handled.
  if (!IsWindow(dialog)) return TRUE;
  if (msg->message == WM_KEYDOWN && !(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
    switch (msg->wParam) {
      case VK_TAB:
        // Leaving the switch takes the key to the normal dispatch below, so the control receives
        // it.
        if (code & DLGC_WANTTAB) break;
        if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0)) Focus(next);
        return TRUE;
      case VK_RETURN:
        PressDefault(dialog);
        return TRUE;
      case VK_ESCAPE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // IDCANCEL is sent even without a Cancel button. A disabled one blocks it, but the key is
        // used up all the same.
        if (cancel == nullptr || IsWindowEnabled(cancel)) ClickButton(dialog, cancel, IDCANCEL);
        return TRUE;
      }
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        HWND f = GetFocus();
        HWND next = GetNextDlgGroupItem(dialog, f, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
        if (next && next != f) {
          Focus(next);
          // An automatic radio button gets a mouse click as well, so the check follows the focus
          // along the group.
          if ((SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
              (Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(next, WM_LBUTTONDOWN, MK_LBUTTON, 0), SendMessage(next, WM_LBUTTONUP, 0, 0);
        }
        return TRUE;
      }
      default:
        break;
    }
  }
  // Tab, Enter and Escape have their effect at key-down; their characters are dropped unless the
  // control asks for characters.
  if (msg->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) &&
      (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B))
    return TRUE;
  // The message is dispatched here, so after TRUE the caller must not dispatch it again.
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

}  // extern "C"
