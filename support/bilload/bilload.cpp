// The image-library loader (source module "bilload").

#include "bilload.h"

#include <stdio.h>
#include <string.h>

#include "findfile/findfile.h"

namespace {

// Binds an image library at run time: its file name comes from the module's strings, the file is
// searched for and loaded, and the caller's table is filled with its exports by name. One library
// is held at a time, in gLibrary, so a load that returned 1 must be matched by FreeImageLibrary
// before another can succeed. Failed loads clear the table and are reported through the caller's
// callback.
constexpr const char *kModule = "bilload";

// The library the binding holds; null when none. One operation at a time.
HMODULE gLibrary = nullptr;

// The order of ACCUISR5_NAMES alone sets the index here; the slot number it passes is dropped.
const char *const kNames[ACCUISR5_SLOTS] = {
#define ZR_BIL_NAME(slot, name) #name,
    ACCUISR5_NAMES(ZR_BIL_NAME)
#undef ZR_BIL_NAME
};

// Wipes slots already filled, and returns 0 whatever the callback answers. A null text leaves the
// wording to the string of that id.
int Fail(const BilLoader &loader, int line, UINT id, const char *text, ImageLibTable *table) {
  memset(table, 0, sizeof *table);
  ReportImageLibError(loader, kModule, line, id, text, ZRMSG_FAILURE);
  return 0;
}

}  // namespace

int LoadImageLibrary(HMODULE module, const CallerInfo *info, ImageLibTable *table) {
  if (table == nullptr) return 0;
  BilLoader loader{module, 0, {}, nullptr};
  if (info) {
    loader.callerValue = info->callerValue;
    loader.callback = info->callback;
    snprintf(loader.appName, sizeof loader.appName, "%s", info->appName ? info->appName : "");
  }
  if (gLibrary) {
    // Another save or import of this library is running (this one was
    // started from a message it pumped): it keeps the library.
    char text[200], message[80];
    if (LoadString(module, kBilNoLoad, message, sizeof message) == 0)
      snprintf(message, sizeof message, "BILLOAD: Error #%u", kBilNoLoad);
    snprintf(text, sizeof text, "%s\nThe library is busy with another operation.", message);
    memset(table, 0, sizeof *table);
    ReportImageLibError(loader, kModule, __LINE__, kBilNoLoad, text, ZRMSG_FAILURE);
    return 0;
  }
  char file[256], path[MAX_PATH];
  if (LoadString(module, kBilFileId, file, sizeof file) == 0)
    return Fail(loader, __LINE__, kBilNoString, nullptr, table);
  if (!FindSystemFile(module, file, path, sizeof path, kBilSectionId, kBilKeyId))
    return Fail(loader, __LINE__, kBilNotFound, nullptr, table);
  HMODULE library = LoadLibrary(path);
  if (library == nullptr) return Fail(loader, __LINE__, kBilNoLoad, nullptr, table);
  // The table is filled as a plain array of pointers, so its layout must follow the order of
  // kNames.
  void **slots = reinterpret_cast<void **>(table);
  for (int i = 0; i < ACCUISR5_SLOTS; ++i) {
    slots[i] = reinterpret_cast<void *>(GetProcAddress(library, kNames[i]));
    if (slots[i] == nullptr) {
      char message[80], text[200];
      if (LoadString(module, kBilNoName, message, sizeof message) == 0)
        snprintf(message, sizeof message, "BILLOAD: Error #%u", kBilNoName);
      snprintf(text, sizeof text, "%s%s", message, kNames[i]);
      // One missing export refuses the whole library. It is not in gLibrary yet, so it must be
      // released here.
      FreeLibrary(library);
      return Fail(loader, __LINE__, kBilNoName, text, table);
    }
  }
  gLibrary = library;
  return 1;
}

int FreeImageLibrary() {
  if (gLibrary == nullptr) return 0;
  HMODULE library = gLibrary;
  // The binding is given up even if FreeLibrary fails. Pointers in the caller's table must not be
  // used after this.
  gLibrary = nullptr;
  return FreeLibrary(library);
}

bool ImageLibraryHeld() { return gLibrary != nullptr; }

UINT ImageLibErrorMessage(int code) {
  // Codes run downwards, ids upwards: -1 gives kBilFirstError, -23 gives kBilFirstError + 22.
  if (code <= -1 && code >= -23) return static_cast<UINT>(kBilFirstError - 1 - code);
  return kBilUnknownError;
}

int ReportImageLibError(const BilLoader &loader, const char *sourceModule, int line, UINT id, const char *text,
                        WORD flags) {
  if (loader.callback == nullptr) return (flags & ZRMSG_STOP) ? 0 : 1;
  MessageRecord record;
  memset(&record, 0, sizeof record);
  record.flags = flags;
  record.id = static_cast<WORD>(id);
  record.component = kBilComponent;
  record.componentClass = kBilClass;
  // The first call carries no text; strings are loaded only when the answer asks for them.
  int answer = loader.callback(&record);
  if (answer == ZRMSG_WANTTEXT) {
    char message[80], help[256];
    if (text == nullptr) {
      // An empty message is as good as none.
      if (LoadString(loader.module, id, message, sizeof message) <= 0 || message[0] == '\0')
        snprintf(message, sizeof message, "BILLOAD: Error #%u", id);
      text = message;
    }
    bool hasHelp = LoadString(loader.module, kBilHelpId, help, sizeof help) > 0;
    memset(&record, 0, sizeof record);
    record.flags = static_cast<WORD>(flags | ZRMSG_TEXT);
    record.id = static_cast<WORD>(id);
    record.component = kBilComponent;
    record.componentClass = kBilClass;
    // This carries the caller's own value, not the module the strings come from.
    record.module = reinterpret_cast<HINSTANCE>(loader.callerValue);
    record.internalName = loader.appName;
    record.sourceModule = sourceModule;
    record.line = line;
    record.text = text;
    record.helpFile = hasHelp ? help : nullptr;
    answer = loader.callback(&record);
  }
  return (answer == ZRMSG_NO || (flags & ZRMSG_STOP)) ? 0 : 1;
}

int ImageProgressPosition(long long count, long long total) {
  if (total <= 0 || count <= 0) return 0;
  // Half the total is added to round to nearest: 2 of 3 gives 201 / 3 = 67.
  long long position = (count * 100 + total / 2) / total;
  return position > 100 ? 100 : static_cast<int>(position);
}
