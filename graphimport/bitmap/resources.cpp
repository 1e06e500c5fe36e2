// Resources of the bitmap import filter: its strings, the image-library
// loader's, and the image-number dialog.

#include <iterator>

#include "bitimport.h"
#include "status/templates.h"
#include "win/resource.h"
#include "zri/strings.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_ZRI_KIND_STRINGS,
    ZR_ZRI_STATUS_STRINGS,
    {2000, "Defaults"},
    {2001, "ForgetOptions"},
    {2004, "TIFImageNum"},
    {2006, "DCXImageNum"},
    {14002, "Bitmap Images"},
    {14003, "ZRIBIT"},
    {14004, "TIF"},
    {14005, "Raster image import: one image of a file the raster image library reads."},
    {14006, "Options,ZRIBIT"},
    {14007, "ZRIBIT.HLP"},
    {14009, "1.13"},
    ZR_BILLOAD_STRINGS,
};

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

const ZrDialogItem kOptionsItems[] = {
    {"STATIC", "&Image number:", 0xFFFF, kLabel, 0, 6, 8, 56, 8},
    {"EDIT", "", bit::kImageNumberEdit, kEdit, 0, 64, 6, 40, 12},
    {"BUTTON", "OK", IDOK, kDefault, 0, 6, 26, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 50, 26, 40, 14},
    {"BUTTON", "&Help", kZriHelpButton, kButton, 0, 94, 26, 40, 14},
};

const ZrDialogTemplate kOptionsTemplate = {kDialogStyle,
                                           0,
                                           0,
                                           0,
                                           140,
                                           46,
                                           "Bitmap Import Options",
                                           nullptr,
                                           "MS Sans Serif",
                                           8,
                                           kOptionsItems,
                                           static_cast<UINT>(std::size(kOptionsItems))};

const ZrResource kItems[] = {
    ZR_ZRI_STATUS_DIALOGS,
    {RT_DIALOG, "BITOPTIONSDLG", 0, &kOptionsTemplate, sizeof kOptionsTemplate},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
