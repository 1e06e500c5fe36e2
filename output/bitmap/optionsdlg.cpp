// "BITOPTIONSDLG": the size of the bitmap in pixels.

#include <stdio.h>

#include "bitodc.h"
#include "findfile/findfile.h"

namespace {

// Lets the user change the bitmap size held in the export record before the bitmap is made. The
// dialog opens with the record's size, and OK parses both fields and stores them only if both are
// good. The dialog's result tells the export creator whether to go on: 1 continues, 0 ends the
// export. The cast from the ODC works because head is the record's first member.
BitmapExport *RecordOf(HWND dialog) { return reinterpret_cast<BitmapExport *>(DialogOdc(dialog)); }

void ShowSize(HWND dialog, const BitmapExport *record) {
  char text[16];
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(record->width));
  SetDlgItemText(dialog, kBitWidthEdit, text);
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(record->height));
  SetDlgItemText(dialog, kBitHeightEdit, text);
}

// Both sides into the record, or a beep and the dialog stays.
bool TakeSize(HWND dialog, BitmapExport *record) {
  char text[32];
  LONG width, height;
  GetDlgItemText(dialog, kBitWidthEdit, text, sizeof text);
  bool ok = ParseSide(text, &width);
  int bad = kBitWidthEdit;
  if (ok) {
    GetDlgItemText(dialog, kBitHeightEdit, text, sizeof text);
    ok = ParseSide(text, &height);
    bad = kBitHeightEdit;
  }
  if (!ok) {
    MessageBeep(0);
    SetFocus(GetDlgItem(dialog, bad));
    return false;
  }
  // Stored only after both sides have parsed, so a bad height leaves the old width in place too.
  record->width = width;
  record->height = height;
  return true;
}

}  // namespace

bool ParseSide(const char *text, LONG *side) {
  const char *p = text;
  while (*p == ' ') ++p;
  long long value = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
    value = value * 10 + (*p - '0');
    // Tested at each digit, so a long entry cannot overflow: "32768" reaches 3276, then 32768, and
    // is refused.
    if (value > kBitMaxSide) return false;
  }
  while (*p == ' ') ++p;
  // Refuses an empty field, "12x", "1 2" and "0"; the result is left unwritten.
  if (digits == 0 || *p != '\0' || value < 1) return false;
  *side = static_cast<LONG>(value);
  return true;
}

INT_PTR CALLBACK BitOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto *record = reinterpret_cast<BitmapExport *>(FindOdc(reinterpret_cast<HODC>(lParam)));
    if (record == nullptr) return TRUE;
    ShowSize(dialog, record);
    return InitOptionsDialog(dialog, &record->head, record->head.descriptor.displayName);
  }
  BitmapExport *record = RecordOf(dialog);
  // With no record for the dialog, the message is left to the default handling.
  if (record == nullptr) return FALSE;
  switch (message) {
    case WM_SYSCOMMAND:
      return OptionsDialogSysCommand(dialog, &record->head, wParam) ? TRUE : FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBitDefaultButton:
          // The record changes only on OK: its values are the screen's.
          ShowSize(dialog, record);
          return TRUE;
        case kZroHelpButton:
          ShowHelp(dialog, kZroHelpContents);
          return TRUE;
        case IDOK:
          if (TakeSize(dialog, record)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}
