// Internals shared by the parts of the platform stand-in.
#pragma once

#include <sys/types.h>

#include <new>
#include <string>
#include <string_view>

#include "win/resource.h"
#include "win/types.h"

namespace zrwin {

// ---- Loader and resources (kernel/loader.cpp, kernel/resources.cpp) ----

// The resources registered for a module, or null.
const ZrModuleResources *ModuleResources(HINSTANCE module);
// The module's file name without its folder, or "" for an unknown handle.
std::string ModuleBaseName(HINSTANCE module);
bool IsLiveModule(HINSTANCE module);
// The folder that holds libzrwin.so: the stand-in's system directory.
const std::string &SystemDirectory();
// The system directory followed by the folders of the library path.
std::string LibraryPath();
// Called by the loader when a module's record goes away.
void ForgetModuleStrings(HINSTANCE module);
bool StringHidden(HINSTANCE module, unsigned id);

// ---- Paths (kernel/paths.cpp) ----

bool EqualNoCase(std::string_view a, std::string_view b);
std::string Lower(std::string_view s);
// The Windows directory, created on first use.
const std::string WindowsDirectory();
// A path resolved ignoring letter case; "" when it does not exist (or, with
// forCreate, when its folder does not).
std::string Resolve(std::string_view path, bool forCreate = false);
// Searches the folders of a ':'-separated list for a file, ignoring case.
std::string SearchFolders(std::string_view folders, std::string_view fileName);

// ---- Entries that allocate ----

// Nothing is thrown through the C interface: an entry that runs out of
// memory answers `failed` with ERROR_NOT_ENOUGH_MEMORY set, as a call that
// cannot do its work does.
void SetOutOfMemory();
template <typename Result, typename Call>
Result NoThrow(Result failed, Call call) {
  try {
    return call();
  } catch (const std::bad_alloc &) {
    SetOutOfMemory();
    return failed;
  }
}

// ---- Failure injection and call counts (kernel/system.cpp) ----

// True when this call of the kind is to fail; counts the call.
bool FailThisCall(int kind);
// True when calls of the kind are set to fail (after the ones skipped).
bool CallsMayFail(int kind);
// The virtual clock as it reads now, without moving it on.
DWORD ClockNow();

// ---- Files (kernel/files.cpp, kernel/safefile.cpp) ----

// A file descriptor open for reading, or -1 with the last error set: only
// a regular file opens (ERROR_FILE_NOT_FOUND when missing, else
// ERROR_ACCESS_DENIED), and a pipe never blocks the open. Counts as an
// open for the failure injection.
int OpenForReading(const std::string &path);
// A read of at most `size` bytes that the read seam can fail (EIO).
ssize_t ReadChecked(int fd, void *buffer, size_t size);
// The whole of a regular file, read 4,096 bytes at a time; false with the
// last error set when it cannot be opened (`missing` tells a file that
// does not exist) or a read fails part-way.
bool ReadWholeFile(const std::string &path, std::string *out, bool *missing);
// The file that a path names through its symbolic links.
std::string FollowLinks(const std::string &path);
// `bytes` written safely over the file at `path` (resolved already), as
// ZrWriteFileSafely does; false with the last error set.
bool WriteFileSafely(const std::string &path, std::string_view bytes);
// Sets the cause that ZrSafeFileError answers, for a write that fails
// before it reaches the safe writer.
void SetWriteCause(const std::string &cause);

// ---- Window surfaces: the seam between the window manager (user/) and GDI (gdi/) ----
// The window manager owns each window and its backing bitmap; GDI draws
// into bitmaps. Implemented in gdi/:
//   a 32 bits-per-pixel bitmap for a window's backing store;
HBITMAP CreateSurfaceBitmap(int width, int height);
//   a device context of `window` drawing into `surface`, its device origin
//   at (originX, originY) of the bitmap and clipped to `visible` (bitmap
//   coordinates); freed by ReleaseDC or EndPaint through ReleaseSurfaceDC.
HDC CreateSurfaceDC(HWND window, HBITMAP surface, int originX, int originY, const RECT &visible);
void ReleaseSurfaceDC(HDC dc);
//   a window's surface that the window no longer uses (resized or
//   destroyed): deleted now, or when the last DC drawing into it is
//   released;
void RetireSurfaceBitmap(HBITMAP surface);
//   a memory DC of the screen for measuring text (dialog units), made
//   without the failure injection of CreateCompatibleDC; freed by DeleteDC.
HDC CreateMeasuringDC();
//   a solid brush that belongs to the system: DeleteObject leaves it, and
//   it is made without the failure injection of CreateSolidBrush;
HBRUSH CreateSystemBrush(COLORREF color);
// Implemented in user/: where a window's pixels are, for GetDC and paints.
bool WindowSurface(HWND window, HBITMAP *surface, POINT *clientOrigin, RECT *visible);

// ---- The screen: GDI (gdi/devcaps.cpp) owns its settings; the window
// manager reads them for the system metrics and the desktop window ----
struct ScreenInfo {
  int width, height;  // pixels
  int dpi;            // LOGPIXELSX and LOGPIXELSY
  int bitsPixel;
  bool paletteDisplay;  // 8 bits a pixel with a system palette
};
ScreenInfo CurrentScreen();

// ---- Resetting (each part resets its own controls and records) ----
void ResetKernel();
// Every profile's held writes forgotten (kernel/profile.cpp).
void ResetProfileHolds();
void ResetUser();
void ResetGdi();

}  // namespace zrwin
