// The About box, help, and the steps every processor's options dialog
// shares.

#include <stdio.h>

#include "findfile/findfile.h"
#include "options/options.h"
#include "place/place.h"
#include "zroframe.h"

namespace {

constexpr UINT kAboutTextId = 1002;
constexpr UINT kVersionWordId = 1009;
constexpr UINT kVersionTextId = 1010;
constexpr UINT kCreditsId = 1006;

void LoadOr(UINT id, char *buffer, int size, const char *fallback) {
  if (LoadString(Frame().module, id, buffer, size) == 0) CopyBounded(buffer, static_cast<size_t>(size), fallback);
}

BOOL InitAbout(HWND dialog, LPARAM param) {
  SetWindowLongPtr(dialog, DWLP_USER, param);
  ODC *odc = FindOdc(reinterpret_cast<HODC>(param));
  char word[80], version[80], text[200];
  LoadOr(kVersionWordId, word, sizeof word, "Unknown Version");
  LoadOr(kVersionTextId, version, sizeof version, "???");
  snprintf(text, sizeof text, "%s%s", word, version);
  SetDlgItemText(dialog, kZroAboutTitle, odc ? odc->descriptor.displayName : "");
  SetDlgItemText(dialog, kZroAboutVersion, text);
  SetDlgItemText(dialog, kZroAboutNote, "");
  PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
  if (odc && odc->dialogHook && odc->dialogHook(dialog, odc->handle) == 0) return FALSE;
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK OutputAboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return InitAbout(dialog, lParam);
    case WM_RBUTTONDOWN: {
      char credits[200];
      LoadOr(kCreditsId, credits, sizeof credits, "");
      SetDlgItemText(dialog, kZroAboutNote, credits);
      return TRUE;
    }
    case WM_RBUTTONUP:
      SetDlgItemText(dialog, kZroAboutNote, "");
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

INT_PTR ShowOutputAbout(HWND owner, ODC *odc) {
  return DialogBoxParam(Frame().module, "ZROABOUTDLG", owner, OutputAboutDlgProc,
                        reinterpret_cast<LPARAM>(odc->handle));
}

BOOL InitOptionsDialog(HWND dialog, ODC *odc, const char *name) {
  SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(odc->handle));
  char caption[128], file[ODC_FILENAME_MAX + 1], title[512];
  if (GetWindowText(dialog, caption, sizeof caption) <= 0) caption[0] = '\0';
  FileNamePart(odc->fileName, file, sizeof file);
  snprintf(title, sizeof title, "%s %s - %s", name ? name : "", caption, file);
  SetWindowText(dialog, title);
  if (HMENU menu = GetSystemMenu(dialog, FALSE)) {
    char item[80];
    LoadOr(kAboutTextId, item, sizeof item, "&About...");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, kZroAboutItem, item);
  }
  PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
  if (odc->dialogHook && odc->dialogHook(dialog, odc->handle) == 0) return FALSE;
  return TRUE;
}

bool OptionsDialogSysCommand(HWND dialog, ODC *odc, WPARAM command) {
  if (command != static_cast<WPARAM>(kZroAboutItem)) return false;
  ShowOutputAbout(dialog, odc);
  return true;
}

INT_PTR RunOptionsDialog(ODC *odc, const char *templateName, DLGPROC proc) {
  const CallerInstance *instance = OdcInstance(odc);
  INT_PTR r = DialogBoxParam(Frame().module, templateName, instance ? instance->owner : nullptr, proc,
                             reinterpret_cast<LPARAM>(odc->handle));
  return r == 1 ? 1 : 0;
}
