// Message pumping during an import (ZRIF_PUMP, slot 12): the host's window
// procedures run inside the import.

#include "zri/zriframe.h"

int PumpMessages(ZriImportContext &c) {
  MSG msg;
  while ((c.flags & ZRIF_PUMP) && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not ours to take: the host's own loop must still see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // The modeless status dialog gets its keys (Escape, Enter) as a dialog.
    if (!(c.statusDialog && IsWindow(c.statusDialog) && IsDialogMessage(c.statusDialog, &msg))) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (!InstanceAlive(c)) return ZRIR_BADINSTANCE;
  }
  return InstanceAlive(c) ? ZRIR_DONE : ZRIR_BADINSTANCE;
}

void WINAPI ZRIPumpMessages(void *context, BOOL on) {
  ZriImportContext *c = LiveImportContext(context);
  if (c == nullptr) return;
  if (on)
    c->flags |= ZRIF_PUMP;
  else
    c->flags &= ~ZRIF_PUMP;
}
