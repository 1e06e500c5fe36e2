// The export dialogs: the Save-As dialog on the library's template, whose
// file types are every output processor's default extension (slot 115),
// and the choice of a processor for a file name by its extension, asking
// the user when no processor or several match (slot 116).
//
// Paths are POSIX paths: the file-name part is what follows the last '/',
// and only that part is searched for an extension, so a dot in a folder
// name is none, and neither is the leading dot of a name such as ".dxf".

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <string_view>

#include "findfile/findfile.h"
#include "imaging.h"
#include "place/place.h"

namespace ima {
namespace {

FileDialogCalls gFileDialogCalls = {GetSaveFileName, CommDlgExtendedError};

struct TypeChoice {
  const char *name;
  int chosen;  // the list index chosen, -1 until then
};

void Append(char *&out, std::string_view text) {
  memcpy(out, text.data(), text.size());
  out += text.size();
}

}  // namespace

FileDialogCalls &ExportFileDialogCalls() { return gFileDialogCalls; }

std::string_view FileNamePart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string ImaFileNamePart(const char *path) { return std::string(FileNamePart(path ? path : "")); }

bool FileExtension(std::string_view path, std::string_view *extension) {
  std::string_view name = FileNamePart(path);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  *extension = name.substr(dot + 1);
  return true;
}

int MatchExtension(const ImaInstance *instance, std::string_view path) {
  std::string_view extension;
  if (!FileExtension(path, &extension)) return -1;
  int found = -1;
  for (int i = 0; i < instance->processorCount; ++i) {
    const char *key = instance->processors[i].descriptor.formatKey;
    if (strlen(key) != extension.size() || strncasecmp(key, extension.data(), extension.size()) != 0) continue;
    if (found >= 0) return -1;  // two processors write this extension: the user chooses
    found = i;
  }
  return found;
}

size_t ExportFilterBytes(const ImaInstance *instance) {
  // Each processor: "*.EXT;" in the first pair, "NAME (*.EXT)|*.EXT|" after it.
  size_t bytes = strlen("All Recognized Types|") + strlen("All Types (*.*)|*.*|") + 1;
  if (instance->processorCount == 0) bytes += strlen("*.*|");
  for (int i = 0; i < instance->processorCount; ++i) {
    const OpDescriptor &d = instance->processors[i].descriptor;
    size_t ext = strnlen(d.formatKey, sizeof d.formatKey - 1);
    bytes += 3 + ext + strnlen(d.displayName, sizeof d.displayName - 1) + 9 + 2 * ext;
  }
  return bytes;
}

size_t WriteExportFilter(const ImaInstance *instance, char *block) {
  auto name = [](const OpDescriptor &d) { return std::string_view(d.displayName, strnlen(d.displayName, 39)); };
  auto ext = [](const OpDescriptor &d) { return std::string_view(d.formatKey, strnlen(d.formatKey, 255)); };
  char *out = block;
  Append(out, "All Recognized Types|");
  if (instance->processorCount == 0) Append(out, "*.*;");
  for (int i = 0; i < instance->processorCount; ++i) {
    Append(out, "*.");
    Append(out, ext(instance->processors[i].descriptor));
    Append(out, ";");
  }
  out[-1] = '|';
  for (int i = 0; i < instance->processorCount; ++i) {
    const OpDescriptor &d = instance->processors[i].descriptor;
    Append(out, name(d));
    Append(out, " (*.");
    Append(out, ext(d));
    Append(out, ")|*.");
    Append(out, ext(d));
    Append(out, "|");
  }
  Append(out, "All Types (*.*)|*.*|");
  *out++ = '\0';
  for (char *p = block; p < out; ++p)
    if (*p == '|') *p = '\0';
  return static_cast<size_t>(out - block);
}

}  // namespace ima

using namespace ima;

extern "C" {

UINT_PTR CALLBACK ExportDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto *choice = reinterpret_cast<ExportFileChoice *>(reinterpret_cast<const OPENFILENAME *>(lParam)->lCustData);
    SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(choice));
    CheckDlgButton(dialog, kExportSelectedBox, choice->selectedOnly ? BST_CHECKED : BST_UNCHECKED);
    PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  auto *choice = reinterpret_cast<ExportFileChoice *>(GetWindowLongPtr(dialog, DWLP_USER));
  if (choice == nullptr) return 0;
  // The flag follows each click, so a cancelled dialog leaves it as the box last stood.
  if (LOWORD(wParam) == kExportSelectedBox && HIWORD(wParam) == BN_CLICKED) {
    choice->selectedOnly = choice->selectedOnly ? 0 : 1;
    return 1;
  }
  if (LOWORD(wParam) == pshHelp) {
    char name[256], path[MAX_PATH];
    if (LoadString(G().module, kStrHelpFile, name, sizeof name) == 0) return 1;
    if (!FindSystemFile(G().module, name, path, sizeof path, kStrMakerSection, kStrDirectoryKey))
      IMA_REPORT(ZRMSG_FAILURE, kMsgNotFound, name);
    else
      WinHelp(dialog, path, HELP_CONTENTS, 0);
    return 1;
  }
  return 0;
}

INT_PTR CALLBACK ExportTypeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto *state = reinterpret_cast<TypeChoice *>(lParam);
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    ImaInstance *instance = CurrentInstance();
    if (instance == nullptr || state == nullptr) {
      IMA_INTERNAL();
      return TRUE;
    }
    std::string name = ImaFileNamePart(state->name);
    for (char &c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    SetDlgItemText(dialog, kExportTypeName, name.c_str());
    PlaceWindow(GetParent(dialog), dialog, 1, 2, 1, 2);
    for (int i = 0; i < instance->processorCount; ++i) {
      const OpDescriptor &d = instance->processors[i].descriptor;
      char line[sizeof d.displayName + sizeof d.formatKey + 8];
      snprintf(line, sizeof line, "%.39s (.%.255s)", d.displayName, d.formatKey);
      SendDlgItemMessage(dialog, kExportTypeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto *state = reinterpret_cast<TypeChoice *>(GetWindowLongPtr(dialog, DWLP_USER));
  WORD id = LOWORD(wParam);
  if (id == IDOK || (id == kExportTypeList && HIWORD(wParam) == LBN_DBLCLK)) {
    LRESULT selection = SendDlgItemMessage(dialog, kExportTypeList, LB_GETCURSEL, 0, 0);
    if (selection == LB_ERR || state == nullptr) {
      MessageBeep(MB_ICONEXCLAMATION);
      return TRUE;
    }
    state->chosen = static_cast<int>(selection);
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

int WINAPI ImaExportDialog(LPCSTR title, ExportFileChoice *choice) {
  ImaInstance *instance = CurrentInstance();
  if (instance == nullptr || choice == nullptr) {
    IMA_INTERNAL();
    return 2;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, ExportFilterBytes(instance));
  char *filter = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
  if (filter == nullptr) {
    if (block) GlobalFree(block);
    IMA_REPORT(ZRMSG_FAILURE, kMsgGlobalMemory);
    return 2;
  }
  WriteExportFilter(instance, filter);
  choice->path[0] = '\0';
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = instance->owner;
  ofn.hInstance = G().module;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = choice->path;
  ofn.nMaxFile = sizeof choice->path;
  ofn.lpstrTitle = title;
  ofn.Flags = kExportDialogFlags;
  ofn.lCustData = reinterpret_cast<LPARAM>(choice);
  ofn.lpfnHook = ExportDialogHook;
  ofn.lpTemplateName = kExportTemplate;
  int result = 1;
  if (!gFileDialogCalls.getSaveFileName(&ofn)) {
    DWORD error = gFileDialogCalls.extendedError();
    // A failed dialog may have written its own data into the buffer.
    choice->path[0] = '\0';
    if (error != 0) IMA_REPORT(ZRMSG_STOPWARNING, kMsgCommonDialog, static_cast<unsigned>(error));
    result = 2;
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return result;
}

int WINAPI ImaExportTypeDialog(LPCSTR name, int *index) {
  ImaInstance *instance = CurrentInstance();
  if (instance == nullptr || name == nullptr || index == nullptr) {
    IMA_INTERNAL();
    return 2;
  }
  int match = MatchExtension(instance, name);
  if (match >= 0) {
    *index = match;
    return 1;
  }
  MessageBeep(MB_ICONEXCLAMATION);
  TypeChoice state{name, -1};
  INT_PTR ended = DialogBoxParam(G().module, kExportTypeTemplate, instance->owner, ExportTypeDialogProc,
                                 reinterpret_cast<LPARAM>(&state));
  if (ended != IDOK || state.chosen < 0 || state.chosen >= instance->processorCount) return 2;
  *index = state.chosen;
  return 1;
}

}  // extern "C"
