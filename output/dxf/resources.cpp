// Resources of zrodxf32: its strings and the options dialog.

#include <iterator>

#include "dxfodc.h"
#include "templates.h"

namespace {

const ZrStringResource kStrings[] = {
    ZR_ZRO_KIND_STRINGS,
    {1003, "AutoCAD DXF"},
    {1004, "ZRODXF"},
    {1006, "DXF output processor of the Zarnow Software imaging system."},
    {1007, "Options,ZRODXF"},
    {1008, "ZRODXF.HLP"},
    {1010, "1.10"},
    {2000, "Defaults"},
    {2001, "ForgetOptions"},
    {2002, "FormatASCII"},
    {2003, "ScalingSourceApp"},
    {2004, "SaveScalingInfo"},
    {2005, "AllColorsSame"},
    {2006, "AllStylesSame"},
    {2007, "AllWidthsSame"},
    {2008, "AllTextToLines"},
    {2009, "APPLowerLeftX"},
    {2010, "APPLowerLeftY"},
    {2011, "DXFLowerLeftX"},
    {2012, "DXFLowerLeftY"},
    {2013, "APPUpperRightX"},
    {2014, "APPUpperRightY"},
    {2015, "DXFUpperRightX"},
    {2016, "DXFUpperRightY"},
    {15000, "Scaling rectangle has no width and/or height"},
    {15001, "Unknown line style"},
    {15100, "EOF"},
    {15101, "SECTION"},
    {15102, "HEADER"},
    {15103, "ENDSEC"},
    {15104, "ENTITIES"},
    {15105, "SEQEND"},
    {15106, "VERTEX"},
    {15107, "POLYLINE"},
    {15108, "ZRLAYER"},
    {15109, "LINE"},
    {15110, "TABLES"},
    {15111, "TABLE"},
    {15112, "ENDTAB"},
    {15113, "LTYPE"},
    {15114, "CONTINUOUS"},
    {15115, "ZRDASHED"},
    {15116, "ZRDOTTED"},
    {15117, "ZRDASHDOT"},
    {15118, "ZRDASHDOTDOT"},
    {15119, "ZR Solid"},
    {15120, "ZR Internal Dash"},
    {15121, "ZR Internal Dot"},
    {15122, "ZR Internal Dash-Dot"},
    {15123, "ZR Internal Dash-Dot-Dot"},
    {15124, "ZRCUSTOM"},
    {15125, "TEXT"},
};

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

const ZrDialogItem kOptionsItems[] = {
    {"BUTTON", "Format", 0xFFFF, kGroup, 0, 6, 4, 80, 40},
    {"BUTTON", "&ASCII", 100, kRadioFirst, 0, 12, 16, 60, 10},
    {"BUTTON", "&Binary", 101, kRadio, 0, 12, 28, 60, 10},
    {"BUTTON", "Scaling source:", 0xFFFF, kGroup, 0, 92, 4, 90, 40},
    {"BUTTON", "A&pplication", 102, kRadioFirst, 0, 98, 16, 70, 10},
    {"BUTTON", "&Saved", 103, kRadio, 0, 98, 28, 70, 10},
    {"STATIC", "Page Rectangle", 0xFFFF, kLabel, 0, 56, 50, 80, 8},
    {"STATIC", "DXF Rectangle", 0xFFFF, kLabel, 0, 146, 50, 80, 8},
    {"STATIC", "Lower left:", 0xFFFF, kLabel, 0, 6, 62, 48, 8},
    {"EDIT", "", 200, kEdit, 0, 56, 60, 40, 12},
    {"EDIT", "", 201, kEdit, 0, 100, 60, 40, 12},
    {"EDIT", "", 202, kEdit, 0, 146, 60, 40, 12},
    {"EDIT", "", 203, kEdit, 0, 190, 60, 40, 12},
    {"STATIC", "Upper right:", 0xFFFF, kLabel, 0, 6, 78, 48, 8},
    {"EDIT", "", 204, kEdit, 0, 56, 76, 40, 12},
    {"EDIT", "", 205, kEdit, 0, 100, 76, 40, 12},
    {"EDIT", "", 206, kEdit, 0, 146, 76, 40, 12},
    {"EDIT", "", 207, kEdit, 0, 190, 76, 40, 12},
    {"BUTTON", "Sa&ve scaling info", 104, kCheck, 0, 6, 96, 110, 10},
    {"BUTTON", "All lines same &color", 106, kCheck, 0, 6, 108, 110, 10},
    {"BUTTON", "All lines same st&yle", 105, kCheck, 0, 6, 120, 110, 10},
    {"BUTTON", "All lines same &width", 107, kCheck, 0, 120, 96, 110, 10},
    {"BUTTON", "All &text as lines", 108, kCheck, 0, 120, 108, 110, 10},
    {"STATIC", "Page coordinates will be transformed into the corresponding DXF coordinates.", 0xFFFF, kLabel, 0, 6,
     136, 226, 16},
    {"BUTTON", "OK", IDOK, kDefault, 0, 6, 158, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 62, 158, 50, 14},
    {"BUTTON", "&Defaults", 400, kButton, 0, 118, 158, 50, 14},
    {"BUTTON", "&Help", kZroHelpButton, kButton, 0, 174, 158, 50, 14},
};

const ZrDialogTemplate kOptionsTemplate = {kDialogStyle,
                                           0,
                                           0,
                                           0,
                                           238,
                                           178,
                                           "Export",
                                           nullptr,
                                           "MS Sans Serif",
                                           8,
                                           kOptionsItems,
                                           static_cast<UINT>(std::size(kOptionsItems))};

const ZrResource kItems[] = {
    ZR_ZRO_DIALOGS,
    {RT_DIALOG, "DXFOPTIONSDLG", 0, &kOptionsTemplate, sizeof kOptionsTemplate},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
