// Delivery of cell records to the caller's sink, and the caller's dialog hook.

#include "wsiframe.h"

int DeliverCell(WsiImportContext &context, WSI_CELLREC &record) {
  record.position = context.source.position;
  WSICellSinkProc sink = context.table ? context.table->cellSink : nullptr;
  if (sink && sink(&record, context.userValue) == 0) return WSIR_SINKSTOP;
  return context.cancel ? WSIR_USERCANCEL : WSIR_DONE;
}

int CallDialogHook(WsiImportContext &context, HWND dialog) {
  WSIDialogHookProc hook = context.table ? context.table->dialogHook : nullptr;
  return hook ? hook(dialog, &context) : 1;
}
