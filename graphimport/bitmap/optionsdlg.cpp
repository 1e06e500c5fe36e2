// "BITOPTIONSDLG": the number of the image to import from a file of
// several.

#include "bitimport.h"
#include "findfile/findfile.h"
#include "status/status.h"

namespace bit {
namespace {

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ZriImportContext *c = LiveImportContext(
      reinterpret_cast<void *>(message == WM_INITDIALOG ? lParam : GetWindowLongPtr(dialog, DWLP_USER)));
  if (c == nullptr) return FALSE;
  Fields &f = FieldsOf(*c);
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      InitOptionsDialog(*c, dialog);
      SetDlgItemInt(dialog, kImageNumberEdit, static_cast<UINT>(f.imageNumber), FALSE);
      return CallDialogHook(*c, dialog) ? TRUE : FALSE;
    case WM_SYSCOMMAND:
      if (LOWORD(wParam) == kZriAboutCommand) {
        ShowAboutBox(dialog, c);
        return TRUE;
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          BOOL ok = FALSE;
          UINT n = GetDlgItemInt(dialog, kImageNumberEdit, &ok, FALSE);
          if (!ok || n == 0 || n > 0x7FFFFFFFu) {
            MessageBeep(0);
            return TRUE;
          }
          f.imageNumber = static_cast<int>(n);
          EndDialog(dialog, 1);
          return TRUE;
        }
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
  INT_PTR r = DialogBoxParam(Frame().module, "BITOPTIONSDLG", c.owner, OptionsDlgProc, reinterpret_cast<LPARAM>(&c));
  return r == 1 ? 1 : r == 0 || r == IDCANCEL ? 0 : -1;
}

}  // namespace bit
