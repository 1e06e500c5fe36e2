// The wait cursor and the disabled owner of an import, the frame's help
// and About box.

#include <algorithm>

#include "findfile/findfile.h"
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

// Over the middle of its owner (of the screen without one), kept on the screen.
void CentreOnParent(HWND dialog) {
  RECT own, area;
  GetWindowRect(dialog, &own);
  HWND parent = GetParent(dialog);
  if (parent == nullptr || !GetWindowRect(parent, &area))
    SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  int width = own.right - own.left, height = own.bottom - own.top;
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - width));
  y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - height));
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowWsiHelp(HWND window, UINT command) {
  char name[80];
  char path[MAX_PATH];
  if (LoadString(Frame().module, kWsiHelpFileId, name, sizeof name) == 0) return;
  if (!FindSystemFile(Frame().module, name, path, sizeof path, kFrameKind.companionSectionId,
                      kFrameKind.companionKeyId))
    return;
  WinHelp(window, path, command, 0);
}
