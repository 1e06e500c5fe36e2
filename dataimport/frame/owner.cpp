// The wait cursor and the disabled owner of an import.

#include "wsiframe.h"

void SetWaitCursor(WsiImportContext &context) {
  context.savedCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  context.cursorSet = true;
}

void RestoreCursor(WsiImportContext &context) {
  if (context.cursorSet) SetCursor(context.savedCursor);
  context.cursorSet = false;
}

// An owner the caller had disabled already stays disabled after the import.
void DisableOwner(WsiImportContext &context) {
  if (context.owner && IsWindowEnabled(context.owner)) {
    EnableWindow(context.owner, FALSE);
    context.ownerDisabled = true;
  }
}

void RestoreOwner(WsiImportContext &context) {
  if (context.ownerDisabled && IsWindow(context.owner)) EnableWindow(context.owner, TRUE);
  context.ownerDisabled = false;
}
