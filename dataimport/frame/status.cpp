// The status dialog "WSISTATUSDLG" of an import: made hidden, shown by the
// first progress update one second or more after its creation; its Cancel
// (and OK) button sets the import's cancel flag, which the next delivery
// answers with 3. And how the dialogs reach their import.

#include "wsiframe.h"

namespace {

void *Live(const void *context) { return LiveContext(context); }
const char *PathOf(void *import) { return static_cast<WsiImportContext *>(import)->source.path; }
void SetCancel(void *import, DWORD value) { static_cast<WsiImportContext *>(import)->cancel = value; }
int Hook(void *import, HWND dialog) { return CallDialogHook(*static_cast<WsiImportContext *>(import), dialog); }
// The second of work before the dialog shows counts from here.
void NoteCreation(void *import, HWND) { static_cast<WsiImportContext *>(import)->statusCreated = GetTickCount(); }

}  // namespace

const StatusKind kStatusKind = {
    .statusTemplate = "WSISTATUSDLG",
    .aboutTemplate = "WSIABOUTDLG",
    .displayNameId = kWsiDisplayNameId,
    .versionWordId = kWsiVersionWordId,
    .versionTextId = kWsiVersionTextId,
    .creditsId = kWsiCreditsId,
    .live = Live,
    .path = PathOf,
    .setCancel = SetCancel,
    .hook = Hook,
    .statusInit = NoteCreation,
    .showAfterMs = kWsiStatusDelayMs,
};

bool CreateWsiStatus(WsiImportContext &context) {
  if (context.statusDialog == nullptr) context.statusDialog = CreateStatusDialog(context.owner, &context);
  return context.statusDialog != nullptr;
}

void UpdateWsiProgress(WsiImportContext &context) {
  HWND dialog = context.statusDialog;
  if (!UpdateStatusDialog(dialog, context.statusCreated, context.source)) return;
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
