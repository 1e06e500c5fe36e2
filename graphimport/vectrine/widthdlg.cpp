// The width dialog "VCTWIDTHDLG": a new width for the current pen.

#include <string.h>

#include "place/place.h"
#include "vectrine.h"

namespace vct {
namespace {

struct WidthDialog {
  ZriImportContext *c;
  char shown[kDoubleTextSize];  // the text the edit starts with
};

WidthDialog *gOpen = nullptr;  // the dialog is modal: one at a time

void Confirm(HWND dialog, WidthDialog &w) {
  Fields &f = FieldsOf(*w.c);
  char text[81], token[81];
  GetDlgItemText(dialog, kWidthEdit, text, sizeof text);
  // The first blank-separated token.
  const char *s = text;
  while (*s == ' ' || *s == '\t') ++s;
  size_t n = strcspn(s, " \t");
  memcpy(token, s, n);
  token[n] = '\0';
  if (n == 0) return;
  // The text as it was shown stands for the width as it is.
  if (strcmp(text, w.shown) == 0) {
    EndDialog(dialog, 1);
    return;
  }
  double width = IsNumber(token) ? ParseDouble(token) : -1.0;
  if (!(width >= 0.0 && width <= 0.5)) {
    MessageBeep(MB_ICONASTERISK);
    char message[80], title[40];
    if (LoadResString(kWidthRangeId, message, sizeof message) == 0)
      CopyBounded(message, sizeof message, "Value must be a number between 0.0 and 0.5");
    if (LoadResString(kInvalidTitleId, title, sizeof title) == 0) CopyBounded(title, sizeof title, "Invalid Value");
    MessageBox(dialog, message, title, MB_OK | MB_ICONINFORMATION);
    return;
  }
  f.pens[f.pen].width = width;
  EndDialog(dialog, 1);
}

INT_PTR CALLBACK WidthDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto *w = reinterpret_cast<WidthDialog *>(lParam);
    if (w != gOpen || LiveImportContext(w->c) == nullptr) return FALSE;
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    Fields &f = FieldsOf(*w->c);
    WidthText(f.pens[f.pen].width, w->shown, sizeof w->shown);
    SetDlgItemText(dialog, kWidthEdit, w->shown);
    PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
    return CallDialogHook(*w->c, dialog) ? TRUE : FALSE;
  }
  auto *w = reinterpret_cast<WidthDialog *>(GetWindowLongPtr(dialog, DWLP_USER));
  if (w == nullptr || w != gOpen || LiveImportContext(w->c) == nullptr) return FALSE;
  if (message == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case IDOK:
        Confirm(dialog, *w);
        return TRUE;
      case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

INT_PTR RunWidthDialog(ZriImportContext &c, HWND owner) {
  if (gOpen) return -1;
  WidthDialog w{&c, {}};
  gOpen = &w;
  INT_PTR result = DialogBoxParam(Frame().module, "VCTWIDTHDLG", owner, WidthDlgProc, reinterpret_cast<LPARAM>(&w));
  gOpen = nullptr;
  return result;
}

}  // namespace vct
