// The import's windows until the window manager is in place: no wait
// cursor, no status dialog, no pumping, no help; the owner stays as it is.

#include "wsiframe.h"

void SetWaitCursor(WsiImportContext &) {}
void RestoreCursor(WsiImportContext &) {}
void DisableOwner(WsiImportContext &) {}
void RestoreOwner(WsiImportContext &) {}
bool CreateWsiStatus(WsiImportContext &) { return false; }
void DestroyWsiStatus(WsiImportContext &context) { context.statusDialog = nullptr; }
void UpdateWsiProgress(WsiImportContext &) {}
void SetWsiStatusLine(WsiImportContext &, const char *) {}
void PumpWsiMessages(WsiImportContext &) {}
void ShowWsiHelp(HWND, UINT) {}
void ShowWsiAbout(HWND, WsiImportContext &) {}
