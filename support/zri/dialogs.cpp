// What every graphics import filter's options dialog does as it opens: the
// file's name in its caption, the About item in its system menu, and its
// place in the middle of its owner.

#include <stdio.h>

#include "place/place.h"
#include "zri/zriframe.h"

void InitOptionsDialog(const ZriImportContext &c, HWND dialog) {
  if (!IsMemorySource(c.source)) {
    char caption[400], title[80], name[256];
    GetWindowText(dialog, title, sizeof title);
    FileNamePart(c.source.path, name, sizeof name);
    snprintf(caption, sizeof caption, "%s - %s", title, name);
    SetWindowText(dialog, caption);
  }
  if (HMENU menu = GetSystemMenu(dialog, FALSE)) {
    char about[40];
    if (LoadString(Frame().module, kZriAboutItemId, about, sizeof about) == 0)
      CopyBounded(about, sizeof about, "&About...");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, kZriAboutCommand, about);
  }
  PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
}
