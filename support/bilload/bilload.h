// The binding of the raster image library ACCUISR5: it is found by the
// companion-file search, loaded and bound name by name into the caller's
// table, all or nothing, for one operation (a save or an import), and
// freed after it. Its error codes map to messages of the loader's own.
//
// Each library that reads or writes raster files links its own copy and
// puts ZR_BILLOAD_STRINGS into its string table. The module handle of the
// loaded library is one variable of that copy, so one operation at a time
// holds the library: a second load while the first holds it (a save or
// import started from a message pumped by the first) is refused as busy,
// and the first goes on.
#pragma once

#include "accuisr5.h"
#include "win/win.h"
#include "zrmodule.h"

// Strings of the loader.
enum : UINT {
  kBilFileId = 16600,     // "ACCUISR5.DLL"
  kBilSectionId = 16601,  // the WIN.INI section of the companion-file search
  kBilKeyId = 16602,      // its directory key
  kBilHelpId = 16603,     // "BILLOAD.HLP"
  kBilNoString = 16700,
  kBilNotFound = 16701,
  kBilNoLoad = 16702,
  kBilNoName = 16703,
  kBilFirstError = 16720,  // the message of error code -1; -n gives 16719 + n
  kBilUnknownError = 16724,
  kBilLastError = 16742,
};

// The loader's reports: component 55, class 8.
constexpr WORD kBilComponent = 55;
constexpr WORD kBilClass = 8;

// Who hears the loader's reports: the caller value, the application name
// and the message callback of the loading library's caller.
struct BilLoader {
  HMODULE module;  // the loading library (its string table)
  ULONG_PTR callerValue;
  char appName[40];
  MessageCallback callback;
};

// Binds the library into `table`: 1, or 0 after the report (16700 to
// 16703) with the table cleared and no library loaded. `info` gives the
// callback, caller value and application name of the reports.
int LoadImageLibrary(HMODULE module, const CallerInfo *info, ImageLibTable *table);
// Frees the library the loader holds: FreeLibrary's result, 0 when none.
int FreeImageLibrary();
// True while a binding holds the library.
bool ImageLibraryHeld();
// The message of an error code: -1 to -23 give 16720 to 16742; -5 and
// every other value 16724.
UINT ImageLibErrorMessage(int code);
// The loader's two-phase report: `text`, else the message's string (an
// empty one counts as missing), else "BILLOAD: Error #<id>". 1 go on, 0
// stop (answer 3 or flag 0x8000).
int ReportImageLibError(const BilLoader &loader, const char *sourceModule, int line, UINT id, const char *text,
                        WORD flags);
// The gauge position of a progress callback: count x 100 / total rounded,
// in 64 bits, kept within 0 to 100; 0 for a total of 0 or less.
int ImageProgressPosition(long long count, long long total);

// clang-format off
#define ZR_BILLOAD_STRINGS                                                                         \
  {16600, "ACCUISR5.DLL"},                                                                         \
  {16601, "Zarnow Software"},                                                                      \
  {16602, "ZRDirectory"},                                                                          \
  {16603, "BILLOAD.HLP"},                                                                          \
  {16700, "Can't load string resource"},                                                           \
  {16701, "Can't locate Bitmap Image Library: ACCUISR5.DLL"},                                      \
  {16702, "Can't load Bitmap Image Library: ACCUISR5.DLL"},                                        \
  {16703, "GetProcAddress failure\n"},                                                             \
  {16720, "Failed on memory allocation"},                                                          \
  {16721, "Failed to open file"},                                                                  \
  {16722, "File format is bad, or file is unreadable"},                                            \
  {16723, "Unknown error"},                                                                        \
  {16724, "Unknown error"},                                                                        \
  {16725, "Can't create file"},                                                                    \
  {16726, "File format unsupported"},                                                              \
  {16727, "No bitmap found"},                                                                      \
  {16728, "Error in writing data to disk"},                                                        \
  {16729, "Coordinates are out of range"},                                                         \
  {16730, "Requested page is not found"},                                                          \
  {16731, "Attempted to read past end of file"},                                                   \
  {16732, "Image handle is bad"},                                                                  \
  {16733, "Image not found on clipboard"},                                                         \
  {16734, "Scanner driver not installed"},                                                         \
  {16735, "Scanner driver is either bad or not configured properly"},                              \
  {16736, "TWAIN.DLL file not found"},                                                             \
  {16737, "User cancelled"},                                                                       \
  {16738, ""},                                                                                     \
  {16739, "VBX runtime version not supported for design mode"},                                    \
  {16740, "File format does not support the number of colors in the image."},                      \
  {16741, "Operation not supported on palette images"},                                            \
  {16742, "No LZW code in this version"}
// clang-format on
