// Resources of zrimag32: its string table and the templates of the export
// dialogs.

#include "win/win.h"

namespace {

const ZrStringResource kStrings[] = {
    {1000, "Zarnow Software"},
    {1001, "ZRDirectory"},
    {1003, "Output Processors"},
    {1004, "ZRIMAGE.HLP"},
    {10800, "Instance table full"},
    {10801, "Out of local memory"},
    {10802, "Out of global memory"},
    {10803, "Internal Error"},
    {10804, "Too many points"},
    {10805, "Unable to find %s"},
    {10806, "Unable to load %s"},
    {10807, "Unable to initialize %s"},
    {10808, "Incompatible version of %s"},
    {10810, "Native OP is NOT Native"},
    {10811, "No native OPs"},
    {10812, "More than 1 native OP"},
    {10813, "Bad OP entry in %s: index %d"},
    {10814, "No Type Manager faces available"},
    {10815, "Character (%d) glyph drawing error.\r\nTypeface: %s"},
    {10816, "Common Dialog Error: %x"},
    {10817, "Too many line styles"},
    {10818, "Invalid line style"},
    {10819, "Null OP function called"},
    {10820, "More than %d Output Processors"},
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr WORD kNoId = 0xFFFF;

// The Save-As dialog: the file dialog's own controls, with Help and the
// check box that limits the export to the selected objects.
const ZrDialogItem kExportItems[] = {
    {"STATIC", "File &Name:", stc3, kChild, 0, 6, 6, 76, 9},
    {"EDIT", "", edt1, kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 0, 6, 16, 90, 12},
    {"LISTBOX", "", lst1, kChild | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 6, 32, 90, 68},
    {"STATIC", "&Directories:", kNoId, kChild, 0, 110, 6, 92, 9},
    {"STATIC", "", stc1, kChild | SS_NOPREFIX, 0, 110, 18, 92, 9},
    {"LISTBOX", "", lst2, kChild | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 110, 32, 92, 68},
    {"STATIC", "List Files of &Type:", stc2, kChild, 0, 6, 104, 90, 9},
    {"COMBOBOX", "", cmb1, kChild | CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0, 6, 114, 90,
     36},
    {"STATIC", "Dri&ves:", stc4, kChild, 0, 110, 104, 92, 9},
    {"COMBOBOX", "", cmb2, kChild | CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 0, 110, 114, 92, 68},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 208, 6, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 208, 24, 50, 14},
    {"BUTTON", "&Help", pshHelp, kChild | WS_TABSTOP, 0, 208, 46, 50, 14},
    {"BUTTON", "&Read Only", chx1, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 0, 208, 68, 50, 12},
    {"BUTTON", "&Selected objects only", 1049, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 0, 6, 136, 120, 12},
};
const ZrDialogTemplate kExportDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                        0,
                                        36,
                                        24,
                                        264,
                                        154,
                                        "Export",
                                        nullptr,
                                        nullptr,
                                        0,
                                        kExportItems,
                                        sizeof kExportItems / sizeof kExportItems[0]};

// The choice of a file type for a name whose extension names no processor, or several.
const ZrDialogItem kTypeItems[] = {
    {"STATIC", "File type not recognized!", kNoId, kChild, 0, 8, 6, 160, 9},
    {"STATIC", "", 101, kChild | SS_NOPREFIX, 0, 8, 18, 160, 9},
    {"STATIC", "Select a file type:", kNoId, kChild, 0, 8, 32, 160, 9},
    {"LISTBOX", "", 100, kChild | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 8, 43, 160, 64},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 176, 6, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 176, 24, 50, 14},
};
const ZrDialogTemplate kTypeDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                      0,
                                      40,
                                      30,
                                      234,
                                      114,
                                      "Export File Types",
                                      nullptr,
                                      nullptr,
                                      0,
                                      kTypeItems,
                                      sizeof kTypeItems / sizeof kTypeItems[0]};

const ZrResource kItems[] = {
    {RT_DIALOG, "IMAEXPORTDLG", 0, &kExportDialog, sizeof kExportDialog},
    {RT_DIALOG, "EXPTYPEDLG", 0, &kTypeDialog, sizeof kTypeDialog},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)
