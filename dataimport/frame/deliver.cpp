// The caller's dialog hook (the cell records' delivery is inline in wsiframe.h).

#include "wsiframe.h"

int CallDialogHook(WsiImportContext &context, HWND dialog) {
  WSIDialogHookProc hook = context.table ? context.table->dialogHook : nullptr;
  return hook ? hook(dialog, &context) : 1;
}
