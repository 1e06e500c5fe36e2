// The wait cursor and the disabled owner window of an import, and slot 11,
// by which the host enables or disables its owner during the import.

#include "zri/zriframe.h"

void SetWaitCursor(ZriImportContext &c) {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if (!c.cursorSet) c.savedCursor = previous;
  c.cursorSet = true;
}

void RestoreCursor(ZriImportContext &c) {
  if (!c.cursorSet) return;
  SetCursor(c.savedCursor);
  c.cursorSet = false;
}

void DisableOwner(ZriImportContext &c) {
  if (!c.ownerHeld) {
    c.ownerWasEnabled = c.owner && IsWindowEnabled(c.owner);
    c.ownerHeld = true;
  }
  c.flags |= ZRIF_DISABLEOWNER;
  if (c.owner) EnableWindow(c.owner, FALSE);
}

// The owner gets back the state it had before the import disabled it.
void RestoreOwner(ZriImportContext &c) {
  if ((c.flags & ZRIF_DISABLEOWNER) && c.ownerHeld && c.ownerWasEnabled && IsWindow(c.owner))
    EnableWindow(c.owner, TRUE);
  c.flags &= ~ZRIF_DISABLEOWNER;
  c.ownerHeld = false;
}

BOOL WINAPI ZRIEnableHost(void *context, BOOL enable) {
  ZriImportContext *c = LiveImportContext(context);
  if (c == nullptr) return FALSE;
  if (!enable) {
    BOOL wasDisabled = c->owner && !IsWindowEnabled(c->owner);
    DisableOwner(*c);
    return wasDisabled;
  }
  c->flags &= ~ZRIF_DISABLEOWNER;
  c->ownerHeld = false;
  return c->owner ? EnableWindow(c->owner, TRUE) : FALSE;
}
