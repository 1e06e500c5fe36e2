// Resources of zrivct32.

#include "status/templates.h"
#include "vectrine.h"
#include "win/resource.h"
#include "zri/strings.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_ZRI_KIND_STRINGS,
    ZR_ZRI_STATUS_STRINGS,
    {14002, "Zarnow Software Vectrine"},
    {14003, "ZRIVCT"},
    {14004, "VCT"},
    {14005, "Vectrine plot-file import for the Zarnow Software graphics system."},
    {14006, "Options,ZRIVCT"},
    {14007, "ZRIVCT.HLP"},
    {14009, "1.13"},
    {14600, "Can't locate ZR Symbol Font Engine"},
    {14601, "Can't load ZR Symbol Font Engine"},
    {14602, "GetProcAddress failure for ZFE_INFO"},
    {14603, "Incompatible ZR Symbol Font Engine"},
    {14604, "Can't establish ZR Symbol Font Engine caller instance"},
    {vct::kPenStemId, "Pen"},
    {vct::kPenWordId, "Pen"},
    {vct::kPenCellId, "Pen %2d:  "},
    {vct::kInvalidTitleId, "Invalid Value"},
    {vct::kWidthRangeId, "Pen width must be >= 0.0 and <= 0.5"},
    {vct::kColorRangeId, "RGB element value must be >= 0 and <= 255"},
    {vct::kEngineFileId, "ZFESYM32.DLL"},
    {vct::kDefaultsKeyId, "Defaults"},
    {vct::kForgetKeyId, "ForgetOptions"},
    {vct::kFileInfoStatusId, "Getting File Info"},
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kFrame = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const ZrDialogItem kOptionsItems[] = {
    {"STATIC", "WIDTH (in.)", 0xFFFF, kChild | SS_CENTER, 0, 58, 6, 50, 8},
    {"STATIC", "STYLE", 0xFFFF, kChild | SS_CENTER, 0, 108, 6, 50, 8},
    {"ZR_Palette", "", vct::kPaletteId, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 0, 8, 16, 160, 152},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 178, 16, 64, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 178, 34, 64, 14},
    {"BUTTON", "&Default Pens", vct::kDefaultPensButton, kButton, 0, 178, 62, 64, 14},
    {"BUTTON", "&File Info", vct::kFileInfoButton, kButton, 0, 178, 80, 64, 14},
    {"BUTTON", "&Help", kZriHelpButton, kButton, 0, 178, 108, 64, 14},
};

const ZrDialogTemplate kOptionsTemplate = {kFrame,
                                           0,
                                           0,
                                           0,
                                           250,
                                           176,
                                           "Vectrine Import Options",
                                           nullptr,
                                           "MS Sans Serif",
                                           8,
                                           kOptionsItems,
                                           sizeof kOptionsItems / sizeof kOptionsItems[0]};

const ZrDialogItem kInfoItems[] = {
    {"STATIC", "Height (Min):", 0xFFFF, kChild | SS_LEFT, 0, 8, 8, 52, 8},
    {"STATIC", "", vct::kInfoBottom, kChild | SS_LEFT, 0, 62, 8, 70, 8},
    {"STATIC", "Height (Max):", 0xFFFF, kChild | SS_LEFT, 0, 8, 20, 52, 8},
    {"STATIC", "", vct::kInfoTop, kChild | SS_LEFT, 0, 62, 20, 70, 8},
    {"STATIC", "Width (Min):", 0xFFFF, kChild | SS_LEFT, 0, 8, 32, 52, 8},
    {"STATIC", "", vct::kInfoLeft, kChild | SS_LEFT, 0, 62, 32, 70, 8},
    {"STATIC", "Width (Max):", 0xFFFF, kChild | SS_LEFT, 0, 8, 44, 52, 8},
    {"STATIC", "", vct::kInfoRight, kChild | SS_LEFT, 0, 62, 44, 70, 8},
    {"STATIC", "Pens Used:", 0xFFFF, kChild | SS_LEFT, 0, 8, 60, 60, 8},
    {"LISTBOX", "", vct::kInfoPens, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 0, 8, 70, 124, 60},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 46, 136, 48, 14},
};

const ZrDialogTemplate kInfoTemplate = {DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                        0,
                                        0,
                                        0,
                                        140,
                                        156,
                                        "File Info",
                                        nullptr,
                                        "MS Sans Serif",
                                        8,
                                        kInfoItems,
                                        sizeof kInfoItems / sizeof kInfoItems[0]};

const ZrDialogItem kWidthItems[] = {
    {"STATIC", "Enter a new value:", 0xFFFF, kChild | SS_LEFT, 0, 8, 8, 100, 8},
    {"EDIT", "", vct::kWidthEdit, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 8, 20, 100, 12},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 8, 40, 48, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 60, 40, 48, 14},
};

const ZrDialogTemplate kWidthTemplate = {kFrame,      0,           0,
                                         0,           116,         60,
                                         "Pen Width", nullptr,     "MS Sans Serif",
                                         8,           kWidthItems, sizeof kWidthItems / sizeof kWidthItems[0]};

const ZrResource kItems[] = {
    ZR_ZRI_STATUS_DIALOGS,
    {RT_DIALOG, "VCTOPTIONSDLG", 0, &kOptionsTemplate, sizeof kOptionsTemplate},
    {RT_DIALOG, "VCTINFODLG", 0, &kInfoTemplate, sizeof kInfoTemplate},
    {RT_DIALOG, "VCTWIDTHDLG", 0, &kWidthTemplate, sizeof kWidthTemplate},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
