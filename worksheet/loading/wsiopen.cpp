// The open dialogs of data files: the file types come from the filter list.

#include <stdio.h>
#include <string.h>

#include "findfile/findfile.h"
#include "loading/wsiload.h"
#include "place/place.h"
#include "win/comdlg.h"

namespace {

// Runs the common open dialog for data files and turns its outcome into 1 for a choice and 2 for a
// cancel or failure. Both entry points go through OpenDataFileDialog, which reads the loader's
// filter entries, has BuildFilterString turn them into the dialog's type list, and reports a
// dialog error through the loader. The loader's address travels in lCustData to OpenDialogHook,
// which keeps it in the dialog window so that a later click on Help can find the module and its
// help file.
const char kModule[] = "wsiload";
constexpr size_t kFormatMax = 79;
constexpr DWORD kOpenFlags =
    OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_SHOWHELP | OFN_HIDEREADONLY;
// Several names come back as the folder and the names, each ended by a
// NUL, so that blanks in names and folders need no quoting.
constexpr DWORD kManyFlags = kOpenFlags | OFN_ALLOWMULTISELECT | OFN_EXPLORER;

bool Counts(const WsiFilterEntry &e) { return strcmp(e.extension, "???") != 0; }

int OpenDataFileDialog(WsiLoader *loader, HWND owner, UINT sectionId, const char *title, char *buffer, DWORD size,
                       bool several) {
  FilterList list;
  if (!ReadFilterListReporting(loader, sectionId, list)) return 2;
  std::string filters = BuildFilterString(list.entries.get(), list.count);
  // A name typed without extension takes the first type's extension, unless
  // that type reads no extension.
  const char *defaultExtension = Counts(list.entries[0]) ? list.entries[0].extension : nullptr;
  if (buffer == nullptr || size == 0) return 2;
  buffer[0] = '\0';
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = loader->module;
  ofn.lpstrFilter = filters.c_str();
  // The index counts from 1, so the dialog starts with "All Recognized Types".
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = size;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = defaultExtension;
  ofn.Flags = several ? kManyFlags : kOpenFlags;
  ofn.lpTemplateName = several ? "WSIMULTIFILEOPENORD" : "WSIFILEOPENORD";
  ofn.lpfnHook = OpenDialogHook;
  ofn.lCustData = reinterpret_cast<LPARAM>(loader);
  if (GetOpenFileName(&ofn)) return 1;
  // A cancel also makes GetOpenFileName fail, but leaves the extended error at 0, so only real
  // failures are reported.
  DWORD error = CommDlgExtendedError();
  if (error != 0) {
    char format[kFormatMax + 1];
    if (LoadString(loader->module, kIdCommDlgError, format, sizeof format) == 0)
      snprintf(format, sizeof format, "%s", "WSILOAD_ERR_COMMDLG LoadString Failure cderr= %X");
    char text[kFormatMax + 32];
    snprintf(text, sizeof text, format, static_cast<unsigned>(error));
    LoaderReport(loader, kModule, __LINE__, kIdCommDlgError, text, ZRMSG_WARNING);
  }
  return 2;
}

}  // namespace

std::string BuildFilterString(const WsiFilterEntry *list, int count) {
  std::string s = "All Recognized Types|";
  for (int i = 0; i < count; ++i)
    if (Counts(list[i])) s += std::string("*.") + list[i].extension + ";";
  s.back() = '|';
  for (int i = 0; i < count; ++i) {
    if (!Counts(list[i])) continue;
    s += std::string(list[i].name) + " (*." + list[i].extension + ")|*." + list[i].extension + "|";
  }
  s += "All Types (*.*)|*.*|";
  for (char &c : s)
    if (c == '|') c = '\0';
  s.push_back('\0');  // the second NUL; the string's own ends it a third time
  return s;
}

UINT_PTR CALLBACK OpenDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto *ofn = reinterpret_cast<const OPENFILENAME *>(lParam);
    // Only WM_INITDIALOG brings the OPENFILENAME, so the loader is kept in the window for the Help
    // command.
    SetWindowLongPtr(dialog, DWLP_USER, ofn ? ofn->lCustData : 0);
    PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == pshHelp) {
    auto *loader = reinterpret_cast<const WsiLoader *>(GetWindowLongPtr(dialog, DWLP_USER));
    char name[256], path[kLibraryPathMax];
    // If the name does not load or the file is not found, the click does nothing, yet still counts
    // as handled.
    if (loader && LoadString(loader->module, kIdLoaderHelp, name, sizeof name) > 0 &&
        FindSystemFile(loader->module, name, path, sizeof path, kIdCompanionSection, kIdCompanionKey))
      WinHelp(dialog, path, HELP_CONTENTS, 0);
    return 1;
  }
  return 0;
}

int OpenOneDataFile(WsiLoader *loader, HWND owner, UINT sectionId, const char *title, char *buffer, DWORD size) {
  return OpenDataFileDialog(loader, owner, sectionId, title, buffer, size, false);
}

int OpenManyDataFiles(WsiLoader *loader, HWND owner, UINT sectionId, const char *title, char *buffer, DWORD size) {
  return OpenDataFileDialog(loader, owner, sectionId, title, buffer, size, true);
}
