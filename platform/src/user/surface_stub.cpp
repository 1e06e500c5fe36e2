// Weak stand-ins for the GDI side of the window surfaces, so that the
// window manager builds and runs before GDI draws: no bitmaps, no device
// contexts. The real definitions in gdi/ take their place.

#include "internal.h"
#include "user/gdi_calls.h"

namespace zrwin {

__attribute__((weak)) HBITMAP CreateSurfaceBitmap(int, int) { return nullptr; }
__attribute__((weak)) HDC CreateSurfaceDC(HWND, HBITMAP, int, int, const RECT &) { return nullptr; }
__attribute__((weak)) void ReleaseSurfaceDC(HDC) {}

}  // namespace zrwin

extern "C" {
__attribute__((weak)) BOOL WINAPI DeleteObject(HGDIOBJ) { return FALSE; }
__attribute__((weak)) int WINAPI FillRect(HDC, const RECT *, HBRUSH) { return 0; }
}
