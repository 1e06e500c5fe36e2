// Resources of the drawing-text import filter.

#include "status/templates.h"
#include "win/resource.h"
#include "zri/strings.h"
#include "zritext.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_ZRI_KIND_STRINGS,
    ZR_ZRI_STATUS_STRINGS,
    {14002, "Drawing Text"},
    {14003, "ZRITXT"},
    {14004, "ZRT"},
    {14005, "Drawing text import, written for the tests of the import frame."},
    {14006, "Options,ZRITXT"},
    {14007, "ZRITXT.HLP"},
    {14009, "0.91"},
    {zritext::kScaleKeyId, "Scale"},
    {zritext::kForgetKeyId, "ForgetOptions"},
};

constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

const ZrDialogItem kOptionsItems[] = {
    {"STATIC", "&Scale:", 0xFFFF, SS_LEFT | WS_VISIBLE, 0, 8, 10, 40, 10},
    {"EDIT", "", zritext::kScaleEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 50, 8, 80, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 8, 30, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 52, 30, 40, 14},
    {"BUTTON", "&Help", kZriHelpButton, kButton, 0, 96, 30, 40, 14},
};

const ZrDialogTemplate kOptionsTemplate = {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                           0,
                                           0,
                                           0,
                                           144,
                                           52,
                                           "Drawing Text Import Options",
                                           nullptr,
                                           "MS Sans Serif",
                                           8,
                                           kOptionsItems,
                                           sizeof kOptionsItems / sizeof kOptionsItems[0]};

const ZrResource kItems[] = {
    ZR_ZRI_STATUS_DIALOGS,
    {RT_DIALOG, "ZRTOPTIONSDLG", 0, &kOptionsTemplate, sizeof kOptionsTemplate},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
