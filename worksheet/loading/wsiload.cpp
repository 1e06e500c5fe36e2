// The import-filter loader: the filter list, the choice of a filter, binding
// a filter library, and the loader's reporter.

#include "loading/wsiload.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "findfile/findfile.h"
#include "place/place.h"
#include "textcopy.h"

namespace {

// Turns the filter lines of the host's profile into entries, picks one for a data file and binds
// the library it names. FindFilterForFile takes a single extension match itself and otherwise
// hands over to AskFilterType; both end in LocateLibrary, which yields the full path that
// LoadImportFilter can load. The WsiLoader carries the caller's data and the one filter bound,
// which UnloadImportFilter has to release before FreeWsiLoader. Failures are reported through
// LoaderReport where they arise, so callers need only look at the return value.
const char kModule[] = "wsiload";
constexpr size_t kValueMax = 79;    // a filter's profile value
constexpr size_t kSectionMax = 79;  // the section name
constexpr DWORD kKeyGrowth = 1000;  // the key buffer grows by this
constexpr WORD kLoaderComponent = ZR_COMP_WSILOADER;
constexpr WORD kLoaderClass = ZR_CLASS_LOADER;
constexpr UINT kTypeList = 101;
constexpr UINT kTypeFileName = 102;

// A macro, because __LINE__ has to give the line of the failing step and not that of a shared
// function.
#define LOADER_REPORT(loader, id, flags) LoaderReport(loader, kModule, __LINE__, id, nullptr, flags)

// A global block freed with the holder.
struct GlobalBlock {
  HGLOBAL handle = nullptr;
  ~GlobalBlock() {
    if (handle) GlobalFree(handle);
  }
};

// Cuts `text` to `size` - 1 characters into `field`.
template <size_t N>
void SetField(char (&field)[N], const char *text, size_t length) {
  size_t n = length < N - 1 ? length : N - 1;
  memcpy(field, text, n);
  field[n] = '\0';
}

// "lib;ext;formats": the fields in order, empty ones skipped so that a later
// field moves up; missing fields stay empty.
void SplitValue(const char *value, WsiFilterEntry &entry) {
  const char *p = value;
  int field = 0;
  // Only a non-empty piece advances field: in lib;;Text the empty piece leaves it at 1, so Text
  // lands in extension. Whatever follows the third field is ignored.
  while (*p && field < 3) {
    const char *end = strchr(p, ';');
    size_t length = end ? static_cast<size_t>(end - p) : strlen(p);
    if (length > 0) {
      if (field == 0) SetField(entry.library, p, length);
      if (field == 1) SetField(entry.extension, p, length);
      if (field == 2) SetField(entry.clipFormats, p, length);
      ++field;
    }
    if (!end) break;
    p = end + 1;
  }
}

// An entry marked this way takes no part in extension matching and can be reached only through the
// dialog.
bool MatchesNothing(const WsiFilterEntry &entry) { return strcmp(entry.extension, "???") == 0; }

// The library of the entry, by the companion search, into `result`.
int LocateLibrary(WsiLoader *loader, const WsiFilterEntry &entry, char *result) {
  if (FindSystemFile(loader->module, entry.library, result, kLibraryPathMax, kIdCompanionSection, kIdCompanionKey))
    return 1;
  LOADER_REPORT(loader, kIdFilterNotFound, ZRMSG_FAILURE);
  return 2;
}

// The filter-type dialog's data.
struct TypeChoice {
  const WsiFilterEntry *entries;
  int count;
  HWND owner;
  int chosen;
  const char *fileName;
};

INT_PTR CALLBACK FilterTypeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto *choice = reinterpret_cast<TypeChoice *>(lParam);
      // Kept for the later WM_COMMAND messages. The TypeChoice lies on the stack of AskFilterType,
      // which is sound because DialogBoxParam returns only after the dialog has ended.
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      SetDlgItemText(dialog, kTypeFileName, choice->fileName);
      PlaceWindow(choice->owner, dialog, 1, 2, 1, 2);
      for (int i = 0; i < choice->count; ++i) {
        const WsiFilterEntry &e = choice->entries[i];
        // LB_ADDSTRING copies the text, so the temporary string may go. The list box must stay
        // unsorted, as the selected row number serves as the index into entries.
        std::string line = std::string(e.name) + " (." + e.extension + ")";
        SendDlgItemMessage(dialog, kTypeList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      }
      return TRUE;
    }
    case WM_COMMAND: {
      auto *choice = reinterpret_cast<TypeChoice *>(GetWindowLongPtr(dialog, DWLP_USER));
      int id = LOWORD(wParam);
      if (id == IDOK || (id == static_cast<int>(kTypeList) && HIWORD(wParam) == LBN_DBLCLK)) {
        LRESULT index = SendDlgItemMessage(dialog, kTypeList, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives -1 when no row is selected, and the dialog then stays open. The
        // pointer is null for a command that arrives before WM_INITDIALOG has stored it.
        if (index < 0 || choice == nullptr) {
          MessageBeep(MB_ICONEXCLAMATION);
          return TRUE;
        }
        choice->chosen = static_cast<int>(index);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

// The entries read, or -1 after a reported failure.
int ReadEntries(const WsiLoader *loader, UINT sectionId, WsiFilterEntry *list) {
  char section[kSectionMax + 1];
  if (LoadString(loader->module, sectionId, section, sizeof section) == 0) {
    LOADER_REPORT(loader, kIdLoaderNoString, ZRMSG_FAILURE);
    return -1;
  }
  // All key names, the buffer growing while they fill it to its last two bytes.
  GlobalBlock keys;
  DWORD size = kKeyGrowth, length = 0;
  for (;;) {
    HGLOBAL grown = keys.handle ? GlobalReAlloc(keys.handle, size, GMEM_MOVEABLE) : GlobalAlloc(GMEM_MOVEABLE, size);
    // A failed GlobalReAlloc leaves the old block valid and still held by keys, whose destructor
    // frees it.
    if (grown == nullptr) {
      LOADER_REPORT(loader, kIdLoaderNoGlobal, ZRMSG_FAILURE);
      return -1;
    }
    keys.handle = grown;
    auto *names = static_cast<char *>(GlobalLock(keys.handle));
    // A null key asks for the names of all keys, each ended by a NUL and the list by one more.
    length = GetPrivateProfileString(section, nullptr, "", names, size, loader->profilePath);
    GlobalUnlock(keys.handle);
    // A list that was cut returns size - 2, so 998 from a buffer of 1000 means another round with
    // 2000.
    if (length < size - 2) break;
    size += kKeyGrowth;
  }
  auto *names = static_cast<const char *>(GlobalLock(keys.handle));
  int count = 0;
  for (const char *key = names; *key && count < kMaxFilters; key += strlen(key) + 1) {
    char value[kValueMax + 1];
    // Asked with the full key, since entry.name may hold only its first 39 characters.
    GetPrivateProfileString(section, key, "", value, sizeof value, loader->profilePath);
    WsiFilterEntry &entry = list[count++];
    // SplitValue writes only the fields it finds, so the others have to be made empty here.
    memset(&entry, 0, sizeof entry);
    SetField(entry.name, key, strlen(key));
    SplitValue(value, entry);
  }
  GlobalUnlock(keys.handle);
  return count;
}

bool ReadFilterListReporting(WsiLoader *loader, UINT sectionId, FilterList &list) {
  list.entries.reset(static_cast<WsiFilterEntry *>(LocalAlloc(LPTR, kMaxFilters * sizeof(WsiFilterEntry))));
  if (!list.entries) {
    LOADER_REPORT(loader, kIdLoaderNoGlobal, ZRMSG_FAILURE);
    return false;
  }
  list.count = ReadEntries(loader, sectionId, list.entries.get());
  // A negative count has been reported already; only 0 still needs its report below.
  if (list.count < 0) return false;
  if (list.count == 0) {
    LOADER_REPORT(loader, kIdNoFilters, ZRMSG_FAILURE);
    return false;
  }
  return true;
}

WsiLoader *CreateWsiLoader(HINSTANCE module, const CallerInfo &record) {
  // Shared with the temporary loader below, so that even the failed allocation of the real one can
  // reach the host's callback.
  auto fill = [&](WsiLoader &s) {
    s.module = module;
    s.version = kWsiVersion;
    s.callerValue = record.callerValue;
    s.callback = record.callback;
    s.owner = record.owner;
    CopyText(s.appName, sizeof s.appName, record.appName);
    CopyText(s.profilePath, sizeof s.profilePath, record.profilePath);
  };
  auto *loader = static_cast<WsiLoader *>(LocalAlloc(LPTR, sizeof(WsiLoader)));
  if (loader == nullptr) {
    WsiLoader temporary{};
    fill(temporary);
    LOADER_REPORT(&temporary, kIdLoaderNoLocal, ZRMSG_FAILURE);
    return nullptr;
  }
  fill(*loader);
  return loader;
}

void FreeWsiLoader(WsiLoader *loader) {
  if (loader == nullptr) return;
  // This wipes the filter handles without releasing them, so a filter still bound has to be
  // unloaded first.
  memset(loader, 0, sizeof *loader);
  LocalFree(loader);
}

int ReadFilterList(const WsiLoader *loader, UINT sectionId, WsiFilterEntry *list) {
  int count = ReadEntries(loader, sectionId, list);
  return count < 0 ? 0 : count;
}

const char *FileNameOfPath(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

std::string ExtensionOfPath(const char *path) {
  // Taking the name first keeps folder dots out: /some.folder/DATA has no extension. Neither has
  // .TXT, while a.b.csv gives csv and a name ending in a dot gives an empty string.
  const char *name = FileNameOfPath(path);
  const char *dot = strrchr(name, '.');
  if (dot == nullptr || dot == name) return "";
  return dot + 1;
}

int FindFilterForFile(WsiLoader *loader, UINT sectionId, const char *path, char *result) {
  std::string extension = ExtensionOfPath(path);
  if (!extension.empty()) {
    FilterList list;
    // Returns instead of going on to the dialog, which would read the list again and report the
    // same failure twice.
    if (!ReadFilterListReporting(loader, sectionId, list)) return 2;
    int matches = 0, match = -1;
    for (int i = 0; i < list.count; ++i) {
      const WsiFilterEntry &e = list.entries[i];
      if (MatchesNothing(e) || strcasecmp(e.extension, extension.c_str()) != 0) continue;
      ++matches;
      match = i;
    }
    // match holds the last hit and is meaningful only when it is the sole one; none or several
    // leave the choice to the user. Entries keep four characters of extension, so a longer one in
    // a file name matches none.
    if (matches == 1) return LocateLibrary(loader, list.entries[match], result);
  }
  return AskFilterType(loader, sectionId, path, result);
}

int AskFilterType(WsiLoader *loader, UINT sectionId, const char *path, char *result) {
  FilterList list;
  if (!ReadFilterListReporting(loader, sectionId, list)) return 2;
  // The name is shown as it is: names that differ in letter case are
  // different files here.
  TypeChoice choice{list.entries.get(), list.count, loader->owner, -1, FileNameOfPath(path)};
  MessageBeep(MB_ICONEXCLAMATION);
  INT_PTR answer =
      DialogBoxParam(loader->module, "WSITYPEDLG", loader->owner, FilterTypeDlgProc, reinterpret_cast<LPARAM>(&choice));
  // Cancelling gives 0 and a dialog that cannot be opened gives 0 or -1; both count as no choice.
  if (answer != 1 || choice.chosen < 0 || choice.chosen >= list.count) return 2;
  return LocateLibrary(loader, list.entries[choice.chosen], result);
}

void *LoadImportFilter(WsiLoader *loader, const char *libraryPath, WSI_TABLE *table) {
  HMODULE module = LoadLibrary(libraryPath);
  if (module == nullptr) {
    LOADER_REPORT(loader, kIdFilterNoLoad, ZRMSG_FAILURE);
    return nullptr;
  }
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(module, "WSI_INFO"));
  if (info == nullptr) {
    LOADER_REPORT(loader, kIdFilterNoInfo, ZRMSG_FAILURE);
    FreeLibrary(module);
    return nullptr;
  }
  // The size of the filter's table is asked first, so that no filter
  // copies more than the copy holds.
  ModuleInfo mi{};
  mi.versionAsked = kWsiVersion;
  // With a null table this call is only a question: its tableSize decides whether the second call,
  // which fills table, is made at all.
  int accepted = info(&mi, nullptr);
  if (accepted && mi.tableSize <= sizeof(WSI_TABLE)) {
    memset(table, 0, sizeof *table);
    mi = ModuleInfo{};
    mi.versionAsked = kWsiVersion;
    accepted = info(&mi, table);
  } else {
    accepted = 0;
  }
  if (!accepted) {
    LOADER_REPORT(loader, kIdFilterIncompatible, ZRMSG_FAILURE);
    FreeLibrary(module);
    return nullptr;
  }
  // This record ends with the function, while its two strings point into the loader.
  CallerInfo caller{};
  caller.version = kWsiVersion;
  caller.callerValue = loader->callerValue;
  caller.appName = loader->appName;
  caller.profilePath = loader->profilePath;
  caller.callback = loader->callback;
  caller.owner = loader->owner;
  void *instance = table->createInstance ? table->createInstance(&caller) : nullptr;
  if (instance == nullptr) {
    LOADER_REPORT(loader, kIdFilterNoInstance, ZRMSG_FAILURE);
    FreeLibrary(module);
    return nullptr;
  }
  // Stored only after every step has succeeded, so a failed load leaves the loader as it was.
  // There is room for one filter, so unload it before loading another.
  loader->filterModule = module;
  loader->filterInstance = instance;
  return instance;
}

void UnloadImportFilter(WsiLoader *loader, WSI_TABLE *table) {
  // destroyInstance is code inside the library and so must run before FreeLibrary. Afterwards the
  // function pointers still in table must not be called.
  if (loader->filterInstance && table->destroyInstance) table->destroyInstance(loader->filterInstance);
  if (loader->filterModule) FreeLibrary(loader->filterModule);
  loader->filterInstance = nullptr;
  loader->filterModule = nullptr;
}

int LoaderReport(const WsiLoader *loader, const char *sourceModule, int line, UINT id, const char *text, WORD flags) {
  if (loader == nullptr || loader->callback == nullptr) return (flags & ZRMSG_STOP) ? 0 : 1;
  MessageRecord record{};
  record.flags = flags;
  record.id = static_cast<WORD>(id);
  record.component = kLoaderComponent;
  record.componentClass = kLoaderClass;
  // The first call carries no text, so the strings are loaded only for a host that asks for them
  // with ZRMSG_WANTTEXT.
  int answer = loader->callback(&record);
  if (answer == ZRMSG_WANTTEXT) {
    char loaded[kValueMax + 1] = "";
    if (text == nullptr && LoadString(loader->module, id, loaded, sizeof loaded) == 0) loaded[0] = '\0';
    char help[256];
    bool hasHelp = LoadString(loader->module, kIdLoaderHelp, help, sizeof help) > 0;
    // Set again because the callback gets a writable record and may have changed these fields.
    record.flags = static_cast<WORD>(flags | ZRMSG_TEXT);
    record.id = static_cast<WORD>(id);
    record.component = kLoaderComponent;
    record.componentClass = kLoaderClass;
    // The module field carries the host's key, as the host's own filters' reports do.
    record.module = reinterpret_cast<HINSTANCE>(loader->callerValue);
    record.internalName = loader->appName;
    record.sourceModule = sourceModule;
    record.line = line;
    // The text and the help file name can lie in local buffers here, so the pointers hold only
    // during the callback.
    record.text = text ? text : loaded;
    record.helpFile = hasHelp ? help : nullptr;
    answer = loader->callback(&record);
  }
  // With the stop flag the result is 0 whatever the host answered; without it only ZRMSG_NO gives
  // 0.
  return (answer == ZRMSG_NO || (flags & ZRMSG_STOP)) ? 0 : 1;
}
