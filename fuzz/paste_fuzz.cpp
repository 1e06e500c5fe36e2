// Pasting outside bytes into a worksheet window: the bytes are what
// another program put on the clipboard, as text, as comma-separated data,
// or both, and the worksheet window's Paste command (and Paste Special,
// answered with the first format it lists) reads them through the import
// filters the profile lists, at an active cell anywhere on the sheet. The
// worksheet library and the filters are loaded by name as a host loads
// them. Each paste ends, reported or done, and the document's used range
// stays on the sheet.

#include <stdint.h>
#include <string.h>

#include "worksheet_host.h"

namespace {

constexpr UINT kPaste = 10134, kPasteSpecial = 10139;

void Put(UINT format, const uint8_t *data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size + 1);
  if (h == nullptr) return;
  auto *p = static_cast<uint8_t *>(GlobalLock(h));
  if (size) memcpy(p, data, size);
  p[size] = 0;
  GlobalUnlock(h);
  if (SetClipboardData(format, h) == nullptr) GlobalFree(h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  WorksheetHost::MakeProfile("paste-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static WorksheetHost sheet;
  if (size < 1) return 0;
  // The first byte: which formats the other program offered, which command
  // is used, and where the active cell is.
  const uint8_t how = data[0];
  ++data;
  --size;
  HWKS doc = sheet.t.wksCreate(WorksheetHost::kKey);
  if (doc == nullptr) return 0;
  RECT place = {0, 0, 600, 420};
  HWND window = sheet.t.wksCreateWindow(doc, &place, 0);
  if (window == nullptr) {
    sheet.t.wksDestroy(doc);
    return 0;
  }
  if (OpenClipboard(sheet.frame)) {
    EmptyClipboard();
    if (how & 1) Put(CF_TEXT, data, size);
    if (how & 2) Put(RegisterClipboardFormat("Csv"), data, size);
    CloseClipboard();
  }
  // The active cell: the sheet's corner, or near its last column or row
  // (keys move it there, as a user would).
  HWND grid = GetDlgItem(window, 3080);
  if (grid != nullptr && (how & 4)) ZrTestPostKey(grid, VK_END, MK_CONTROL);
  if (grid != nullptr && (how & 8))
    for (int i = 0; i < 3; ++i) ZrTestPostKey(grid, VK_RIGHT, MK_CONTROL);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  if (how & 16) {  // Paste Special: the first format listed
    ZrTestScriptSelect(101, 0);
    ZrTestScriptClick(IDOK);
  }
  SendMessage(window, WM_COMMAND, (how & 16) ? kPasteSpecial : kPaste, 0);
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  ZrTestScriptClear();
  sheet.CheckUsedRange(doc);
  sheet.t.wksDestroyWindow(window);
  sheet.t.wksDestroy(doc);
  sheet.EmptyTheClipboard();
  return 0;
}
