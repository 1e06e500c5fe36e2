// The dialog templates of the status dialog and the About box, in dialog
// units. The templates carry no WS_VISIBLE: the status dialog is shown by
// its import when it is wanted.

#include "status/templates.h"

#include <array>

#include "status/status.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kText = SS_CENTER | SS_NOPREFIX | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kDefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The two kinds' status dialogs differ only in their text line, their About
// boxes only in their captions.
constexpr std::array<ZrDialogItem, 5> StatusItems(const char *line) {
  return {{
      {"STATIC", "Filter", kStatusFilter, kText, 0, 8, 6, 164, 10},
      {"STATIC", "Filename", kStatusFileName, kText, 0, 8, 18, 164, 10},
      {"STATIC", line, kStatusText, kText, 0, 8, 30, 164, 10},
      {"ZR_Gauge", "", kStatusGauge, WS_VISIBLE, 0, 8, 44, 164, 12},
      {"BUTTON", "Cancel", IDCANCEL, kDefaultButton, 0, 65, 62, 50, 14},
  }};
}

constexpr auto kZriStatusItems = StatusItems("Importing File");
constexpr auto kWsiStatusItems = StatusItems("Reading Data");

const ZrDialogItem kAboutItems[] = {
    {"STATIC", "Title", kAboutTitle, kText, 0, 8, 8, 164, 10},
    {"STATIC", "Version", kAboutVersion, kText, 0, 8, 20, 164, 10},
    {"STATIC", "", kAboutNote, kText, 0, 8, 32, 164, 10},
    {"STATIC", "Copyright \xA9 Zarnow Software", 0xFFFF, kText, 0, 8, 48, 164, 10},
    {"STATIC", "All rights reserved.", 0xFFFF, kText, 0, 8, 58, 164, 10},
    {"BUTTON", "OK", IDOK, kDefaultButton, 0, 36, 76, 50, 14},
    {"BUTTON", "Credits ...", kAboutCredits, kButton, 0, 94, 76, 50, 14},
};

constexpr ZrDialogTemplate Dialog(const char *caption, SHORT height, const ZrDialogItem *items, size_t count) {
  return {kDialogStyle, 0, 0, 0, 180, height, caption, nullptr, "MS Sans Serif", 8, items, static_cast<UINT>(count)};
}

}  // namespace

const ZrDialogTemplate kZriStatusTemplate = Dialog("Import Status", 82, kZriStatusItems.data(), kZriStatusItems.size());
const ZrDialogTemplate kWsiStatusTemplate = Dialog("Import Status", 82, kWsiStatusItems.data(), kWsiStatusItems.size());
const ZrDialogTemplate kZriAboutTemplate = Dialog("About Import Filter", 96, kAboutItems, std::size(kAboutItems));
const ZrDialogTemplate kWsiAboutTemplate =
    Dialog("About Worksheet Import Filter", 96, kAboutItems, std::size(kAboutItems));
