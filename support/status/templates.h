// The dialog templates of the status dialog and the About box, and the
// strings they read besides the library's own, for the resources of every
// import filter. A library puts the dialogs of its kind among the items of
// its resource table and the strings among its strings:
//
//   const ZrResource kItems[] = {ZR_ZRI_STATUS_DIALOGS, ...};
//   const ZrStringResource kStrings[] = {ZR_ZRI_STATUS_STRINGS, ...};
//
// Its own strings give the display name, the version text and the credits
// (graphics import 14002, 14009, 14005; worksheet import 13802, 13809,
// 13805).
#pragma once

#include "win/win.h"

extern const ZrDialogTemplate kZriStatusTemplate;  // "ZRISTATUSDLG"
extern const ZrDialogTemplate kZriAboutTemplate;   // "ZRIABOUTDLG"
extern const ZrDialogTemplate kWsiStatusTemplate;  // "WSISTATUSDLG"
extern const ZrDialogTemplate kWsiAboutTemplate;   // "WSIABOUTDLG"

// clang-format off
#define ZR_ZRI_STATUS_DIALOGS                                                     \
  {RT_DIALOG, "ZRISTATUSDLG", 0, &kZriStatusTemplate, sizeof kZriStatusTemplate}, \
  {RT_DIALOG, "ZRIABOUTDLG", 0, &kZriAboutTemplate, sizeof kZriAboutTemplate}
#define ZR_WSI_STATUS_DIALOGS                                                     \
  {RT_DIALOG, "WSISTATUSDLG", 0, &kWsiStatusTemplate, sizeof kWsiStatusTemplate}, \
  {RT_DIALOG, "WSIABOUTDLG", 0, &kWsiAboutTemplate, sizeof kWsiAboutTemplate}

#define ZR_ZRI_STATUS_STRINGS {14008, "Version "}
#define ZR_WSI_STATUS_STRINGS {13808, "Version "}
// clang-format on
