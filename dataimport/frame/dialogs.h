// The dialog templates every worksheet import filter has among its
// resources: the status dialog and the About box.
#pragma once

#include "win/win.h"

extern const ZrDialogTemplate kWsiStatusTemplate;
extern const ZrDialogTemplate kWsiAboutTemplate;

#define ZR_WSI_KIND_DIALOGS                                                         \
  {RT_DIALOG, "WSISTATUSDLG", 0, &kWsiStatusTemplate, sizeof kWsiStatusTemplate}, { \
    RT_DIALOG, "WSIABOUTDLG", 0, &kWsiAboutTemplate, sizeof kWsiAboutTemplate       \
  }
