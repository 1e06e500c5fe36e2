// The status dialog "WSISTATUSDLG": made hidden, shown by the first progress
// update one second or more after its creation; its Cancel (and OK) button
// sets the import's cancel flag, which the next delivery answers with 3.

#include "options/options.h"
#include "wsiframe.h"

namespace {

constexpr DWORD kShowAfter = 1000;  // milliseconds of work before the dialog shows

INT_PTR CALLBACK StatusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto *context = reinterpret_cast<WsiImportContext *>(lParam);
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      char text[256];
      if (LoadString(Frame().module, kWsiDisplayNameId, text, sizeof text) == 0)
        CopyBounded(text, sizeof text, "Unknown Filter");
      SetDlgItemText(dialog, kStatusFilter, text);
      FileNamePart(context->source.path, text, sizeof text);
      SetDlgItemText(dialog, kStatusFileName, text);
      context->cancel = 0;
      context->statusCreated = GetTickCount();
      CentreOnParent(dialog);
      return CallDialogHook(*context, dialog) ? TRUE : FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        if (WsiImportContext *context = LiveContext(reinterpret_cast<void *>(GetWindowLongPtr(dialog, DWLP_USER))))
          context->cancel = 1;
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

bool CreateWsiStatus(WsiImportContext &context) {
  if (context.statusDialog) return true;
  context.statusCreated = GetTickCount();
  context.statusDialog = CreateDialogParam(Frame().module, "WSISTATUSDLG", context.owner, StatusDlgProc,
                                           reinterpret_cast<LPARAM>(&context));
  return context.statusDialog != nullptr;
}

void DestroyWsiStatus(WsiImportContext &context) {
  if (context.statusDialog && IsWindow(context.statusDialog)) DestroyWindow(context.statusDialog);
  context.statusDialog = nullptr;
}

void UpdateWsiProgress(WsiImportContext &context) {
  HWND dialog = context.statusDialog;
  if (dialog == nullptr) return;
  if (GetTickCount() - context.statusCreated < kShowAfter) return;
  if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
  int percent;
  if (SourcePercent(context.source, &percent)) SendDlgItemMessage(dialog, kStatusGauge, WM_USER + 1, percent, 0);
  if (context.flags & WSIF_PUMP) return;  // the filter's own pumping serves every message
  // Only the dialog's own messages, so that Cancel works while the
  // caller's other windows wait.
  SetCapture(GetDlgItem(dialog, IDCANCEL));
  MSG msg;
  while (PeekMessage(&msg, dialog, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  ReleaseCapture();
}

void SetWsiStatusLine(WsiImportContext &context, const char *text) {
  if (context.statusDialog) SetDlgItemText(context.statusDialog, kStatusText, text ? text : "");
}

void PumpWsiMessages(WsiImportContext &context) {
  if (!(context.flags & WSIF_PUMP)) return;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not ours to take: the caller's own loop must still see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}
