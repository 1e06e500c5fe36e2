// The import-filter loader of an instance: the filter list of the host's
// profile, the choice of a filter for a data file (by extension, else by
// asking), binding and freeing a filter library, the open dialogs of data
// files, and the loader's own reporter.
#pragma once

#include <stddef.h>

#include <memory>
#include <string>

#include "win/win.h"
#include "wsi.h"
#include "zrmodule.h"

constexpr WORD kWsiVersion = WSI_VERSION;
constexpr int kMaxFilters = 50;
constexpr size_t kLibraryPathMax = 256;

// String ids of the loader.
constexpr UINT kIdCompanionSection = 12800;  // the WIN.INI section of the companion search
constexpr UINT kIdCompanionKey = 12801;      // its directory key
constexpr UINT kIdFilterSection = 12802;     // "ZR Worksheet Import Filters"
constexpr UINT kIdLoaderHelp = 12803;        // "WSILOAD.HLP"
constexpr UINT kIdLoaderNoGlobal = 14300;
constexpr UINT kIdLoaderNoLocal = 14301;
constexpr UINT kIdLoaderNoString = 14302;
constexpr UINT kIdFilterNotFound = 14303;
constexpr UINT kIdFilterNoLoad = 14304;
constexpr UINT kIdFilterNoInfo = 14305;
constexpr UINT kIdFilterIncompatible = 14306;
constexpr UINT kIdFilterNoInstance = 14307;
constexpr UINT kIdNoFilters = 14308;
constexpr UINT kIdCommDlgError = 14309;

struct WsiLoader {
  HINSTANCE module;  // the worksheet library: strings, templates, companion search
  WORD version;      // asked of WSI_INFO and given to the filters
  ULONG_PTR callerValue;
  char appName[40];
  char profilePath[256];
  MessageCallback callback;
  HWND owner;
  HMODULE filterModule;  // the filter bound now
  void *filterInstance;
};

struct WsiFilterEntry {
  char name[40];
  char library[13];
  char extension[5];
  char clipFormats[80];
};

// The filter list of one operation, in a local block.
struct FreeLocalBlock {
  void operator()(void *p) const { LocalFree(p); }
};
struct FilterList {
  std::unique_ptr<WsiFilterEntry[], FreeLocalBlock> entries;
  int count = 0;
};
// Reads the list; false, reported (14300 no memory, 14308 no filters),
// when there is none.
bool ReadFilterListReporting(WsiLoader *loader, UINT sectionId, FilterList &list);

// Null when the state cannot be made (reported, 14301).
WsiLoader *CreateWsiLoader(HINSTANCE module, const CallerInfo &record);
void FreeWsiLoader(WsiLoader *loader);

// Fills `list` (room for kMaxFilters entries) from the profile section named
// by string `sectionId`; the number of entries, 0 for none or on a failure
// (reported).
int ReadFilterList(const WsiLoader *loader, UINT sectionId, WsiFilterEntry *list);
// 1 with the full path of the filter library for the file in `result`
// (kLibraryPathMax bytes), 2 when none was chosen.
int FindFilterForFile(WsiLoader *loader, UINT sectionId, const char *path, char *result);
// Asks the user for the filter of the file ("WSITYPEDLG"): 1 with the
// chosen library's full path, 2 otherwise.
int AskFilterType(WsiLoader *loader, UINT sectionId, const char *path, char *result);

// Binds the filter library into `table` and opens a caller instance in it;
// the instance, or null (reported, the library freed again).
void *LoadImportFilter(WsiLoader *loader, const char *libraryPath, WSI_TABLE *table);
// Closes the instance and frees the library bound by LoadImportFilter.
void UnloadImportFilter(WsiLoader *loader, WSI_TABLE *table);

// The common open dialog of data files with the filters' types; 1 when the
// user chose (the name in `buffer`; for the multiple form the folder and the
// names, each ended by a NUL, the list by a second), 2 otherwise.
int OpenOneDataFile(WsiLoader *loader, HWND owner, UINT sectionId, const char *title, char *buffer, DWORD size);
int OpenManyDataFiles(WsiLoader *loader, HWND owner, UINT sectionId, const char *title, char *buffer, DWORD size);
// The description and pattern pairs of the open dialog, each ended by a
// NUL, the whole by a second NUL.
std::string BuildFilterString(const WsiFilterEntry *list, int count);
UINT_PTR CALLBACK OpenDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Reports to the host as component 50, class 8, source `sourceModule`: the
// text given, else string `id`. 1 go on, 0 stop.
int LoaderReport(const WsiLoader *loader, const char *sourceModule, int line, UINT id, const char *text, WORD flags);
// The part of the path after its last '/'.
const char *FileNameOfPath(const char *path);
// The extension of the path's name: what follows its last '.', a dot in the
// first character not counting; "" when none.
std::string ExtensionOfPath(const char *path);
