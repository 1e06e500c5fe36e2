// The status dialog "WSISTATUSDLG" of an import: made hidden, shown by the
// first progress update one second or more after its creation; its Cancel
// (and OK) button sets the import's cancel flag, which the next delivery
// answers with 3. And how the dialogs reach their import.

#include "wsiframe.h"

#include <stdint.h>

#include "gauge/gauge.h"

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

namespace {

// Shows the dialog, sets its gauge and dispatches its waiting messages, as
// of the tick count `now` (read by the caller: each update reads the clock
// once). Notes when the percent shown changes next.
void ShowProgress(WsiImportContext &context, DWORD now) {
  HWND dialog = context.statusDialog;
  if (!IsWindow(dialog)) return;
  if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
  const Source &source = context.source;
  int percent = 100;
  if (SourcePercent(source, &percent))
    SendDlgItemMessage(dialog, kStatusGauge, kGaugeSetPosition, static_cast<WPARAM>(percent), 0);
  // The first position of the next percent: the least p with
  // p * 100 / size > percent.
  context.statusNextAt = percent >= 100 ? UINT64_MAX : ((percent + 1) * uint64_t{source.size} + 99) / 100;
  context.statusPumped = now;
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

}  // namespace

void UpdateWsiProgress(WsiImportContext &context) {
  if (context.statusDialog == nullptr || !IsWindow(context.statusDialog)) return;
  const DWORD now = GetTickCount();
  if (now - context.statusCreated >= kWsiStatusDelayMs) ShowProgress(context, now);
}

void UpdateWsiRowProgress(WsiImportContext &context) {
  if (context.statusDialog == nullptr) return;
  const DWORD now = GetTickCount();
  if (now - context.statusCreated < kWsiStatusDelayMs) return;
  // What the dialog shows is the same until the percent changes; its
  // messages wait at most kWsiStatusPumpMs.
  if (context.source.position < context.statusNextAt && now - context.statusPumped < kWsiStatusPumpMs) return;
  ShowProgress(context, now);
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
