// The modeless information dialog "VCTINFODLG": the file's extents and the
// pens it uses; choosing a pen selects its width cell in the palette.

#include <stdio.h>
#include <string.h>

#include "vectrine.h"

namespace vct {
namespace {

void Place(HWND dialog, const Fields &f) {
  RECT options{}, self{};
  if (f.optionsDialog == nullptr || !GetWindowRect(f.optionsDialog, &options)) return;
  GetWindowRect(dialog, &self);
  int x = options.left - (self.right - self.left);
  SetWindowPos(dialog, nullptr, x < 0 ? 0 : x, options.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Init(HWND dialog, ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  Place(dialog, f);
  char text[64];
  const struct {
    int id;
    double value;
  } sides[] = {{kInfoBottom, f.extents.bottom},
               {kInfoTop, f.extents.top},
               {kInfoLeft, f.extents.left},
               {kInfoRight, f.extents.right}};
  for (const auto &side : sides) {
    ExtentText(side.value, text, sizeof text);
    SetDlgItemText(dialog, side.id, text);
  }
  char word[40];
  if (LoadResString(kPenWordId, word, sizeof word) == 0) CopyBounded(word, sizeof word, "Pen");
  for (int pen = 0; pen < kPens; ++pen) {
    if (!f.used[pen]) continue;
    snprintf(text, sizeof text, "%s %d", word, pen + 1);
    LRESULT at = SendDlgItemMessage(dialog, kInfoPens, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0) SendDlgItemMessage(dialog, kInfoPens, LB_SETITEMDATA, static_cast<WPARAM>(at), pen);
  }
}

void Close(HWND dialog, ZriImportContext &c) {
  Fields &f = FieldsOf(c);
  HWND options = f.optionsDialog;
  f.infoDialog = nullptr;
  if (options) {
    SetActiveWindow(options);
    SendMessage(options, WM_COMMAND, kInfoClosed, 0);
  }
  DestroyWindow(dialog);
}

INT_PTR CALLBACK InfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ZriImportContext *c = LiveImportContext(
      reinterpret_cast<void *>(message == WM_INITDIALOG ? lParam : GetWindowLongPtr(dialog, DWLP_USER)));
  if (c == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      Init(dialog, *c);
      return CallDialogHook(*c, dialog) ? TRUE : FALSE;
    case WM_CLOSE:
      Close(dialog, *c);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kInfoPens && HIWORD(wParam) == LBN_SELCHANGE) {
        LRESULT at = SendDlgItemMessage(dialog, kInfoPens, LB_GETCURSEL, 0, 0);
        LRESULT pen = at >= 0 ? SendDlgItemMessage(dialog, kInfoPens, LB_GETITEMDATA, static_cast<WPARAM>(at), 0) : -1;
        HWND options = FieldsOf(*c).optionsDialog;
        if (pen >= 0 && pen < kPens && options)
          SendDlgItemMessage(options, kPaletteId, kPalSelect, static_cast<WPARAM>(2 * pen), 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        Close(dialog, *c);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

HWND OpenInfoDialog(ZriImportContext &c) {
  HWND dialog = CreateDialogParam(Frame().module, "VCTINFODLG", c.owner, InfoDlgProc, reinterpret_cast<LPARAM>(&c));
  if (dialog) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

}  // namespace vct
