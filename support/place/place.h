// Placing a dialog over its owner.
#pragma once

#include "win/win.h"

// Moves `window` (a top-level window) into the client area of `parent`
// (null: the desktop): at hNum/hDen of the room left beside it and
// vNum/vDen of the room left above it, x rounded to the nearest multiple of
// 8, the window kept on the screen (at 0 when it is wider or taller than
// the screen). The size stays; nothing is repainted. Every caller centres
// with 1/2 and 1/2.
void PlaceWindow(HWND parent, HWND window, int hNum, int hDen, int vNum, int vDen);
