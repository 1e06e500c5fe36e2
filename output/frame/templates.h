// The frame's dialog templates and the strings every output processor has
// in its table, apart from its own names, version and credits:
//
//   const ZrStringResource kStrings[] = {ZR_ZRO_KIND_STRINGS, ...};
//   const ZrResource kItems[] = {ZR_ZRO_DIALOGS, ...};
//
// The processor's own strings: display name 1003, internal name 1004,
// credits 1006, options section 1007 ("Options," and the internal name),
// help file 1008, version text 1010.
#pragma once

#include "win/win.h"

extern const ZrDialogTemplate kZroStatusTemplate;  // "ZROSTATUSDLG"
extern const ZrDialogTemplate kZroAboutTemplate;   // "ZROABOUTDLG"

// clang-format off
#define ZR_ZRO_DIALOGS                                                            \
  {RT_DIALOG, "ZROSTATUSDLG", 0, &kZroStatusTemplate, sizeof kZroStatusTemplate}, \
  {RT_DIALOG, "ZROABOUTDLG", 0, &kZroAboutTemplate, sizeof kZroAboutTemplate}

#define ZR_ZRO_KIND_STRINGS                                                \
  {1000, "Zarnow Software"},                                               \
  {1001, "ZRDirectory"},                                                   \
  {1002, "&About..."},                                                     \
  {1009, "Version "},                                                      \
  {13600, "Can't load Output Processor resource"},                         \
  {13602, "Out of local memory"},                                          \
  {13603, "Out of global memory"},                                         \
  {13604, "Internal inconsistency in Output Processor"},                   \
  {13605, "Invalid Output Processor caller instance handle"},              \
  {13608, "Coordinate conversion error"},                                  \
  {13609, "Could not create the Output Device Context"},                   \
  {13610, "Unknown fill pattern type"},                                    \
  {13611, "No pushed ODC to pop"},                                         \
  {13612, "Error opening the export file"},                                \
  {13613, "Error while writing to export file"},                           \
  {13614, "Output Processor doesn't support ZROCreateWindowODC"},          \
  {13615, "Output Processor doesn't support ZROCreateBeginPaintODC"},      \
  {13616, "Output Processor doesn't support ZROCreateMetafileODC"},        \
  {13617, "Output Processor doesn't support ZROCreatePrinterODC"},         \
  {13618, "Output Processor doesn't support ZROCreateBitmapODC"},          \
  {13619, "Output Processor doesn't support ZROGetDC"},                    \
  {13620, "Output Processor doesn't support ZROGetOutputCaps"},            \
  {13621, "Output Processor doesn't support viewports"},                   \
  {13622, "Output Processor doesn't support ZROLogToDev"},                 \
  {13623, "Output Processor doesn't support ZRODevToLog"},                 \
  {13624, "Can't show export status dialog"}
// clang-format on
