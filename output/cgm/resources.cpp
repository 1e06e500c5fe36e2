// Resources of zrocgm32: its strings and the options dialog.

#include <iterator>

#include "templates.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_ZRO_KIND_STRINGS,
    {1003, "Computer Graphics Metafile"},
    {1004, "ZROCGM"},
    {1006, "Computer Graphics Metafile output processor of the Zarnow Software imaging system."},
    {1007, "Options,ZROCGM"},
    {1008, "ZROCGM.HLP"},
    {1010, "1.07"},
    {2000, "Defaults"},
    {2001, "ForgetOptions"},
    {2002, "AllTextToPolygons"},
    {16800, "Can't swap odd number of bytes"},
    {16801, "Can't swap odd number of words"},
    {16802, "Too many vertices"},
};

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

const ZrDialogItem kOptionsItems[] = {
    {"BUTTON", "&All text as polygons", 100, BS_CHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 10, 10, 120, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 140, 26, 50, 14},
    {"BUTTON", "&Defaults", 400, kButton, 0, 140, 44, 50, 14},
    {"BUTTON", "&Help", 500, kButton, 0, 140, 62, 50, 14},
};

const ZrDialogTemplate kOptionsTemplate = {kDialogStyle,
                                           0,
                                           0,
                                           0,
                                           200,
                                           84,
                                           "Export",
                                           nullptr,
                                           "MS Sans Serif",
                                           8,
                                           kOptionsItems,
                                           static_cast<UINT>(std::size(kOptionsItems))};

const ZrResource kItems[] = {
    ZR_ZRO_DIALOGS,
    {RT_DIALOG, "CGMOPTIONSDLG", 0, &kOptionsTemplate, sizeof kOptionsTemplate},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
