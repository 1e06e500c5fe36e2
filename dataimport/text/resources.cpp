// Resources of zrwtxt32.

#include "frame/strings.h"
#include "status/templates.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_WSI_KIND_STRINGS,
    ZR_WSI_STATUS_STRINGS,
    {13802, "ASCII Data"},
    {13803, "ZRWTXT"},
    {13805, "ASCII Data import filter for the Zarnow Software worksheet."},
    {13806, "Options,ZRWTXT"},
    {13807, "ZRWTXT.HLP"},
    {13809, "1.10"},
    {2000, "Flags"},
    {2001, "Delimiter"},
    {2002, "ForgetOptions"},
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const ZrDialogItem kOptionsItems[] = {
    {"BUTTON", "Column Delimiter", 0, kChild | BS_GROUPBOX, 0, 8, 6, 90, 52},
    {"BUTTON", "&Tab", 100, kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 0, 16, 18, 70, 10},
    {"BUTTON", "&Space", 102, kChild | BS_AUTORADIOBUTTON, 0, 16, 30, 70, 10},
    {"BUTTON", "&Comma", 103, kChild | BS_AUTORADIOBUTTON, 0, 16, 42, 70, 10},
    {"BUTTON", "OK", IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 108, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 108, 26, 50, 14},
    {"BUTTON", "&Help", 500, kChild | WS_TABSTOP, 0, 108, 44, 50, 14},
};

const ZrDialogTemplate kOptionsTemplate = {DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                           0,
                                           0,
                                           0,
                                           166,
                                           64,
                                           "Text Import Options",
                                           nullptr,
                                           "MS Sans Serif",
                                           8,
                                           kOptionsItems,
                                           sizeof kOptionsItems / sizeof kOptionsItems[0]};

const ZrResource kItems[] = {
    ZR_WSI_STATUS_DIALOGS,
    {RT_DIALOG, "TXTOPTIONSDLG", 0, &kOptionsTemplate, sizeof kOptionsTemplate},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
