// The GDI calls the window manager makes, until win/gdi.h declares them
// (the GDI part implements them; surface_stub.cpp stands in meanwhile).
#pragma once

#include "win/types.h"

ZRWIN_BEGIN
ZRWIN_API BOOL WINAPI DeleteObject(HGDIOBJ object);
ZRWIN_API int WINAPI FillRect(HDC dc, const RECT *rect, HBRUSH brush);
ZRWIN_END
