// The options dialog "ZRTOPTIONSDLG": the scale, Help, and the About box
// from the system menu.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "status/status.h"
#include "zritext.h"

namespace zritext {
namespace {

void Init(HWND dialog, ZriImportContext &c) {
  InitOptionsDialog(c, dialog);
  char scale[kDoubleTextSize];
  DoubleToStr(scale, sizeof scale, FieldsOf(c).scale);
  SetDlgItemText(dialog, kScaleEdit, scale);
}

// OK takes a scale that is a number; anything else beeps and stays.
void Confirm(HWND dialog, ZriImportContext &c) {
  char text[80];
  GetDlgItemText(dialog, kScaleEdit, text, sizeof text);
  double scale = IsNumber(text) ? ParseDouble(text) : NAN;
  if (!isfinite(scale)) {
    MessageBeep(MB_ICONASTERISK);
    return;
  }
  FieldsOf(c).scale = scale;
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ZriImportContext *c = LiveImportContext(
      reinterpret_cast<void *>(message == WM_INITDIALOG ? lParam : GetWindowLongPtr(dialog, DWLP_USER)));
  if (c == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      Init(dialog, *c);
      return CallDialogHook(*c, dialog) ? TRUE : FALSE;
    case WM_SYSCOMMAND:
      if (LOWORD(wParam) == kZriAboutCommand) {
        ShowAboutBox(dialog, c);
        return TRUE;
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Confirm(dialog, *c);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case kZriHelpButton:
          ShowHelp(dialog, HELP_CONTENTS);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

INT_PTR RunOptionsDialog(ZriImportContext &c) {
  return DialogBoxParam(Frame().module, "ZRTOPTIONSDLG", c.owner, OptionsDlgProc, reinterpret_cast<LPARAM>(&c));
}

}  // namespace zritext
