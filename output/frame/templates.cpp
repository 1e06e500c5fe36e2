// The status dialog and the About box of every output processor, in dialog
// units. The status dialog is shown by ShowExportStatus.

#include "templates.h"

#include <iterator>

#include "zroframe.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kText = SS_CENTER | SS_NOPREFIX | WS_VISIBLE;
constexpr DWORD kLeftText = SS_LEFT | SS_NOPREFIX | WS_VISIBLE;
constexpr DWORD kDefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

const ZrDialogItem kStatusItems[] = {
    {"STATIC", "Filter", kZroStatusName, kText, 0, 8, 6, 164, 10},
    {"STATIC", "Filename", kZroStatusFile, kText, 0, 8, 18, 164, 10},
    {"STATIC", "Exporting to File", kZroStatusLabel, kText, 0, 8, 30, 164, 10},
    {"STATIC", "Working: ", 0xFFFF, kLeftText, 0, 8, 46, 36, 10},
    {"ZR_Gauge", "", kZroStatusGauge, WS_VISIBLE, 0, 46, 44, 126, 12},
    {"BUTTON", "Cancel", IDCANCEL, kDefaultButton, 0, 65, 62, 50, 14},
};

const ZrDialogItem kAboutItems[] = {
    {"STATIC", "Title", kZroAboutTitle, kText, 0, 8, 8, 164, 10},
    {"STATIC", "Version", kZroAboutVersion, kText, 0, 8, 20, 164, 10},
    {"STATIC", "", kZroAboutNote, kText, 0, 8, 32, 164, 10},
    {"STATIC", "Copyright \xA9 Zarnow Software", 0xFFFF, kText, 0, 8, 48, 164, 10},
    {"STATIC", "All rights reserved.", 0xFFFF, kText, 0, 8, 58, 164, 10},
    {"BUTTON", "OK", IDOK, kDefaultButton, 0, 65, 76, 50, 14},
};

constexpr ZrDialogTemplate Dialog(const char *caption, SHORT height, const ZrDialogItem *items, size_t count) {
  return {kDialogStyle, 0, 0, 0, 180, height, caption, nullptr, "MS Sans Serif", 8, items, static_cast<UINT>(count)};
}

}  // namespace

const ZrDialogTemplate kZroStatusTemplate = Dialog("Export Status", 82, kStatusItems, std::size(kStatusItems));
const ZrDialogTemplate kZroAboutTemplate = Dialog("About Output Processor", 96, kAboutItems, std::size(kAboutItems));
