// Resources of zrobit32: its strings, the image-library loader's, and the
// size dialog.

#include <iterator>

#include "bitodc.h"
#include "templates.h"

namespace {

// Holds the module's strings and its size dialog as constant tables, chained by pointers: the
// items hang on the template, the template on the resource list, and the list with the strings on
// the record given to the module macro. The tables must therefore live as long as the module.
// String 1010 repeats the version text in kFrameLibrary, so the two change together.
const ZrStringResource kStrings[] = {
    ZR_ZRO_KIND_STRINGS,      {1003, "Bitmap"},
    {1004, "ZROBIT"},         {1006, "Raster bitmap output processor of the Zarnow Software imaging system."},
    {1007, "Options,ZROBIT"}, {1008, "ZROBIT.HLP"},
    {1010, "1.17"},           ZR_BILLOAD_STRINGS,
};

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Labels lack WS_TABSTOP, so Tab moves only between the edits and the buttons.
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The ids tie the controls to BitOptionsDlgProc. The buttons step by 44, a width of 40 and a gap
// of 4; the last ends at 178, leaving a margin of 6 in the width of 184.
const ZrDialogItem kOptionsItems[] = {
    {"STATIC", "Bitmap size in pixels: ", 0xFFFF, kLabel, 0, 6, 6, 120, 8},
    {"STATIC", "Width", 0xFFFF, kLabel, 0, 6, 22, 30, 8},
    {"EDIT", "", kBitWidthEdit, kEdit, 0, 40, 20, 40, 12},
    {"STATIC", "Height", 0xFFFF, kLabel, 0, 90, 22, 30, 8},
    {"EDIT", "", kBitHeightEdit, kEdit, 0, 124, 20, 40, 12},
    {"BUTTON", "OK", IDOK, kDefault, 0, 6, 42, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 50, 42, 40, 14},
    {"BUTTON", "&Default", kBitDefaultButton, kButton, 0, 94, 42, 40, 14},
    {"BUTTON", "&Help", kZroHelpButton, kButton, 0, 138, 42, 40, 14},
};

// The font name and size here go with DS_SETFONT in the style.
const ZrDialogTemplate kOptionsTemplate = {kDialogStyle,
                                           0,
                                           0,
                                           0,
                                           184,
                                           62,
                                           "Export",
                                           nullptr,
                                           "MS Sans Serif",
                                           8,
                                           kOptionsItems,
                                           static_cast<UINT>(std::size(kOptionsItems))};

const ZrResource kItems[] = {
    ZR_ZRO_DIALOGS,
    {RT_DIALOG, "BITOPTIONSDLG", 0, &kOptionsTemplate, sizeof kOptionsTemplate},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
