// Modal dialogs of the library and the services of their fields.

#include "commands/dialogs.h"

#include <stdio.h>
#include <string.h>

#include "context.h"
#include "format/utils.h"
#include "hostmsg.h"
#include "place/place.h"
#include "tables.h"

namespace {

constexpr UINT kHelpContext = WM_USER + 3007;
// Field buffers hold one more character for the terminator. A text that fills all 39 places may
// have been cut short, so GetDlgItemLong treats it as no number; 38 characters is the longest it
// reads.
constexpr int kFieldMax = 39;
const char kWndProperty[] = "pWksWnd";
const char kDocProperty[] = "pWksDoc";

// The instance whose frame hears of the dialogs: the current document's,
// else the first.
const WksInstance *HostInstance() {
  if (gWks.currentDoc && gWks.currentDoc->instance) return gWks.currentDoc->instance;
  // Slots of the table can be empty, so the scan takes the first one in use rather than slot 0.
  for (WORD i = 0; i < gWks.instances.capacity; ++i)
    if (gWks.instances.slots && gWks.instances.slots[i]) return static_cast<WksInstance *>(gWks.instances.slots[i]);
  return nullptr;
}

HWND HostFrame() {
  const WksInstance *instance = HostInstance();
  return instance ? instance->frame : nullptr;
}

}  // namespace

INT_PTR RunDialog(HINSTANCE module, HWND owner, int id, DLGPROC proc) {
  // The frame is looked up once, so the closing message goes to the frame that got the opening one
  // even if the current document changes while the dialog is open.
  HWND frame = HostFrame();
  SendHostMessage(frame, kHelpContext, static_cast<WPARAM>(id), 0);
  INT_PTR result = DialogBox(module, MAKEINTRESOURCE(id), owner, proc);
  SendHostMessage(frame, kHelpContext, 0, 0);
  return result;
}

INT_PTR RunDialogParam(HINSTANCE module, HWND owner, int id, DLGPROC proc, LPARAM param) {
  SendHostMessage(owner, kHelpContext, static_cast<WPARAM>(id), 0);
  INT_PTR result = DialogBoxParam(module, MAKEINTRESOURCE(id), owner, proc, param);
  SendHostMessage(owner, kHelpContext, 0, 0);
  return result;
}

INT_PTR DefaultDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      const WksInstance *instance = HostInstance();
      // FALSE leaves the control to the system's own colours.
      if (instance == nullptr || !instance->greyDialogs) return FALSE;
      if (message != WM_CTLCOLORDLG) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(0xC0, 0xC0, 0xC0));
        SetBkMode(dc, TRANSPARENT);
      }
      // For the colour messages a dialog procedure returns the brush itself as its result. A stock
      // brush is not owned by the caller and needs no deleting.
      return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
    }
  }
  return FALSE;
}

LONG GetDlgItemLong(HWND dialog, int id, BOOL *isNumber) {
  char text[kFieldMax + 1] = "";
  int length = GetDlgItemText(dialog, id, text, sizeof text);
  if (isNumber) *isNumber = FALSE;
  if (length < 1 || length >= kFieldMax) return 0;
  const char *p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t value = 0;
  const char *digits = p;
  // Digits past the limit are still consumed but no longer added, so the value stays below about
  // 2.2e10 and cannot overflow 64 bits. For "99999999999" it stops at 9999999999, which is then
  // cut to 2147483647.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value <= INT32_MAX + int64_t{1}) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  value = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value;
  const char *rest = p;
  while (*rest == ' ' || *rest == '\t') ++rest;
  // "12 cm" gives 12 with the flag FALSE, and a lone "-" gives 0 with the flag FALSE, because at
  // least one digit is required.
  if (isNumber) *isNumber = p > digits && *rest == '\0';
  return static_cast<LONG>(value);
}

void SetDlgItemLong(HWND dialog, int id, LONG value) {
  char text[16];
  snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  SetDlgItemText(dialog, id, text);
}

// With a range of 1 to 10 and a step of 3, 9 stepped up would be 12 and wraps to 1, and 2 stepped
// down would be -1 and wraps to 10. A value of 0 goes to 1 in either direction, without a step.
// The 64-bit v keeps the sums from overflowing near the ends of LONG.
LONG SpinValue(int64_t v, int direction, LONG minimum, LONG maximum, LONG step) {
  if (v < minimum) return minimum;
  if (v > maximum) return maximum;
  if (direction == 0) return v + step > maximum ? minimum : static_cast<LONG>(v + step);
  return v - step < minimum ? maximum : static_cast<LONG>(v - step);
}

void SpinLongField(HWND dialog, int id, int direction, LONG minimum, LONG maximum, LONG step) {
  if (direction != 0 && direction != 1) return;
  // A field without digits reads as 0, which SpinValue raises to the minimum when that is above 0.
  LONG v = GetDlgItemLong(dialog, id, nullptr);
  SetDlgItemLong(dialog, id, SpinValue(v, direction, minimum, maximum, step));
}

void SpinWordField(HWND dialog, int id, int direction, LONG minimum, LONG maximum, LONG step) {
  if (direction != 0 && direction != 1) return;
  BOOL ok = FALSE;
  // The read is unsigned, and a text that is no number gives 0, which is then stepped like any
  // other value.
  UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
  SetDlgItemInt(dialog, id, static_cast<UINT>(SpinValue(v, direction, minimum, maximum, step)), FALSE);
}

void SpinColumnField(HWND dialog, int id, int direction, LONG minimum, LONG maximum, LONG step) {
  if (direction != 0 && direction != 1) return;
  char text[10] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  LONG column = 0;
  // Letters that name no column become one less than the minimum, so that SpinValue answers the
  // minimum in both directions. The subtraction is done in 64 bits so that it cannot wrap.
  int64_t v = LettersToColumn(text, &column) ? column : int64_t{minimum} - 1;
  char letters[8];
  ColumnToLetters(letters, SpinValue(v, direction, minimum, maximum, step));
  SetDlgItemText(dialog, id, letters);
}

void KeepDialogContext(HWND dialog) {
  SetProp(dialog, kWndProperty, gWks.currentWnd);
  SetProp(dialog, kDocProperty, gWks.currentDoc);
}

WksWnd *DialogWnd(HWND dialog) {
  auto *wnd = static_cast<WksWnd *>(GetProp(dialog, kWndProperty));
  // The property is a bare pointer that may outlive its record while the dialog is open, so
  // callers must expect null here.
  return IsLiveWnd(wnd) ? wnd : nullptr;
}

WksDoc *DialogDoc(HWND dialog) {
  auto *doc = static_cast<WksDoc *>(GetProp(dialog, kDocProperty));
  return IsLiveDoc(doc) ? doc : nullptr;
}

void UseDialogContext(HWND dialog) { SetWksContext(DialogWnd(dialog), DialogDoc(dialog)); }

void ForgetDialogContext(HWND dialog) {
  // Windows requires a window's properties to be removed before the window is destroyed.
  RemoveProp(dialog, kWndProperty);
  RemoveProp(dialog, kDocProperty);
}
