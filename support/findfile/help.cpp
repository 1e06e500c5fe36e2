// The library's help file, opened from the Help buttons of its dialogs.

#include "findfile/findfile.h"
#include "frame/frame.h"

void ShowHelp(HWND window, UINT command) {
  char name[80], path[MAX_PATH];
  if (LoadString(Frame().module, kFrameKind.helpFileId, name, sizeof name) == 0) return;
  if (!FindSystemFile(Frame().module, name, path, sizeof path, kFrameKind.companionSectionId,
                      kFrameKind.companionKeyId))
    return;
  WinHelp(window, path, command, 0);
}
