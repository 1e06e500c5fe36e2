// An export's course: the request taken over, the status dialog with its
// gauge and Cancel, pumping, the wait cursor and the disabled owner.

#include <string.h>

#include "gauge/gauge.h"
#include "options/options.h"
#include "place/place.h"
#include "zroframe.h"

namespace {

constexpr DWORD kTickMs = 500;
constexpr LONG kGaugeIncrement = 10;
constexpr COLORREF kGaugeBar = 0x00FF00;

BOOL InitStatus(HWND dialog, LPARAM param) {
  SetWindowLongPtr(dialog, DWLP_USER, param);
  ODC *odc = FindOdc(reinterpret_cast<HODC>(param));
  if (odc == nullptr) return TRUE;
  SetDlgItemText(dialog, kZroStatusName, odc->descriptor.displayName);
  char name[ODC_FILENAME_MAX + 1];
  FileNamePart(odc->fileName, name, sizeof name);
  SetDlgItemText(dialog, kZroStatusFile, name);
  odc->cancelled = 0;
  odc->gaugePosition = 0;
  odc->lastTick = GetTickCount();
  SendDlgItemMessage(dialog, kZroStatusGauge, kGaugeSetFlags, kGaugeNoText, 0);
  SendDlgItemMessage(dialog, kZroStatusGauge, kGaugeSetColor, 0, kGaugeBar);
  SendDlgItemMessage(dialog, kZroStatusGauge, kGaugeSetColor, 1, 0);
  PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
  if (odc->dialogHook && odc->dialogHook(dialog, odc->handle) == 0) return FALSE;
  return TRUE;
}

}  // namespace

bool TakeExportRequest(ODC *odc, const ExportParams *request, const char *file, const char *sourceModule) {
  odc->owner = request->owner;
  odc->exportFlags = request->flags;
  odc->descriptor = request->descriptor;
  odc->descriptor.displayName[sizeof odc->descriptor.displayName - 1] = '\0';
  odc->descriptor.libraryFile[sizeof odc->descriptor.libraryFile - 1] = '\0';
  odc->descriptor.formatKey[sizeof odc->descriptor.formatKey - 1] = '\0';
  odc->dialogHook = request->dialogHook;
  odc->cancelHook = request->cancelHook;
  odc->options = request->options;
  size_t n = file ? strnlen(file, ODC_FILENAME_MAX + 1) : 0;
  if (n == 0 || n > ODC_FILENAME_MAX) {
    ReportFileError(OdcInstance(odc), sourceModule, __LINE__, ZROE_OPEN, file, 0, ZRMSG_FAILURE);
    return false;
  }
  memcpy(odc->fileName, file, n);
  odc->fileName[n] = '\0';
  return true;
}

void AnswerExportRequest(const ODC *odc, ExportParams *request) {
  request->getCancelState = GetCancelState;
  request->odc = odc->handle;
}

void BeginExportUi(ODC *odc, const char *sourceModule) {
  if (odc->exportFlags & ZROX_WAITCURSOR) odc->savedCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if ((odc->exportFlags & ZROX_STATUS) && !ShowExportStatus(odc))
    ReportOdc(odc, sourceModule, __LINE__, ZROE_STATUSDIALOG, ZRMSG_WARNING);
  if ((odc->exportFlags & ZROX_DISABLEOWNER) && odc->owner) EnableWindow(odc->owner, FALSE);
}

void EndExportUi(ODC *odc) {
  if ((odc->exportFlags & ZROX_DISABLEOWNER) && odc->owner && IsWindow(odc->owner)) EnableWindow(odc->owner, TRUE);
  if (odc->statusWindow) {
    if (IsWindow(odc->statusWindow)) DestroyWindow(odc->statusWindow);
    odc->statusWindow = nullptr;
  }
  if (odc->savedCursor) {
    SetCursor(odc->savedCursor);
    odc->savedCursor = nullptr;
  }
}

int ShowExportStatus(ODC *odc) {
  if (odc->statusWindow) return 1;
  HWND owner = OdcInstance(odc) ? OdcInstance(odc)->owner : nullptr;
  BOOL wasDisabled = owner ? EnableWindow(owner, TRUE) : FALSE;
  HWND dialog = CreateDialogParam(Frame().module, "ZROSTATUSDLG", owner, ExportStatusDlgProc,
                                  reinterpret_cast<LPARAM>(odc->handle));
  odc->statusWindow = dialog;
  if (dialog) {
    HWND above = owner ? GetWindow(owner, GW_HWNDPREV) : nullptr;
    if (above && GetParent(above) != owner)
      SetWindowPos(dialog, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
      ShowWindow(dialog, SW_SHOWNORMAL);
    EnableWindow(dialog, TRUE);
  }
  if (owner) EnableWindow(owner, !wasDisabled);
  return dialog ? 1 : 0;
}

INT_PTR CALLBACK ExportStatusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return InitStatus(dialog, lParam);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        if (ODC *odc = DialogOdc(dialog)) CancelExport(odc);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

void CancelExport(ODC *odc) {
  odc->cancelled = 1;
  if (odc->cancelHook) odc->cancelHook(odc->handle, 1);
}

void ExportStatusTick(ODC *odc) {
  if (odc->statusWindow == nullptr || !IsWindow(odc->statusWindow)) return;
  DWORD now = GetTickCount();
  if (now - odc->lastTick < kTickMs) return;
  odc->gaugePosition += kGaugeIncrement;
  SendDlgItemMessage(odc->statusWindow, kZroStatusGauge, kGaugeSetPosition, static_cast<WPARAM>(odc->gaugePosition), 0);
  if (odc->gaugePosition >= 100) odc->gaugePosition = 0;
  odc->lastTick = now;
}

bool PumpExportMessages(HODC handle) {
  ODC *odc = FindOdc(handle);
  if (odc == nullptr) return false;
  if (!(odc->exportFlags & ZROX_PUMP)) return true;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    if (FindOdc(handle) == nullptr) return false;
  }
  return FindOdc(handle) != nullptr;
}

ODC *ExportStep(HODC handle) {
  ODC *odc = FindOdc(handle);
  if (odc == nullptr) return nullptr;
  // The pump may close the export: the record is looked up again after it.
  if ((odc->exportFlags & ZROX_PUMP) && (!PumpExportMessages(handle) || (odc = FindOdc(handle)) == nullptr))
    return nullptr;
  ExportStatusTick(odc);
  return odc;
}

int WINAPI GetCancelState(HODC handle) {
  ODC *odc = FindOdc(handle);
  return odc ? odc->cancelled : 0;
}

ODC *DialogOdc(HWND dialog) { return FindOdc(reinterpret_cast<HODC>(GetWindowLongPtr(dialog, DWLP_USER))); }
