// The status dialog of an import: shown by the driver or by the host
// (slot 10), its text line (slot 6) and its gauge; and how the dialog
// reaches its import.

#include "status/status.h"
#include "zri/zriframe.h"

namespace {

void *Live(const void *context) { return LiveImportContext(context); }
const char *PathOf(void *import) { return static_cast<ZriImportContext *>(import)->source.path; }
void SetCancel(void *import, DWORD value) { static_cast<ZriImportContext *>(import)->cancel = value; }
int Hook(void *import, HWND dialog) { return CallDialogHook(*static_cast<ZriImportContext *>(import), dialog); }

}  // namespace

const StatusKind kStatusKind = {
    .statusTemplate = "ZRISTATUSDLG",
    .aboutTemplate = "ZRIABOUTDLG",
    .displayNameId = kZriDisplayNameId,
    .versionWordId = kZriVersionWordId,
    .versionTextId = kZriVersionTextId,
    .creditsId = kZriCreditsId,
    .live = Live,
    .path = PathOf,
    .setCancel = SetCancel,
    .hook = Hook,
    .statusInit = nullptr,
    .showAfterMs = 0,  // shown by ShowStatus as it is made
};

int ShowStatus(ZriImportContext &c) {
  if (c.statusDialog && IsWindow(c.statusDialog)) return 1;
  // The dialog is made with its owner enabled; the owner gets its state back.
  BOOL ownerEnabled = c.owner && IsWindowEnabled(c.owner);
  if (c.owner) EnableWindow(c.owner, TRUE);
  HWND dialog = CreateStatusDialog(c.owner, &c);
  c.statusDialog = dialog;
  if (dialog) {
    HWND above = c.owner ? GetWindow(c.owner, GW_HWNDPREV) : nullptr;
    if (above && above != dialog && GetParent(above) != c.owner)
      SetWindowPos(dialog, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
      ShowWindow(dialog, SW_SHOWNORMAL);
    EnableWindow(dialog, TRUE);
  }
  if (c.owner) EnableWindow(c.owner, ownerEnabled);
  return dialog != nullptr;
}

void DestroyStatus(ZriImportContext &c) { DestroyStatusDialog(c.statusDialog); }

void SetStatusLine(ZriImportContext &c, const char *text) { SetStatusDialogLine(c.statusDialog, text); }

void UpdateProgress(ZriImportContext &c) { UpdateStatusDialog(c.statusDialog, 0, c.source); }

int WINAPI ZRIShowStatus(void *context) {
  ZriImportContext *c = LiveImportContext(context);
  return c ? ShowStatus(*c) : 0;
}

void WINAPI ZRISetStatusText(void *context, const char *text) {
  if (ZriImportContext *c = LiveImportContext(context)) SetStatusLine(*c, text);
}
