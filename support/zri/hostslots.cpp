// The host's services as the filter calls them, through the request's
// table copy, and the defaults that stand in the filter's own table.

#include "zri/zriframe.h"

int CallDialogHook(ZriImportContext &c, HWND dialog) {
  ZRIDialogHookProc hook = c.table ? c.table->dialogHook : nullptr;
  return hook ? hook(dialog, &c) : 1;
}

int CallLineAttrDialog(ZriImportContext &c, HWND owner, LineAttr *line) {
  ZRILineAttrDialogProc dialog = c.table ? c.table->lineAttrDialog : nullptr;
  return dialog ? dialog(owner, line) : 0;
}

int CallLineSample(ZriImportContext &c, int code, HWND control, HDC dc, const RECT *rect, const LineAttr *line) {
  ZRILineSampleProc sample = c.table ? c.table->lineSample : nullptr;
  return sample ? sample(code, control, dc, rect, line) : 1;
}

namespace {

// The host has no such dialog: say so. Nothing was edited, so the answer
// is 0, not a confirmation.
int NoDialog(HWND owner, UINT id) {
  char text[80];
  if (LoadString(Frame().module, id, text, sizeof text) == 0) return 0;
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBox(owner, text, Frame().internalName, MB_ICONEXCLAMATION | MB_OK);
  return 0;
}

}  // namespace

int WINAPI ZriDefaultRecordSink(const ZRI_RECORD *, ULONG_PTR) { return 1; }
int WINAPI ZriDefaultDialogHook(HWND, void *) { return 1; }
int WINAPI ZriDefaultLineAttrDialog(HWND owner, LineAttr *) { return NoDialog(owner, kZriLineAttrMissingId); }
int WINAPI ZriDefaultColorDialog(HWND owner, ZriColor *) { return NoDialog(owner, kZriColorMissingId); }
int WINAPI ZriDefaultLineSample(int, HWND, HDC, const RECT *, const LineAttr *) { return 1; }

const ZRI_TABLE kZriTable = {
    ZRICreateInstance,     ZRIDestroyInstance,   ZRI_INFO,
    ZRIImportFile,         ZRIImportMemory,      ZriDefaultRecordSink,
    ZRISetStatusText,      ZriDefaultDialogHook, ZriDefaultLineAttrDialog,
    ZriDefaultColorDialog, ZRIShowStatus,        ZRIEnableHost,
    ZRIPumpMessages,       ZriDefaultLineSample, {},
};
