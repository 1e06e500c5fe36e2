// The gauge control "ZR_Gauge": a percent bar for the status dialogs.
//
// The bar fills the part of the client area that the position takes of the
// range; the percent text is drawn centred over it, inverted over the bar.
// Every plug-in with a status dialog registers the class for its own
// module at attach and keeps it until detach.
#pragma once

#include "win/win.h"

// Messages of the gauge.
enum : UINT {
  kGaugeSetRange = WM_USER,         // wParam: the range (0 draws as 1); repaints when it changed
  kGaugeSetPosition = WM_USER + 1,  // wParam: the position; repaints when it changed
  kGaugeStep = WM_USER + 2,         // wParam: added to the position; a step of 0 changes nothing
  kGaugeSetFlags = WM_USER + 3,     // wParam: kGauge* flags; repaints when they changed
  kGaugeSetColor = WM_USER + 4,     // wParam 0 the bar colour, 1 the background; lParam the colour
};

constexpr DWORD kGaugeNoText = 0x0001;  // the bar without the percent text

// One gauge's state, kept in its window's extra bytes from creation to
// destruction.
struct GaugeState {
  DWORD flags;
  DWORD range;          // 100 at creation
  DWORD position;       // 0 at creation
  HFONT font;           // WM_SETFONT's; none at creation
  COLORREF bar;         // blue, or black on a two-colour display
  COLORREF background;  // white
};

// What one paint draws: the inner rectangle (the client area less the
// frame), the split column, the bar's part and the rest of the inner
// rectangle, and the text ("%3d%%", or empty).
struct GaugeLayout {
  RECT inner;
  LONG split;
  RECT bar;
  RECT rest;
  char text[8];
};

// The split column is inner.right x position / range (rounded) + 1, the
// position taken at most as the range; the two parts are kept inside the
// inner rectangle, so that a full bar leaves the frame standing.
GaugeLayout LayOutGauge(const RECT &client, const GaugeState &state);
// Paints a gauge of `client` size into `dc`.
void PaintGauge(HDC dc, const RECT &client, const GaugeState &state);

// Registers the class for `module` unless it is registered already.
BOOL RegisterGaugeClass(HINSTANCE module);
void UnregisterGaugeClass(HINSTANCE module);
LRESULT CALLBACK GaugeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
