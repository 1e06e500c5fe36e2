// The About box "WSIABOUTDLG", opened from the system menu of a filter's
// options dialog.

#include <stdio.h>

#include "wsiframe.h"

namespace {

// Shows a modal box whose title and version line come from the module's string table, with fixed
// texts where a string does not load. ShowWsiAbout passes the context's address as the dialog's
// init parameter, and AboutDlgProc gets it back through LiveContext before the caller's hook has
// its turn.
enum : int { kAboutTitle = 100, kAboutVersion = 101, kAboutNote = 102, kAboutCredits = 103 };

enum : UINT { kVersionWordId = 13808, kVersionTextId = 13809 };

void LoadOr(UINT id, char *buffer, int size, const char *fallback) {
  if (LoadString(Frame().module, id, buffer, size) == 0) CopyBounded(buffer, static_cast<size_t>(size), fallback);
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      char title[256], word[80], version[80], text[200];
      LoadOr(kWsiDisplayNameId, title, sizeof title, "Unknown Title");
      LoadOr(kVersionWordId, word, sizeof word, "Unknown Version");
      LoadOr(kVersionTextId, version, sizeof version, "???");
      snprintf(text, sizeof text, "%s%s", word, version);
      SetDlgItemText(dialog, kAboutTitle, title);
      SetDlgItemText(dialog, kAboutVersion, text);
      SetDlgItemText(dialog, kAboutNote, "");
      CentreOnParent(dialog);
      WsiImportContext *context = LiveContext(reinterpret_cast<void *>(lParam));
      // Last, so that the hook finds the texts set; its zero answer becomes FALSE, which leaves
      // the focus as the hook set it.
      return context == nullptr || CallDialogHook(*context, dialog) ? TRUE : FALSE;
    }
    case WM_RBUTTONUP:
      SetDlgItemText(dialog, kAboutNote, "");
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

void ShowWsiAbout(HWND owner, WsiImportContext &context) {
  DialogBoxParam(Frame().module, "WSIABOUTDLG", owner, AboutDlgProc, reinterpret_cast<LPARAM>(&context));
}
