// Templates of the status dialog and the About box.

#include "dialogs.h"

namespace {

// Holds the layouts of the two dialogs as constant data: each template points to its item array
// and takes the count from that array's size. The macro in dialogs.h lists them under the resource
// names by which dialogs are opened. Item ids are the link to the code that fills the controls, so
// the two must change together.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFont = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION;

// Items are 164 wide at x = 8, which leaves 8 on the right of the 180 units; the button is
// centred, as 65 + 50 + 65 = 180. The gauge's window class must be registered before the dialog is
// created.
const ZrDialogItem kStatusItems[] = {
    {"STATIC", "Filter", 101, kChild | SS_CENTER, 0, 8, 6, 164, 9},
    {"STATIC", "Filename", 102, kChild | SS_CENTER, 0, 8, 17, 164, 9},
    {"STATIC", "Reading Data", 103, kChild | SS_CENTER, 0, 8, 28, 164, 9},
    {"ZR_Gauge", "", 100, kChild, 0, 8, 41, 164, 12},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 65, 59, 50, 14},
};

// Ids 100 to 102 are the ones AboutDlgProc writes to, so the texts "Title" and "Version" are
// replaced before the box is seen.
const ZrDialogItem kAboutItems[] = {
    {"STATIC", "Title", 100, kChild | SS_CENTER, 0, 8, 8, 184, 9},
    {"STATIC", "Version", 101, kChild | SS_CENTER, 0, 8, 20, 184, 9},
    {"STATIC", "", 102, kChild | SS_CENTER, 0, 8, 32, 184, 18},
    {"STATIC", "Copyright Zarnow Software.", 104, kChild | SS_CENTER, 0, 8, 54, 184, 9},
    {"STATIC", "All rights reserved.", 105, kChild | SS_CENTER, 0, 8, 64, 184, 9},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 40, 80, 50, 14},
    {"BUTTON", "Credits ...", 103, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 110, 80, 50, 14},
};

}  // namespace

const ZrDialogTemplate kWsiStatusTemplate = {kFont,
                                             0,
                                             0,
                                             0,
                                             180,
                                             80,
                                             "Import Status",
                                             nullptr,
                                             "MS Sans Serif",
                                             8,
                                             kStatusItems,
                                             sizeof kStatusItems / sizeof kStatusItems[0]};

// WS_SYSMENU gives the box a close button, which reaches AboutDlgProc as IDCANCEL although no item
// has that id.
const ZrDialogTemplate kWsiAboutTemplate = {kFont | WS_SYSMENU,
                                            0,
                                            0,
                                            0,
                                            200,
                                            100,
                                            "About Worksheet Import Filter",
                                            nullptr,
                                            "MS Sans Serif",
                                            8,
                                            kAboutItems,
                                            sizeof kAboutItems / sizeof kAboutItems[0]};
