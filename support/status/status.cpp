// The import status dialog: filter name, file name, a text line and the
// gauge; its Cancel (and OK) button sets the import's cancel flag, which the
// import sees at its next record.

#include "status/status.h"

#include "gauge/gauge.h"
#include "options/options.h"
#include "place/place.h"

namespace {

void *ImportOf(HWND dialog) {
  return kStatusKind.live(reinterpret_cast<const void *>(GetWindowLongPtr(dialog, DWLP_USER)));
}

BOOL Init(HWND dialog, LPARAM param) {
  SetWindowLongPtr(dialog, DWLP_USER, param);
  void *import = kStatusKind.live(reinterpret_cast<const void *>(param));
  char text[256];
  if (LoadString(Frame().module, kStatusKind.displayNameId, text, sizeof text) == 0)
    CopyBounded(text, sizeof text, "Unknown Filter");
  SetDlgItemText(dialog, kStatusFilter, text);
  FileNamePart(import ? kStatusKind.path(import) : "", text, sizeof text);
  SetDlgItemText(dialog, kStatusFileName, text);
  if (import) kStatusKind.setCancel(import, 0);
  PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
  if (import == nullptr) return TRUE;
  if (kStatusKind.statusInit) kStatusKind.statusInit(import, dialog);
  return kStatusKind.hook(import, dialog) ? TRUE : FALSE;
}

}  // namespace

INT_PTR CALLBACK StatusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return Init(dialog, lParam);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        if (void *import = ImportOf(dialog)) kStatusKind.setCancel(import, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

HWND CreateStatusDialog(HWND owner, const void *context) {
  return CreateDialogParam(Frame().module, kStatusKind.statusTemplate, owner, StatusDlgProc,
                           reinterpret_cast<LPARAM>(context));
}

bool UpdateStatusDialog(HWND dialog, DWORD createdAt, const Source &source) {
  if (dialog == nullptr || !IsWindow(dialog)) return false;
  if (kStatusKind.showAfterMs) {
    if (GetTickCount() - createdAt < kStatusKind.showAfterMs) return false;
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
  }
  int percent;
  if (SourcePercent(source, &percent))
    SendDlgItemMessage(dialog, kStatusGauge, kGaugeSetPosition, static_cast<WPARAM>(percent), 0);
  return true;
}

void SetStatusDialogLine(HWND dialog, const char *text) {
  if (dialog && IsWindow(dialog)) SetDlgItemText(dialog, kStatusText, text ? text : "");
}

void DestroyStatusDialog(HWND &dialog) {
  if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
  dialog = nullptr;
}
